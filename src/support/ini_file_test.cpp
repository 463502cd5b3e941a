/*
 * Exercises CIniFile and its colour and font helpers, both on in-memory texts and on real files in
 * a temporary program folder. Most tests build a file-less object with Loaded, which passes bytes
 * through LoadFromBytes. They then compare ToBytes against the CR LF form the writer produces, and
 * read names and values back through the Sections, Keys and Lines helpers. Tests on the
 * IniFileTest fixture put files on disk with folder_.Put and read the stored bytes with
 * folder_.Get. They often open a second CIniFile on the same name to see what reached the file
 * while the first object is still alive.
 */
#include "support/ini_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/file_size_limit.h"
#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "platform/native_fs_path.h"

namespace uchiko {
namespace {

using test::SJ;
using test::TempProgramFolder;

// Copies the items out so that EXPECT_EQ can compare and print whole lists against vector
// literals.
std::vector<str> List(const strs& l) { return l.Items(); }

// Each helper builds a fresh strs for its read call. ReadSections lists names in file order and
// leaves erased sections out, as KeepsTheOrderOfSectionsAndKeys shows.
std::vector<str> Sections(CIniFile& ini) {
  strs l;
  ini.ReadSections(l);
  return List(l);
}
// Every key line of the section, duplicates included, each spelled as it is stored.
std::vector<str> Keys(CIniFile& ini, std::string_view section) {
  strs l;
  ini.ReadSection(section, l);
  return List(l);
}
// Each line keeps the stored key spelling, so a test can see that a write under another letter
// case left the original name in place.
std::vector<str> Lines(CIniFile& ini, std::string_view section) {
  strs l;
  ini.ReadSectionValues(section, l);
  return List(l);
}

// A file-less ini object holding `bytes`.
struct Loaded : CIniFile {
  // The base is built with its default empty name, so the object has no file and only the loaded
  // bytes matter.
  explicit Loaded(std::string bytes) { LoadFromBytes(std::move(bytes)); }
};

// Fixture for tests that touch the disk: names given to folder_.Put and folder_.Get and names
// given to CIniFile refer to the same files.
class IniFileTest : public ::testing::Test {
protected:
  TempProgramFolder folder_;
};

// Checks that lines which are not keys survive: the preamble, a comment holding "=", plain text
// and "  =no key" (its key is empty after trimming) all come back as written. The two blank lines
// before [stage] collapse into the single blank line the writer puts between sections.
TEST(IniFile, RewriteKeepsEveryLineThatIsNotAKey) {
  CIniFile ini;
  ini.LoadFromBytes(
      "; written by hand\n"
      "preamble=not a key yet\n"
      "\n"
      "[window]\n"
      "x=10\n"
      "; a comment = with an equals sign\n"
      "just text\n"
      "  =no key\n"
      "y = 20 \n"
      "\n"
      "\n"
      "[stage]\n"
      "filename=" + SJ("問題\\e_English.mon") + "\n");
  // Only the key is trimmed on output: "y = 20 " becomes "y= 20 ", because the value is everything
  // after the first "=", blanks included.
  const std::string want =
      "; written by hand\r\n"
      "preamble=not a key yet\r\n"
      "\r\n"
      "[window]\r\n"
      "x=10\r\n"
      "; a comment = with an equals sign\r\n"
      "just text\r\n"
      "  =no key\r\n"
      "y= 20 \r\n"
      "\r\n"
      "[stage]\r\n"
      "filename=" + SJ("問題\\e_English.mon") + "\r\n";
  EXPECT_EQ(ini.ToBytes(), want);
  EXPECT_EQ(Keys(ini, "window"), (std::vector<str>{"x", "y"}));
  // The value keeps both of its blanks; only names are trimmed.
  EXPECT_EQ(ini.ReadString("window", "y", "?"), " 20 ");
  // Written once, the text is stable.
  EXPECT_EQ(Loaded(want).ToBytes(), want);
}

TEST(IniFile, ReadsEveryKindOfLineEnd) {
  // Every variant must give this same text. The blank line before [b] comes from the writer, not
  // from the input, and "n=" without a line end still becomes a key with an empty value.
  const std::string want = "[a]\r\nk=1\r\n\r\n[b]\r\nm=2\r\nn=\r\n";
  // In the last variant the length 21 also takes in the literal's own terminating zero: the 20
  // written bytes plus one. So that text ends in two zero bytes, and the extra empty line must not
  // show in the output.
  const std::string variants[] = {
      "[a]\r\nk=1\r\n[b]\r\nm=2\r\nn=",
      "[a]\nk=1\n[b]\nm=2\nn=\n",
      "[a]\rk=1\r[b]\rm=2\rn=\r",
      "[a]\r\nk=1\n[b]\rm=2\r\n\rn=",
      std::string("[a]\0k=1\0[b]\r\nm=2\0n=\0", 21),  // zero bytes end lines too
  };
  // PrintToString shows the failing variant with its control bytes escaped.
  for (const std::string& bytes : variants)
    EXPECT_EQ(Loaded(bytes).ToBytes(), want) << testing::PrintToString(bytes);
}

// Every section's "key=value" lines, in order.
std::vector<std::vector<str>> Contents(CIniFile& ini) {
  // Reading through the section names checks what parsing produced, apart from how ToBytes lays it
  // out.
  std::vector<std::vector<str>> out;
  for (const str& section : Sections(ini)) out.push_back(Lines(ini, section));
  return out;
}

TEST(IniFile, EveryLineEndReadsLikeCrLf) {
  // Values of every length from 0 to 23 put the line ends at every offset within eight
  // bytes, after bytes one bit away from CR, LF or zero (0x0C, 0x8D...) and after lead
  // bytes (0x8D, 0x8A); the "long" lines span several eight-byte words without a break.
  const std::string pool("\x8D\x0C\x0E\x8A\x0B\x01\x80\xFF\x7F\x09=a\x83\x41 ]", 16);
  // build makes three sections of 24 keys whose values grow by one byte each. Byte i of value n is
  // pool[(n + i) % 16], so k3 holds pool[3], pool[4], pool[5], which is what the check on k3
  // expects.
  auto build = [&pool](const std::vector<std::string>& ends, bool endLast) {
    std::string text;
    size_t line = 0;
    // line counts every line end taken, headers and blank lines included, so the i-th end in the
    // whole text is ends[i % size].
    auto end = [&] { return ends[line++ % ends.size()]; };
    for (int s = 0; s < 3; ++s) {
      if (s) text += end();  // the blank line the writer puts between sections
      text += "[section" + std::to_string(s) + "]" + end();
      for (size_t n = 0; n < 24; ++n) {
        std::string value;
        for (size_t i = 0; i < n; ++i) value += pool[(n + i) % pool.size()];
        text += "k" + std::to_string(n) + "=" + value + end();
      }
      // The long values are 40, 41 and 42 bytes for the three sections; the check on section2
      // reads back 42.
      text += "long=" + std::string(40 + s, 'x') + end();
    }
    // last=1 closes section2; endLast decides whether the text ends with a line end or stops right
    // after the value.
    text += "last=1";
    if (endLast) text += end();
    return text;
  };
  // The all-CR-LF text is the reference. It must already be in writer form, so ToBytes has to give
  // it back byte for byte.
  const std::string crlf = build({"\r\n"}, true);
  Loaded want(crlf);
  ASSERT_EQ(want.ToBytes(), crlf);
  ASSERT_EQ(Sections(want), (std::vector<str>{"section0", "section1", "section2"}));
  // 25 keys: k0 to k23, plus long.
  ASSERT_EQ(Keys(want, "section1").size(), 25u);
  // k0 reads as the empty value, not as the default.
  EXPECT_EQ(want.ReadString("section1", "k0", "?"), "");
  EXPECT_EQ(want.ReadString("section1", "k3", "?"), pool.substr(3, 3));
  EXPECT_EQ(want.ReadString("section2", "long", "?"), std::string(42, 'x'));
  EXPECT_EQ(want.ReadString("section2", "last", "?"), "1");

  // A one-byte string holding a zero byte; std::string("\0") would be empty, because that
  // constructor stops at the first zero.
  const std::string z(1, '\0');
  struct Case {
    const char* name;
    std::vector<std::string> ends;  // line i ends with ends[i % size]
    bool endLast;                   // whether the last line has a line end
  };
  const Case cases[] = {
      {"CR LF", {"\r\n"}, true},
      {"CR LF, last line open", {"\r\n"}, false},
      {"LF", {"\n"}, true},
      {"CR", {"\r"}, true},
      {"CR, last line open", {"\r"}, false},
      {"zero byte", {z}, true},
      {"zero byte, last line open", {z}, false},
      {"mixed", {"\r\n", "\r", "\n", z}, true},
      {"mixed, other order", {"\r", z, "\r\n", "\n", "\r"}, false},
  };
  // Each case must parse to the same sections and lines as the reference and write back as the CR
  // LF text.
  for (const Case& c : cases) {
    Loaded ini(build(c.ends, c.endLast));
    EXPECT_EQ(Sections(ini), Sections(want)) << c.name;
    EXPECT_EQ(Contents(ini), Contents(want)) << c.name;
    EXPECT_EQ(ini.ToBytes(), crlf) << c.name;
  }
}

TEST(IniFile, KeysAreTrimmedAndValuesTakenVerbatimAfterTheFirstEquals) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
  } cases[] = {
      {"a=b=c", "a", "b=c"},
      {" \tkey name \t= v ", "key name", " v "},
      {"k=", "k", ""},
      {"k==", "k", "="},
      {"[not a header=x", "[not a header", "x"},
  };
  // Each line sits alone in section s. "a=b=c" splits at the first "=", and "[not a header=x" has
  // no closing bracket, so it is a key line whose key starts with "[".
  for (const Case& k : cases) {
    Loaded ini(std::string("[s]\n") + k.line + "\n");
    EXPECT_EQ(Keys(ini, "s"), std::vector<str>{k.key}) << k.line;
    EXPECT_EQ(ini.ReadString("s", k.key, "?"), k.value) << k.line;
  }
}

