#include "support/text.h"

#include <gtest/gtest.h>

#include "helpers/test_util.h"
#include "platform/file_system.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

std::vector<str> Items(const strs& l) { return l.Items(); }

TEST(Text, CountsAndStepsByCharacter) {
  str s = SJ("aあb");
  EXPECT_EQ(CharCount(s), 3u);
  EXPECT_EQ(SubChars(s, 1, 1), SJ("あ"));
  EXPECT_EQ(LastChar(s), 3u);
  EXPECT_EQ(LastChar(""), 0u);
  EXPECT_EQ(LastChar(SJ("aあ")), 1u);

  size_t off = 99;
  EXPECT_EQ(SubChars(s, 2, 10, &off), "b");
  EXPECT_EQ(off, 3u);
  EXPECT_EQ(SubChars(s, 7, 1, &off), "");
  EXPECT_EQ(off, s.size());

  // A lead byte right before the end is one character and ends the text.
  const char dangling[] = {'a', '\x82', 0};
  EXPECT_EQ(NextChar(dangling + 1), dangling + 2);
  EXPECT_EQ(NextChar(dangling + 2), dangling + 2);
  EXPECT_EQ(CharCount(std::string_view(dangling, 2)), 2u);
  // Half-width katakana is one byte.
  EXPECT_EQ(CharCount("\xB1\xB2"), 2u);
}

TEST(Text, FindByteSkipsSecondBytes) {
  // ソ is 0x83 0x5C: its second byte is a backslash that must not be found.
  str s = SJ("ソ\\");
  EXPECT_EQ(FindByte(s, '\\'), 2);
  EXPECT_EQ(FindByte(SJ("ソ"), '\\'), -1);
  EXPECT_EQ(FindByte("", 'a'), -1);
  // ア is 0x83 0x41: its second byte is an "A".
  EXPECT_EQ(FindByte(SJ("アA"), 'A'), 2);
}

TEST(Text, CaseFoldingLeavesTwoByteCharactersAlone) {
  EXPECT_EQ(ToUpper(SJ("abアz")), SJ("ABアZ"));
  EXPECT_EQ(ToLower(SJ("ABアZ")), SJ("abアz"));
  // ぁ is 0x82 0x9F, ａ (full width) 0x82 0x81: untouched.
  EXPECT_EQ(ToUpper(SJ("ａ")), SJ("ａ"));
}

