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

// Code page 932 is not plain Shift_JIS, and its tables come from the system: these rows are
// where converters differ, so every platform must give exactly these.
TEST(Encoding, CodePage932AsEveryPlatformReadsIt) {
  struct Case {
    const char* sjis;
    const char* utf8;
  } cases[] = {
      {"\x81\x5F", "＼"},  // U+FF3C, not U+005C
      {"\x81\x60", "～"},  // U+FF5E, not the wave dash
      {"\x81\x61", "∥"},   // U+2225
      {"\x81\x7C", "－"},  // U+FF0D, not the minus sign
      {"\x81\x91", "￠"},
      {"\x81\xCA", "￢"},
      {"\xF0\x40", "\xEE\x80\x80"},  // the user-defined rows: private use from U+E000
      {"\xF9\xFC", "\xEE\x9D\x97"},  // to U+E757
      // One-byte codes that some systems' tables fill: no characters anywhere.
      {"\x80", "\xEF\xBF\xBD"},
      {"\xA0", "\xEF\xBF\xBD"},
      {"\xFD", "\xEF\xBF\xBD"},
      {"\xFE", "\xEF\xBF\xBD"},
      {"\xFF", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8) << c.utf8;
  // A character with two or three codes goes back to the lowest one (the systems' own
  // converters give 0xFA5C for 纊).
  EXPECT_EQ(Utf8ToSjis("纊"), "\xED\x40");
  EXPECT_EQ(Utf8ToSjis("￢"), "\x81\xCA");
  EXPECT_EQ(Utf8ToSjis("≒"), "\x81\xE0");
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