TEST(IniFile, NamesIgnoreAsciiCaseOnly) {
  Loaded ini("[Window]\nStayTop=1\n[" + SJ("記録") + "]\n" + SJ("アb") + "=kana\n");
  EXPECT_EQ(ini.ReadString("WINDOW", "staytop", "?"), "1");
  // Both the section name and the key are trimmed of blanks and tabs before the lookup.
  EXPECT_EQ(ini.ReadString(" window\t", " STAYTOP ", "?"), "1");
  EXPECT_EQ(ini.ReadString(SJ("記録"), SJ("アB"), "?"), "kana");
  // "ア" is 0x83 0x41: its second byte is an "A" that folding must leave alone, so it is not
  // the character 0x83 0x61 ("ヂ").
  EXPECT_EQ(SJ("ア"), "\x83\x41");
  EXPECT_EQ(SJ("ヂ"), "\x83\x61");
  EXPECT_EQ(ini.ReadString(SJ("記録"), SJ("ヂb"), "?"), "?");
  // Writing under the other character adds a new key instead of changing "アb", and from then on
  // the two keys read separately.
  ASSERT_TRUE(ini.WriteString(SJ("記録"), SJ("ヂb"), "other"));
  EXPECT_EQ(ini.ReadString(SJ("記録"), SJ("アb"), "?"), "kana");
  EXPECT_EQ(ini.ReadString(SJ("記録"), SJ("ヂB"), "?"), "other");

  // A write under another spelling changes the existing line and keeps its spelling.
  ASSERT_TRUE(ini.WriteString("WINDOW", "STAYTOP", "0"));
  EXPECT_EQ(Lines(ini, "window"), std::vector<str>{"StayTop=0"});
  // Section names also keep the spelling they were loaded with.
  EXPECT_EQ(Sections(ini), (std::vector<str>{"Window", SJ("記録")}));
}

