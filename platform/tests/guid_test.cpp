/*
 * Checks the GUID conversions against each other: text to value at compile time and at run time,
 * value back to text, and value to bytes and back.
 */
#include "platform/Guid.h"

#include <gtest/gtest.h>

TEST(Guid, ParsesAndFormatsInBracesUpperCase) {
  constexpr GUID g = makeGuid("{5593c5e3-006f-4658-be1d-8e9e18159224}");
  EXPECT_EQ(g.Data1, 0x5593C5E3u);
  EXPECT_EQ(g.Data2, 0x006F);
  EXPECT_EQ(g.Data3, 0x4658);
  EXPECT_EQ(g.Data4[0], 0xBE);
  EXPECT_EQ(g.Data4[7], 0x24);
  EXPECT_EQ(guidToString(g), "{5593C5E3-006F-4658-BE1D-8E9E18159224}");
  EXPECT_EQ(guidFromString(u"5593C5E3-006F-4658-BE1D-8E9E18159224"), g);
}

TEST(Guid, RejectsMalformedText) {
  // The fourth text lacks a hyphen but has an extra digit, so it keeps the right length of 36 and
  // a length check alone would accept it.
  for (const char* bad :
       {"", "{5593C5E3-006F-4658-BE1D-8E9E18159224", "5593C5E3-006F-4658-BE1D-8E9E1815922G",
        "5593C5E3006F-4658-BE1D-8E9E181592240", "{5593C5E3-006F-4658-BE1D-8E9E18159224}x"}) {
    EXPECT_FALSE(guidFromString(std::string_view(bad)).has_value()) << bad;
  }
}

TEST(Guid, BytesAreLittleEndianThenData4) {
  constexpr GUID g = makeGuid("{00112233-4455-6677-8899-AABBCCDDEEFF}");
  BYTE b[16];
  guidToBytes(g, b);
  const BYTE expected[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  EXPECT_TRUE(std::equal(b, b + 16, expected));
  EXPECT_EQ(guidFromBytes(b), g);
}
