#include <gtest/gtest.h>

#include "platform/TextCodec.h"

TEST(TextCodec, Windows1252MapsTheHighControlRange) {
  EXPECT_EQ(ansiToUtf16(std::string("\x80\x9F\xE9\x41", 4)), u"\u20AC\u0178\u00E9A");
  EXPECT_EQ(utf16ToAnsi(u"\u20AC\u0178\u00E9A"), std::string("\x80\x9F\xE9\x41", 4));
  EXPECT_EQ(utf16ToAnsi(u"\u4E2D"), "?");
}

TEST(TextCodec, Utf8RoundTripsIncludingSurrogatePairs) {
  const std::u16string text = u"A\u00E9\u20AC\U0001F600";
  EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(text)), text);
  EXPECT_EQ(utf16ToUtf8(u"\u00E9"), "\xC3\xA9");
}

TEST(TextCodec, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(utf8ToUtf16("\xC3"), u"\uFFFD");
  EXPECT_EQ(utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");  // overlong NUL
  EXPECT_EQ(utf16ToUtf8(u"\xD800"), "\xEF\xBF\xBD");
}