TEST(IniFile, ExactSectionNamesTellLetterCaseApart) {
  CIniFile ini({}, CIniFile::kExactSectionNames);
  // Under kExactSectionNames the two headers make separate sections. K=2 and k=3 in [A.mon] are
  // duplicate keys, of which the first, K=2, is read.
  ini.LoadFromBytes("[a.mon]\nK=1\n[A.mon]\nK=2\nk=3\n");
  EXPECT_EQ(ini.ReadString("a.mon", "K", "?"), "1");
  EXPECT_EQ(ini.ReadString("A.mon", "K", "?"), "2");
  EXPECT_EQ(ini.ReadString("A.mon", "k", "?"), "2");  // keys still ignore case
  EXPECT_EQ(ini.ReadString("a.MON", "K", "?"), "?");
  ASSERT_TRUE(ini.WriteString("A.mon", "K", "4"));
  // The write into A.mon leaves a.mon's value alone.
  EXPECT_EQ(ini.ReadString("a.mon", "K", "?"), "1");
  ini.EraseSection("a.mon");
  // Erasing a.mon must not drop A.mon, whose lookup only matches the exact name.
  EXPECT_EQ(ini.ReadString("A.mon", "K", "?"), "4");
  EXPECT_TRUE(ini.ValueExists("A.mon", "k"));
}

TEST_F(IniFileTest, ShiftJisNamesWhoseSecondByteIsABracketOrBackslash) {
  // "ゾ" ends in 0x5D "]", "ソ" in 0x5C "\": a header must not end inside them.
  const str zo = SJ("ゾ"), so = SJ("ソ"), path = SJ("問題\\ソフト.mon");
  ASSERT_EQ(zo.back(), ']');
  {
    // Writing through a real file and reading it with a second object checks that each header
    // written around these names parses back to the same name.
    CIniFile ini("t.ini");
    ASSERT_TRUE(ini.WriteString(zo, so, "1"));
    ASSERT_TRUE(ini.WriteString(path, zo, "2"));
    // A section name that starts with "[" is written and read back unchanged.
    ASSERT_TRUE(ini.WriteString("[" + zo, "k", "3"));
    ASSERT_TRUE(ini.UpdateFile());
  }
  CIniFile ini("t.ini");
  EXPECT_EQ(Sections(ini), (std::vector<str>{zo, path, "[" + zo}));
  EXPECT_EQ(ini.ReadString(zo, so, "?"), "1");
  EXPECT_EQ(ini.ReadString(path, zo, "?"), "2");
  EXPECT_EQ(ini.ReadString("[" + zo, "k", "?"), "3");

  // A line that only ends in the second byte of "ゾ" has no closing bracket.
  Loaded open("[s]\n[" + zo + "\nk=1\n");
  EXPECT_EQ(Sections(open), std::vector<str>{"s"});
  EXPECT_EQ(open.ReadString("s", "k", "?"), "1");
  EXPECT_EQ(open.ToBytes(), "[s]\r\n[" + zo + "\r\nk=1\r\n");
}

