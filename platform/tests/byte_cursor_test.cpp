/*
 * Checks that a bounds-checked byte reader refuses integers, sub-ranges and UTF-16 strings that do
 * not fit its span.
 */
#include <gtest/gtest.h>

#include "platform/ByteCursor.h"

TEST(ByteCursor, ReadsLittleEndianAndFailsPastTheEnd) {
  const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05};
  ByteCursor c(data, sizeof data);
  std::uint32_t v = 0;
  ASSERT_TRUE(c.u32le(v));
  EXPECT_EQ(v, 0x04030201u);
  std::uint16_t w = 0;
  // One byte is left and two are needed, so the read fails and the position stays at 4.
  EXPECT_FALSE(c.u16le(w));
  EXPECT_TRUE(c.failed());
  EXPECT_EQ(c.position(), 4u);
}

TEST(ByteCursor, SubRangeMustFitWithoutWrapping) {
  const std::uint8_t data[8] = {};
  ByteCursor c(data, sizeof data);
  ByteCursor sub;
  EXPECT_TRUE(c.sub(2, 6, sub));
  EXPECT_EQ(sub.size(), 6u);
  EXPECT_FALSE(c.sub(2, 7, sub));
  // SIZE_MAX + 2 wraps to 1, which would pass a plain offset + length <= 8 test.
  EXPECT_FALSE(c.sub(SIZE_MAX, 2, sub));
  EXPECT_FALSE(c.sub(1, SIZE_MAX, sub));
}

TEST(ByteCursor, Utf16zNeedsItsTerminatorInsideTheSpan) {
  const std::uint8_t good[] = {'A', 0, 'B', 0, 0, 0};
  ByteCursor c(good, sizeof good);
  std::u16string s;
  ASSERT_TRUE(c.utf16z(s));
  EXPECT_EQ(s, u"AB");
  const std::uint8_t bad[] = {'A', 0, 'B'};
  ByteCursor d(bad, sizeof bad);
  EXPECT_FALSE(d.utf16z(s));
}