TEST(Text, Trim) {
  struct Case {
    const char* in;
    unsigned mode;
    const char* out;
  } cases[] = {
      {" \tab \t", 7, "ab"},
      {" \tab \t", 6, "\tab "},  // one from each side
      {" \tab \t", 3, "ab \t"},
      {" \tab \t", 5, " \tab"},
      {"   ", 7, ""},
      {"", 7, ""},
      {"a b", 7, "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Trim(c.in, " \t", c.mode), c.out) << '"' << c.in << "\" mode " << c.mode;
  // The second byte of ソ is a backslash: trimming backslashes must not cut it.
  EXPECT_EQ(Trim(SJ("\\ソ"), "\\", 7), SJ("ソ"));
  EXPECT_EQ(Trim(SJ("ソ\\\\"), "\\", 7), SJ("ソ"));
}

TEST(Text, Split) {
  struct Case {
    const char* in;
    bool skipEmpty;
    std::vector<str> out;
  } cases[] = {
      {"a,,b", false, {"a", "", "b"}},
      {"a,,b", true, {"a", "b"}},
      {"a,", false, {"a", ""}},
      {"a,", true, {"a"}},
      {",a", false, {"", "a"}},
      {",,a,,", true, {"a"}},
      {"", false, {}},
      {"", true, {}},
      {",", false, {"", ""}},
      {"a\tb,c", false, {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    strs l;
    Split(l, c.in, ",\t", c.skipEmpty);
    EXPECT_EQ(Items(l), c.out) << '"' << c.in << "\" skipEmpty " << c.skipEmpty;
  }
  // Never splits inside a two-byte character; fields are appended.
  strs l{"x"};
  Split(l, SJ("ソ\\ア"), "\\", false);
  EXPECT_EQ(Items(l), (std::vector<str>{"x", SJ("ソ"), SJ("ア")}));
}

TEST(Text, ReplaceAllContinuesAfterReplacement) {
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("abcabc", "bc", ""), "aa");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("", "a", "b"), "");
}

TEST(Text, ToHiragana) {
  EXPECT_EQ(ToHiragana(SJ("カタカナ")), SJ("かたかな"));
  EXPECT_EQ(U8(ToHiragana(SJ("ァィゥェォヮヰヱヲンミムー")))
            , "ぁぃぅぇぉゎゐゑをんみむー");
  EXPECT_EQ(ToHiragana(SJ("aカ")), SJ("aカ"));   // odd offset
  EXPECT_EQ(ToHiragana(SJ("abカ")), SJ("abか"));
  EXPECT_EQ(ToHiragana(SJ("ヴヵヶ")), SJ("ヴヵヶ"));
  EXPECT_EQ(ToHiragana(SJ("ヴ"), true), SJ("う゛"));
  EXPECT_EQ(ToHiragana(SJ("カヴ"), true), SJ("かう゛"));
  // "a＜@": the second byte of ＜ (0x81 0x83) and the "@" look like ァ at an even offset;
  // folding them would corrupt the text.
  str s = SJ("a＜@");
  EXPECT_EQ(ToHiragana(s), s);
}

TEST(Text, CharCodes) {
  EXPECT_EQ(CharCode(SJ("あ").c_str()), 0x82A0u);
  EXPECT_EQ(CharCode("a"), 0x61u);
  EXPECT_EQ(CharCode(""), 0u);
  EXPECT_EQ(CharCodeAt(SJ("aあ"), 1), 0x82A0u);

  struct Case {
    uint32_t code;
    str text;
  } cases[] = {
      {0x82A0, SJ("あ")},
      {0x41, "A"},
      {0x20, " "},
      {0xB1, "\xB1"},        // half-width ｱ
      {0x8740, SJ("①")},     // NEC special row
      {0xED40, SJ("纊")},    // NEC-selected IBM extension
      {0x09, ""},
      {0x7F, ""},
      {0x80, ""},
      {0xA0, ""},
      {0xF040, ""},          // user-defined area
      {0xFA40, ""},          // IBM extension with lead 0xFA
      {0x82F2, ""},          // undefined cell
      {0x8500, ""},
      {0x10041, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeToText(c.code), c.text) << std::hex << c.code;
}

TEST(Text, FormatAnyLength) {
  EXPECT_EQ(Format("%08X%02X%02X", 42195u, 4u, 1u), "0000A4D30401");
  EXPECT_EQ(Format(nullptr), "");
  // An empty format is what is tested here, not a slip.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
  EXPECT_EQ(Format(""), "");
#pragma GCC diagnostic pop
  str big(5000, 'x');
  EXPECT_EQ(Format("<%s>", big.c_str()), "<" + big + ">");
}

str ViaVFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  str out = VFormat(format, args);
  va_end(args);
  return out;
}

TEST(Text, FormatEndsAtTheFirstZeroByte) {
  const str big(300, 'x');  // past the first buffer: the second formatting pass
  struct Case {
    const char* what;
    str got;
    str want;
  } cases[] = {
      {"zero in the middle", Format("a%cb", 0), "a"},
      {"zero at the end", Format("ab%c", 0), "ab"},
      {"zero alone", Format("%c", 0), ""},
      {"zero after a long text", Format("%s%c%s", big.c_str(), 0, "tail"), big},
      {"VFormat, zero in the middle", ViaVFormat("a%cb", 0), "a"},
      {"VFormat, zero after a long text", ViaVFormat("%s%cz", big.c_str(), 0), big},
      {"empty %s", Format("%s", ""), ""},
      {"empty %s inside", Format("[%s]", ""), "[]"},
      // Normal output stays as it was.
      {"characters", Format("%c%c", 'a', 'b'), "ab"},
      {"numbers", Format("%d-%s-%02X", 7, "x", 10u), "7-x-0A"},
      {"VFormat numbers", ViaVFormat("%u/%s", 3u, "y"), "3/y"},
      {"long", Format("%s!", big.c_str()), big + "!"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Text, Compare) {
  EXPECT_LT(Compare("a", "b", kCompareBytes), 0);
  EXPECT_GT(Compare("b", "a", kCompareBytes), 0);
  EXPECT_LT(Compare("a", "ab", kCompareBytes), 0);
  EXPECT_EQ(Compare("abc", "abc", kCompareBytes), 0);
  EXPECT_NE(Compare("ABC", "abc", kCompareBytes), 0);
  EXPECT_EQ(Compare("ABC", "abc", kCompareIgnoreCase), 0);
  EXPECT_NE(Compare(SJ("ア"), SJ("ヂ"), kCompareIgnoreCase), 0);  // 0x8341 vs 0x8361
  EXPECT_EQ(Compare("x", "x", 0), 0);
  EXPECT_EQ(Compare("a", "b", 0), -1);
  EXPECT_EQ(Compare("b", "a", 0), 1);
}

TEST(Text, StrsValuesFollowTheirEntries) {
  strs l;
  l.Add("a");
  l.Add("b", 7);
  EXPECT_EQ(l.Value(0), 0u);
  EXPECT_EQ(l.Value(1), 7u);
  EXPECT_EQ(l.Value(5), 0u);
  l.SetValue(3, 9);  // beyond the entries: still recorded
  EXPECT_EQ(l.Value(3), 9u);
  l.Insert(0, "z");
  EXPECT_EQ(l[0], "z");
  EXPECT_EQ(l.Value(2), 7u);
  l.Delete(0);
  EXPECT_EQ(l.Value(1), 7u);
  EXPECT_EQ(l.IndexOf("b"), 1);
  EXPECT_EQ(l.IndexOf("q"), -1);
  l.Clear();
  EXPECT_TRUE(l.empty());
  EXPECT_EQ(l.Value(1), 0u);
}

TEST(Text, SplitLines) {
  struct Case {
    std::string in;
    std::vector<str> out;
  } cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\rb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {std::string("a\0b", 3), {"a", "b"}},
      {std::string("a\n\0b", 4), {"a", "b"}},        // zero after a break is part of it
      {std::string("a\r\n\0b", 5), {"a", "b"}},
      {std::string("a\0\0b", 4), {"a", "b"}},
      {"", {}},
      {"\n", {""}},
      // Longer lines are searched eight bytes at a time: breaks at and around those steps.
      {"abcdefgh\nijklmnop\n", {"abcdefgh", "ijklmnop"}},
      {"abcdefg\rhijklmnopqrstuvw", {"abcdefg", "hijklmnopqrstuvw"}},
      {"0123456789abcdef\r\nsecond line of text", {"0123456789abcdef", "second line of text"}},
      {std::string("abcdefghijk\0lmnopqrstu", 22), {"abcdefghijk", "lmnopqrstu"}},
      {std::string("abcdefghijklmno\0\0pq", 19), {"abcdefghijklmno", "pq"}},
      // High bytes and bytes of 1 right after a break, which the eight-byte test must not
      // take for breaks.
      {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x8d\x8a\x80\xff\n\x01\x01\x01\x01\x01\x01\x01\x01\x01",
       {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x8d\x8a\x80\xff", "\x01\x01\x01\x01\x01\x01\x01\x01\x01"}},
      {"\x0e\x0e\x0b\x0b\x0c\x0c\x09\x09\x0e\x0b\x0c\x09\x0e\x0b\x0c\x09\r",
       {"\x0e\x0e\x0b\x0b\x0c\x0c\x09\x09\x0e\x0b\x0c\x09\x0e\x0b\x0c\x09"}},
  };
  for (const auto& c : cases) {
    strs l;
    SplitLines(l, c.in);
    EXPECT_EQ(Items(l), c.out) << testing::PrintToString(c.in);
    // The views split the same way and append after what the list held.
    std::vector<std::string_view> views{"before"};
    SplitLineViews(views, c.in);
    std::vector<str> viewed(views.begin(), views.end());
    std::vector<str> expected{"before"};
    expected.insert(expected.end(), c.out.begin(), c.out.end());
    EXPECT_EQ(viewed, expected) << testing::PrintToString(c.in);
  }
}

TEST(Text, FinalEndOfFileMarkIsNoLine) {
  // A Ctrl-Z that is the last byte, or that only one line break follows, ends the text;
  // any other Ctrl-Z is text. ("\x1A" "b": a hex escape would swallow the b.)
  struct Case {
    std::string in;
    std::vector<str> out;
  } cases[] = {
      {"abc\x1A", {"abc"}},
      {"abc\r\n\x1A", {"abc"}},
      {"abc\n\x1A", {"abc"}},
      {"abc\x1A\r\n", {"abc"}},
      {"abc\x1A\n", {"abc"}},
      {"abc\x1A\r", {"abc"}},
      {"abc\r\n\x1A\r\n", {"abc"}},
      {std::string("abc\x1A\0", 5), {"abc"}},
      {std::string("abc\r\n\x1A\r\n\0", 9), {"abc"}},
      {"a\r\n\r\n\x1A", {"a", ""}},  // the empty line before the mark stays
      {"\x1A", {}},
      {"\x1A\r\n", {}},
      {"abcdefghijklmnop\r\n\x1A", {"abcdefghijklmnop"}},  // eight-byte steps
      // Not at the end: kept.
      {"a\x1A" "b\r\n", {"a\x1A" "b"}},
      {"\x1A" "b", {"\x1A" "b"}},
      {"a\r\n\x1A\r\nb", {"a", "\x1A", "b"}},
      {"a\x1A\n\n", {"a\x1A", ""}},            // two breaks follow
      {"a\x1A\r\n\r\n", {"a\x1A", ""}},
      {"a\x1A\x1A", {"a\x1A"}},               // only the last one goes
      {"abc\r\n", {"abc"}},
  };
  test::TempProgramFolder folder;
  for (const auto& c : cases) {
    const std::string row = testing::PrintToString(c.in);
    strs l;
    SplitLines(l, c.in);
    EXPECT_EQ(Items(l), c.out) << row;
    std::vector<std::string_view> views{"before"};
    SplitLineViews(views, c.in);
    std::vector<str> viewed(views.begin(), views.end());
    std::vector<str> expected{"before"};
    expected.insert(expected.end(), c.out.begin(), c.out.end());
    EXPECT_EQ(viewed, expected) << row;
    folder.Put("eof.txt", c.in);
    strs fromFile;
    ASSERT_EQ(ReadLines(fromFile, "eof.txt"), 0) << row;
    EXPECT_EQ(Items(fromFile), c.out) << row;
    // The raw bytes keep the mark; only the line split drops it.
    std::string raw;
    ASSERT_EQ(ReadText(raw, "eof.txt"), 0) << row;
    EXPECT_EQ(raw, c.in) << row;
  }
}

TEST(Text, ReadLines) {
  test::TempProgramFolder folder;
  // A CR LF pair that straddles the reader's 64 KiB blocks is still one break.
  std::string big(65535, 'x');
  big += "\r\nend";
  folder.Put("big.txt", big);
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  strs lines{"old"};
  ASSERT_EQ(ReadLines(lines, "big.txt",
                      [&](uint64_t done, uint64_t total, void* user) {
                        EXPECT_EQ(user, &folder);
                        calls.emplace_back(done, total);
                      },
                      const_cast<test::TempProgramFolder*>(&folder)),
            0);
  EXPECT_EQ(Items(lines), (std::vector<str>{std::string(65535, 'x'), "end"}));
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), std::make_pair(uint64_t{0}, uint64_t{big.size()}));
  EXPECT_EQ(calls.back(), std::make_pair(uint64_t{big.size()}, uint64_t{big.size()}));

  // A Japanese file name in the program's own path form.
  folder.Put(SJ("問題\\表.txt"), SJ("あ\nい\n"));
  ASSERT_EQ(ReadLines(lines, SJ("問題\\表.txt")), 0);
  EXPECT_EQ(Items(lines), (std::vector<str>{SJ("あ"), SJ("い")}));

  strs untouched{"keep"};
  EXPECT_EQ(ReadLines(untouched, "missing.txt"), -1);
  EXPECT_EQ(Items(untouched), std::vector<str>{"keep"});
  EXPECT_EQ(ReadLines(untouched, SJ("問題")), -1);  // a folder is no file
}

}  // namespace
}  // namespace uchiko