TEST(IniFile, KeepsTheOrderOfSectionsAndKeys) {
  Loaded ini("[c]\nz=1\na=2\n[a]\nm=3\n[b]\n");
  // A new key goes after the existing keys, a new section goes after the last one, and a key
  // written into the empty [b] becomes its only line.
  ASSERT_TRUE(ini.WriteString("c", "b", "4"));
  ASSERT_TRUE(ini.WriteString("new", "k", "5"));
  ASSERT_TRUE(ini.WriteString("b", "only", "6"));
  EXPECT_EQ(Sections(ini), (std::vector<str>{"c", "a", "b", "new"}));
  EXPECT_EQ(Keys(ini, "c"), (std::vector<str>{"z", "a", "b"}));
  EXPECT_EQ(Lines(ini, "C"), (std::vector<str>{"z=1", "a=2", "b=4"}));

  // An erased section that comes back goes to the end.
  ini.EraseSection("A");
  EXPECT_FALSE(ini.SectionExists("a"));
  EXPECT_FALSE(ini.ValueExists("a", "m"));
  ASSERT_TRUE(ini.WriteString("a", "m", "7"));
  EXPECT_EQ(Sections(ini), (std::vector<str>{"c", "b", "new", "a"}));
  // The erased [a] leaves nothing behind. Sections are separated by one blank line, and none
  // follows the last section.
  EXPECT_EQ(ini.ToBytes(),
            "[c]\r\nz=1\r\na=2\r\nb=4\r\n\r\n[b]\r\nonly=6\r\n\r\n[new]\r\nk=5\r\n\r\n"
            "[a]\r\nm=7\r\n");
}

TEST(IniFile, DuplicateKeysReadTheFirstAndKeepAll) {
  // [S] names the same section as [s] ignoring case, so c=4 and a=5 join it. ToBytes later writes
  // them right after b=2, under the single [s] header.
  Loaded ini("[s]\na=1\nb=2\nA=3\n[t]\nx=1\n[S]\nc=4\na=5\n");
  EXPECT_EQ(ini.ReadString("s", "a", "?"), "1");
  // A repeated section header continues the section.
  EXPECT_EQ(Sections(ini), (std::vector<str>{"s", "t"}));
  EXPECT_EQ(Keys(ini, "s"), (std::vector<str>{"a", "b", "A", "c", "a"}));
  ASSERT_TRUE(ini.WriteString("s", "a", "9"));
  // The write changes only the first matching line, a=1; A=3 and a=5 keep their values.
  EXPECT_EQ(Lines(ini, "s"), (std::vector<str>{"a=9", "b=2", "A=3", "c=4", "a=5"}));
  // Deleting under "A" removes a, A and a, all three lines, which leaves [s] with only b and c.
  ini.DeleteKey("s", "A");
  EXPECT_FALSE(ini.ValueExists("s", "a"));
  EXPECT_EQ(ini.ReadString("s", "a", "gone"), "gone");
  EXPECT_EQ(ini.ToBytes(), "[s]\r\nb=2\r\nc=4\r\n\r\n[t]\r\nx=1\r\n");
  ASSERT_TRUE(ini.WriteString("s", "a", "new"));
  // A key written after the delete is added at the end, not put back in its old place.
  EXPECT_EQ(Lines(ini, "s"), (std::vector<str>{"b=2", "c=4", "a=new"}));
}

TEST(IniFile, RefusesNamesAndValuesThatWouldNotReadBack) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"s", "a=b", "v"},  {"s", "", "v"},      {"s", " \t", "v"},     {"s", ";c", "v"},
      {"s", "[k", "v]"},  {"s", "k", "a\nb"},  {"s", "k", "a\rb"},    {"a\nb", "k", "v"},
      {"s\r", "k", "v"},  {"\x83", "k", "v"},
  };
  // Every refused write must leave the text untouched. The cases include a key holding "=", an
  // empty or blank-only key, keys starting with ";" or "[", and line breaks in a value or a
  // section name.
  for (const Case& k : cases) {
    Loaded ini("[s]\nk=old\n");
    std::string before = ini.ToBytes();
    EXPECT_FALSE(ini.WriteString(k.section, k.key, k.value)) << k.section << "/" << k.key;
    EXPECT_EQ(ini.ToBytes(), before) << k.section << "/" << k.key;
  }
  // Blanks around names are not part of them.
  CIniFile ini;
  ASSERT_TRUE(ini.WriteString(" s ", " k ", " v "));
  // After trimming, " s " and " k " become s and k, while the value keeps its blanks.
  EXPECT_EQ(ini.ToBytes(), "[s]\r\nk= v \r\n");
}

