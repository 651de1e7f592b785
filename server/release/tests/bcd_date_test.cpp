// The build date of the identity record, from four BCD bytes.

#include <gtest/gtest.h>

#include "platform/TextCodec.h"
#include "server/release/BcdDate.h"

namespace {

struct DateCase {
  BYTE bytes[4];
  HRESULT hr;
  const char* text;
};

class BcdDate : public testing::TestWithParam<DateCase> {};

TEST_P(BcdDate, FormatsDayMonthYear) {
  std::u16string out = u"unchanged";
  EXPECT_EQ(FormatBcdDate(GetParam().bytes, &out), GetParam().hr);
  if (SUCCEEDED(GetParam().hr)) {
    EXPECT_EQ(utf16ToUtf8(out), GetParam().text);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BcdDate,
                         testing::Values(DateCase{{0x20, 0x07, 0x08, 0x05}, S_OK, "5 Aug 2007"},
                                         DateCase{{0x19, 0x99, 0x12, 0x31}, S_OK, "31 Dec 1999"},
                                         DateCase{{0x20, 0x00, 0x01, 0x21}, S_OK, "21 Jan 2000"},
                                         DateCase{{0x20, 0x10, 0x10, 0x00}, S_OK, "0 Oct 2010"},
                                         DateCase{{0x2A, 0x0B, 0x09, 0x1F}, S_OK, "1f Sep 2a0b"},
                                         DateCase{{0x20, 0x07, 0x0A, 0x05}, E_FAIL, ""},
                                         DateCase{{0x20, 0x07, 0x00, 0x05}, E_FAIL, ""},
                                         DateCase{{0x20, 0x07, 0x13, 0x05}, E_FAIL, ""}));

TEST(BcdDateArguments, NullIsRefused) {
  const BYTE date[4] = {0x20, 0x07, 0x08, 0x05};
  std::u16string out;
  EXPECT_EQ(FormatBcdDate(nullptr, &out), E_POINTER);
  EXPECT_EQ(FormatBcdDate(date, nullptr), E_POINTER);
}

}  // namespace
