#include "support/encoding.h"

#include <gtest/gtest.h>

namespace uchiko {
namespace {

TEST(Encoding, AsciiAndTheBackslashStayThemselves) {
  // Code page 932 keeps 0x5C and 0x7E as backslash and tilde (paths depend on it).
  EXPECT_EQ(SjisToUtf8("a\\b~"), "a\\b~");
  EXPECT_EQ(Utf8ToSjis("a\\b~"), "a\\b~");
  EXPECT_EQ(SjisToUtf8("\xB1"), "ｱ");
  EXPECT_EQ(Utf8ToSjis("ｱ"), "\xB1");
  EXPECT_EQ(SjisToUtf8("\x82\xA0\x95\x5C"), "あ表");
  EXPECT_EQ(Utf8ToSjis("あ表"), "\x82\xA0\x95\x5C");
  EXPECT_EQ(SjisToUtf8("\x87\x40\xED\x40\xFA\x40"), "①纊ⅰ");
}

TEST(Encoding, BadBytesAndUnmappableCharacters) {
  EXPECT_EQ(SjisToUtf8("\x80"), "\xEF\xBF\xBD");
  EXPECT_EQ(SjisToUtf8("a\x82"), "a\xEF\xBF\xBD");          // lead byte at the end
  EXPECT_EQ(SjisToUtf8("\x82\x20" "b"), "\xEF\xBF\xBD b");  // invalid pair: one byte lost only
  bool lossless = true;
  EXPECT_EQ(Utf8ToSjis("a😀b", &lossless), "a?b");
  EXPECT_FALSE(lossless);
  lossless = true;
  EXPECT_EQ(Utf8ToSjis("a\xE3\x81", &lossless), "a??");    // truncated sequence
  EXPECT_FALSE(lossless);
}

TEST(Encoding, EveryDefinedDoubleByteCharacterRoundTrips) {
  int defined = 0;
  for (unsigned code = 0x8100; code <= 0xFCFF; ++code) {
    if (!IsDefinedDoubleByte(code)) continue;
    ++defined;
    str s{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    std::string u = SjisToUtf8(s);
    ASSERT_NE(u, "\xEF\xBF\xBD") << std::hex << code;
    str back = Utf8ToSjis(u);
    // Characters that appear twice (NEC and IBM rows) come back as one of their codes;
    // whichever it is must read as the same character.
    EXPECT_EQ(SjisToUtf8(back), u) << std::hex << code;
  }
  // JIS X 0208 alone has 6,879 characters.
  EXPECT_GT(defined, 6879);
  EXPECT_TRUE(IsDefinedDoubleByte(0x82A0));
  EXPECT_FALSE(IsDefinedDoubleByte(0x82F2));
  EXPECT_FALSE(IsDefinedDoubleByte(0x41));
}

}  // namespace
}  // namespace uchiko