TEST(IniFile, ReadIntegerIsDecimalOrPrefixedHex) {
  struct Case {
    const char* text;
    int want;  // -999 is the default
  } cases[] = {
      {"12", 12},           {"-5", -5},           {" 7 ", 7},          {"+3", 3},
      {"0x1F", 31},         {"0X1f", 31},         {"$ff", 255},        {"-$10", -16},
      {"$FFFFFFFF", -1},    {"010", 10},          {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},           {"2147483648", -999},
      {"$100000000", -999}, {"abc", -999},        {"12abc", -999},     {"", -999},
      {"0x", -999},         {"$", -999},          {"1.5", -999},       {"- 1", -999},
  };
  // Notable cases: "010" is decimal 10, not octal. "$FFFFFFFF" reads as -1, while "$100000000"
  // needs 33 bits and gives the default. "2147483648" is one past the int range. "- 1" fails
  // because a blank follows the sign.
  for (const Case& k : cases) {
    Loaded ini(std::string("[s]\nk=") + k.text + "\n");
    EXPECT_EQ(ini.ReadInteger("s", "k", -999), k.want) << "'" << k.text << "'";
  }
  CIniFile ini;
  EXPECT_EQ(ini.ReadInteger("s", "missing", 42), 42);
  // The most negative int is written in decimal and parsed back without overflow. It is spelled
  // -2147483647 - 1 because the literal 2147483648 does not fit in int.
  ASSERT_TRUE(ini.WriteInteger("s", "n", -2147483647 - 1));
  EXPECT_EQ(ini.ReadString("s", "n", ""), "-2147483648");
  EXPECT_EQ(ini.ReadInteger("s", "n", 0), -2147483647 - 1);
}

TEST(IniFile, ReadBool) {
  struct Case {
    const char* text;  // nullptr: the key is missing
    bool def;
    bool want;
  } cases[] = {
      {nullptr, true, true}, {"", true, true},     {"1", false, true},  {"0", true, false},
      {"True", false, true}, {"no", true, false},  {"12", false, true},
  };
  for (const Case& k : cases) {
    // A null text builds the section without the key, so the default decides. An empty value also
    // gives the default, while "12" reads as true.
    Loaded ini(k.text ? std::string("[s]\nk=") + k.text + "\n" : "[s]\n");
    EXPECT_EQ(ini.ReadBool("s", "k", k.def), k.want) << (k.text ? k.text : "(missing)");
  }
  CIniFile ini;
  ASSERT_TRUE(ini.WriteBool("s", "t", true));
  ASSERT_TRUE(ini.WriteBool("s", "f", false));
  // WriteBool stores 1 and 0.
  EXPECT_EQ(Lines(ini, "s"), (std::vector<str>{"t=1", "f=0"}));
}

TEST(IniFile, Colours) {
  struct Case {
    const char* text;
    uint32_t want;  // 0xDEADBEEF is the default
  } cases[] = {
      {"ff0000", 0x0000FF},    {"FF0000", 0x0000FF},    {"00ff00", 0x00FF00},
      {"0000ff", 0xFF0000},    {"563412", 0x123456},    {" 563412 ", 0x123456},
      {"ff", 0xFF0000},        {"12ff0000", 0x0000FF},  {"", 0xDEADBEEF},
      {"zz0000", 0xDEADBEEF},  {"ff00zz", 0xDEADBEEF},  {"0x00ff", 0xDEADBEEF},
      {"123456789", 0xDEADBEEF},
  };
  // The text is rrggbb and the result is 0x00BBGGRR, so "563412" gives 0x123456. "ff" parses as
  // 0x0000ff, which puts ff in bb and gives 0xFF0000. In "12ff0000" the top byte 12 is dropped,
  // which leaves 0x0000FF. Nine digits, or an "x", give the default.
  for (const Case& k : cases) {
    Loaded ini(std::string("[s]\nc=") + k.text + "\n");
    EXPECT_EQ(ReadColor(ini, "s", "c", 0xDEADBEEF), k.want) << "'" << k.text << "'";
  }
  CIniFile ini;
  EXPECT_EQ(ReadColor(ini, "s", "missing", 7u), 7u);
  // Each value written must read back equal.
  for (uint32_t c : {0x0000FFu, 0x123456u, 0u, 0xFFFFFFu}) {
    ASSERT_TRUE(WriteColor(ini, "s", "c", c));
    EXPECT_EQ(ReadColor(ini, "s", "c", 0xDEADBEEF), c);
  }
  ASSERT_TRUE(WriteColor(ini, "s", "c", 0x0000FF));
  EXPECT_EQ(ini.ReadString("s", "c", ""), "ff0000");
  ASSERT_TRUE(WriteColor(ini, "s", "c", 0xFF123456));  // flag bits above the colour are not kept
  EXPECT_EQ(ini.ReadString("s", "c", ""), "563412");
}

TEST(IniFile, FontRoundTrip) {
  TFontDesc font;
  font.name = SJ("ＭＳ ゴシック");
  font.size = 19;
  font.color = 0x0080FF;
  font.style = TFontDesc::kBold | TFontDesc::kItalic;
  // charset 128 is not kept; WriteFont sets it to 1, as the next check shows.
  font.charset = 128;
  CIniFile ini;
  ASSERT_TRUE(WriteFont(font, ini, "view", "font"));
  EXPECT_EQ(font.charset, 1);
  EXPECT_EQ(Lines(ini, "view"), (std::vector<str>{"font_name=" + SJ("ＭＳ ゴシック"), "font_size=19",
                                                 "font_color=ff8000",
                                                 "font_style=Bold, Italic, "}));
  TFontDesc back;
  // back starts with charset 0, so the equality below also shows that ReadFont sets the charset to
  // 1.
  back.charset = 0;
  ReadFont(back, ini, "view", "font");
  EXPECT_EQ(back, font);

  // All 16 combinations of the four style bits must survive the ", "-joined style text.
  for (unsigned style = 0; style < 16; ++style) {
    TFontDesc f = font;
    f.style = style;
    ASSERT_TRUE(WriteFont(f, ini, "view", "font"));
    TFontDesc r;
    ReadFont(r, ini, "view", "font");
    EXPECT_EQ(r.style, style);
  }
}

TEST(IniFile, ReadFontKeepsWhatIsMissing) {
  TFontDesc font;
  font.name = "FixedSys";
  font.size = 19;
  font.color = 0x123456;
  font.style = TFontDesc::kUnderline | TFontDesc::kStrikeOut;
  font.charset = 0;
  // font_size holds no number and font_color is empty, so both keep the old values. font_name and
  // font_style are missing altogether.
  Loaded ini("[view]\nfont_size=oops\nfont_color=\n");
  TFontDesc read = font;
  ReadFont(read, ini, "view", "font");
  TFontDesc want = font;
  // Only the charset changes, to 1.
  want.charset = 1;
  EXPECT_EQ(read, want);
}

TEST(IniFile, FontStyleText) {
  using F = TFontDesc;
  struct Case {
    const char* text;
    unsigned want;
  } cases[] = {
      {"", 0},
      {"Bold, Italic, ", F::kBold | F::kItalic},
      {"Bold,Italic", F::kBold | F::kItalic},
      {"bold , ITALIC", F::kBold | F::kItalic},
      {"Underline,StrikeOut", F::kUnderline | F::kStrikeOut},
      {"Bold Italic", F::kBold | F::kItalic},  // a blank ends a name
      {"\tBold\t,\x01Underline", F::kBold | F::kUnderline},
      {"\"Bold\",\"Strike Out\"", F::kBold},  // quotes keep the blank inside
      {"\"Italic\"\"\",Underline", F::kUnderline},
      {"\"StrikeOut", F::kStrikeOut},
      {"Boldx,Ital", 0},
      {",,Bold,,", F::kBold},
  };
  // Names match whole and ignore case: "Boldx" and "Ital" count for nothing. Empty items between
  // commas are skipped, and a quote left open at the end still yields its name.
  for (const Case& k : cases) EXPECT_EQ(ParseFontStyle(k.text), k.want) << "'" << k.text << "'";
}

TEST_F(IniFileTest, OptionsDecideWhetherAValueReachesTheFile) {
  struct Case {
    int options;
    bool update;
    bool inFileBeforeDestruction;
    bool inFileAfter;
  } cases[] = {
      {0, false, false, false},
      {0, true, true, true},
      {CIniFile::kWriteAtEnd, false, false, true},
      {CIniFile::kWriteThrough, false, true, true},
  };
  // Each case starts from the same file. The object opened inside the block shows what reached the
  // disk before destruction, and after shows the result once the first object is gone. With
  // options 0 and no UpdateFile the change is lost, kWriteAtEnd writes only at destruction, and
  // kWriteThrough writes at once.
  for (const Case& k : cases) {
    folder_.Put("o.ini", "[s]\nold=1\n");
    {
      CIniFile ini("o.ini", k.options);
      ASSERT_TRUE(ini.WriteString("s", "k", "v"));
      if (k.update) {
        ASSERT_TRUE(ini.UpdateFile());
      }
      EXPECT_EQ(CIniFile("o.ini").ValueExists("s", "k"), k.inFileBeforeDestruction)
          << "options " << k.options;
    }
    CIniFile after("o.ini");
    EXPECT_EQ(after.ValueExists("s", "k"), k.inFileAfter) << "options " << k.options;
    // old=1 is still there after each of the four cases.
    EXPECT_EQ(after.ReadString("s", "old", "?"), "1");
  }
}

TEST_F(IniFileTest, AnUnchangedObjectWritesNothing) {
  // Reading the settings with no file must not create one.
  { CIniFile ini("none.ini", CIniFile::kWriteAtEnd); EXPECT_EQ(ini.ReadString("s", "k", "d"), "d"); }
  EXPECT_FALSE(FileExists("none.ini"));
  folder_.Put("same.ini", "[s]\nk=1\n");
  {
    CIniFile ini("same.ini", CIniFile::kWriteAtEnd | CIniFile::kWriteThrough);
    // This writes the value already stored, under another key spelling. It counts as no change, so
    // neither option rewrites the file, and its LF line ends stay.
    EXPECT_TRUE(ini.WriteString("s", "K", "1"));  // the same value
  }
  EXPECT_EQ(folder_.Get("same.ini"), "[s]\nk=1\n");
}

TEST_F(IniFileTest, FileTimeHasItsLowBitsCleared) {
  EXPECT_EQ(CIniFile("missing.ini").FileTime(), 0u);
  folder_.Put("t.ini", "[s]\n");
  CIniFile ini("t.ini");
  EXPECT_NE(ini.FileTime(), 0u);
  // With the low 16 bits cleared, the value is the file time rounded down to a multiple of 65536.
  EXPECT_EQ(ini.FileTime() & 0xFFFF, 0u);
  EXPECT_EQ(ini.FileTime(), LastWriteTime("t.ini") & ~uint64_t{0xFFFF});
}

// Moves the file time five seconds ahead, so that the rounded FileTime surely differs from the one
// read before the outside rewrite.
void TouchLater(const std::string& native) {
  const std::filesystem::path p = FsPath(native);
  std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(5));
}

TEST_F(IniFileTest, ReloadPicksUpAnOutsideChange) {
  // The same steps run without and with kReload; only the second run sees a=2.
  for (int options : {0, static_cast<int>(CIniFile::kReload)}) {
    folder_.Put("r.ini", "[s]\na=1\n");
    CIniFile ini("r.ini", options);
    ASSERT_TRUE(ini.WriteString("s", "unsaved", "x"));
    EXPECT_EQ(ini.ReadString("s", "a", "?"), "1");
    folder_.Put("r.ini", "[s]\na=2\n");
    TouchLater(NativePath("r.ini"));
    bool reload = options == CIniFile::kReload;
    // ValueExists does no reload check.
    EXPECT_TRUE(ini.ValueExists("s", "unsaved"));
    EXPECT_EQ(ini.ReadString("s", "a", "?"), reload ? "2" : "1");
    // A reload throws unsaved changes away.
    EXPECT_EQ(ini.ValueExists("s", "unsaved"), !reload);
    // Without a reload the section holds a and unsaved; after a reload it holds only a.
    EXPECT_EQ(Keys(ini, "s").size(), reload ? 1u : 2u);
  }
}

// Checks that a failed UpdateFile reports itself, leaves the old bytes and keeps the value
// in memory so that a later write can still save it. (Its caller needs a read-only folder,
// which Windows has not.)
[[maybe_unused]] void ExpectFailedUpdateKeepsOldFile(CIniFile& ini, const TempProgramFolder& folder,
                                                     const std::string& oldBytes) {
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_FALSE(ini.LastError().empty());
  EXPECT_EQ(folder.Get(ini.FileName()), oldBytes);
  EXPECT_TRUE(ini.ValueExists("s", "new"));
}

TEST_F(IniFileTest, FailedWriteIntoAReadOnlyFolder) {
  const std::string old = "[s]\nk=old\n";
  folder_.Put("ro\\a.ini", old);
  CIniFile ini("ro\\a.ini");
  // The value is set before the folder goes read-only, so only UpdateFile meets the failure.
  ASSERT_TRUE(ini.WriteString("s", "new", "v"));
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no read-only folders: the attribute only marks system folders";
#else
  std::string dir = NativePath("ro");
  // 0555 takes write permission off the folder, so no file can be created or replaced there. A
  // user for whom access still reports W_OK ignores the bits, so the test restores them and skips.
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  if (access(dir.c_str(), W_OK) == 0) {
    chmod(dir.c_str(), 0755);
    GTEST_SKIP() << "permission bits do not stop this user (root)";
  }
  ExpectFailedUpdateKeepsOldFile(ini, folder_, old);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  // With permission restored, a plain second UpdateFile writes the value that was kept.
  EXPECT_TRUE(ini.UpdateFile());
  EXPECT_TRUE(CIniFile("ro\\a.ini").ValueExists("s", "new"));
#endif
}

TEST_F(IniFileTest, FailedWriteWhenTheDiskIsFull) {
  // A file size limit makes the write fail part way, for root too (on Windows the file is
  // held by another opener instead).
  const std::string old = "[s]\nk=old\n";
  folder_.Put("f.ini", old);
  CIniFile ini("f.ini");
  // 64 KiB of value makes the text much larger than the 4096-byte limit, so the write fails part
  // way rather than before it starts.
  ASSERT_TRUE(ini.WriteString("s", "new", std::string(64 * 1024, 'x')));
  bool updated;
  std::string error;
  {
    test::FailingSaves full("f.ini", 4096);
    updated = ini.UpdateFile();
    error = ini.LastError();
  }
  EXPECT_FALSE(updated);
  EXPECT_FALSE(error.empty());
  // The failed write leaves the old bytes in place, and the second UpdateFile then stores all
  // 65536 bytes.
  EXPECT_EQ(folder_.Get("f.ini"), old);
  EXPECT_TRUE(ini.UpdateFile());
  EXPECT_EQ(CIniFile("f.ini").ReadString("s", "new", "").size(), 64u * 1024);
}

TEST_F(IniFileTest, FailedWriteOverADirectory) {
  ASSERT_TRUE(CreateDirectories("d.ini"));
  folder_.Put("d.ini\\inside.txt", "keep");
  // With kWriteThrough, WriteString itself reports that the directory could not be replaced. The
  // value stays in memory and the directory's file is untouched.
  CIniFile ini("d.ini", CIniFile::kWriteThrough);
  EXPECT_FALSE(ini.WriteString("s", "new", "v"));
  EXPECT_FALSE(ini.LastError().empty());
  EXPECT_TRUE(ini.ValueExists("s", "new"));
  EXPECT_EQ(folder_.Get("d.ini\\inside.txt"), "keep");
}

TEST_F(IniFileTest, AnUnreadableFileIsNotOverwritten) {
  const std::string old = "[s]\nk=old\n";
  folder_.Put("u.ini", old);
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no write-only files: permission bits do not exist there";
#else
  std::string native = NativePath("u.ini");
  // 0200 gives the owner write but no read permission, so the file exists but cannot be loaded.
  // Both UpdateFile and the kWriteAtEnd write at destruction must refuse, or the old lines would
  // be lost.
  ASSERT_EQ(chmod(native.c_str(), 0200), 0);
  if (access(native.c_str(), R_OK) == 0) GTEST_SKIP() << "permission bits do not stop root";
  {
    CIniFile ini("u.ini", CIniFile::kWriteAtEnd);
    ASSERT_TRUE(ini.WriteString("s", "new", "v"));
    EXPECT_FALSE(ini.UpdateFile());
  }
  // Read permission is restored so that folder_.Get can read the file back.
  chmod(native.c_str(), 0600);
  EXPECT_EQ(folder_.Get("u.ini"), old);
#endif
}

TEST(IniFile, ManyKeysStayFindableThroughDeletesAndRewrites) {
  std::string text;
  // 20000 keys in four sections make the per-section indexes grow well past their first size.
  const int kSections = 4, kKeys = 5000;
  for (int s = 0; s < kSections; ++s) {
    text += "[sec" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < kKeys; ++k)
      text += "Key" + std::to_string(k) + "=" + std::to_string(s * kKeys + k) + "\r\n";
  }
  Loaded ini(text);
  for (int s = 0; s < kSections; ++s)
    for (int k = 0; k < kKeys; k += 7)
      ASSERT_EQ(ini.ReadInteger("SEC" + std::to_string(s), "kEY" + std::to_string(k), -1),
                s * kKeys + k);
  // Delete every other key, then write some back: tombstones must not hide live keys.
  for (int k = 0; k < kKeys; k += 2) ini.DeleteKey("sec1", "key" + std::to_string(k));
  // Keys divisible by 4 come back as -k, added as new lines at the end.
  for (int k = 0; k < kKeys; k += 4) ASSERT_TRUE(ini.WriteInteger("sec1", "KEY" + std::to_string(k), -k));
  for (int k = 0; k < kKeys; ++k) {
    // For example, k=8 was written back, giving -8; k=6 stays deleted, giving the default -7; k=5
    // keeps its loaded value 5000 + 5 = 5005.
    int want = k % 4 == 0 ? -k : k % 2 == 0 ? -7 : kKeys + k;
    ASSERT_EQ(ini.ReadInteger("sec1", "key" + std::to_string(k), -7), want) << k;
  }
  // 2500 odd keys survive and 1250 come back, 3750 in all.
  EXPECT_EQ(Keys(ini, "sec1").size(), static_cast<size_t>(kKeys / 2 + kKeys / 4));
  // Reparsing the written text must give the same text and the same values.
  Loaded again(ini.ToBytes());
  EXPECT_EQ(again.ToBytes(), ini.ToBytes());
  EXPECT_EQ(again.ReadInteger("sec1", "key8", 0), -8);
}

TEST(IniFile, EmptyAndHeaderOnlyContents) {
  EXPECT_EQ(Loaded("").ToBytes(), "");
  // Text made only of blank lines writes as nothing.
  EXPECT_EQ(Loaded("\n\n  \n").ToBytes(), "");
  // Header names are trimmed, and "[]" makes a section whose name is the empty string. The empty
  // section still gets its header and a blank line after it.
  Loaded ini("[ empty ]\n[]\nk=v\n");
  EXPECT_EQ(Sections(ini), (std::vector<str>{"empty", ""}));
  EXPECT_EQ(ini.ReadString("", "k", "?"), "v");
  EXPECT_TRUE(Keys(ini, "empty").empty());
  EXPECT_EQ(ini.ToBytes(), "[empty]\r\n\r\n[]\r\nk=v\r\n");
}

TEST(IniFile, WithoutAFileNameUpdateFails) {
  // A file-less object takes writes in memory, but UpdateFile refuses and sets LastError.
  CIniFile ini;
  ASSERT_TRUE(ini.WriteString("s", "k", "v"));
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_FALSE(ini.LastError().empty());
}

}  // namespace
}  // namespace uchiko
