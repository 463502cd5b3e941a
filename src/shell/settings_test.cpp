/*
 * Tests reading and writing settings, the path helpers and the input-box parsers. Defaults fills
 * fields with values unlike the struct's own defaults, so a test can tell which fields
 * ReadSettings changed. Write tests go through a temporary program folder and read the raw file
 * back, and the hand-written cases put UTF-8 text converted to Shift_JIS into a file and read it.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

// Values set here differ from TSettings' own defaults, so a field kept by ReadSettings is visible.
TSettings Defaults() {
  TSettings s;
  s.x = 10;
  s.y = 20;
  s.stageFile = SJ("問題\\e_English.mon");
  s.romaFile = SJ("ローマ字\\msime.rom");
  s.rule = TRule{50, 100, false};
  s.font.name = "FixedSys";
  s.font.size = 14;
  return s;
}

TEST(Settings, AnEmptyFileKeepsEveryDefault) {
  // An ini object with no file behind it reads nothing.
  CIniFile ini;
  TSettings s = Defaults();
  ReadSettings(ini, s);
  EXPECT_FALSE(s.debugMenu);
  EXPECT_FALSE(s.debugOutput);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.y, 20);
  EXPECT_TRUE(s.stayTop);
  EXPECT_EQ(U8(s.stageFile), "問題\\e_English.mon");
  EXPECT_EQ(U8(s.romaFile), "ローマ字\\msime.rom");
  EXPECT_EQ(s.rule, (TRule{50, 100, false}));
  EXPECT_DOUBLE_EQ(s.weakTime, 3.0);
  EXPECT_EQ(s.weakCount, 5);
  EXPECT_EQ(s.width, 20u);
  EXPECT_EQ(s.font.name, "FixedSys");
  EXPECT_TRUE(s.recent.empty());
}

TEST(Settings, WrittenSettingsReadBackAndDebugKeysAreNeverWritten) {
  test::TempProgramFolder folder;
  TSettings out = Defaults();
  out.x = -5;
  out.stayTop = false;
  out.stageFile = SJ("問題\\j_日本語.mon");
  out.recent = {SJ("a.mon"), SJ("9_苦手\\jw_苦手_日本語.mon")};
  out.romaFile = SJ("ローマ字\\kana_jis.def");
  out.rule = TRule{400, 4, true};
  out.weakTime = 1.25;
  out.weakCount = 7;
  out.font.size = 12;
  out.font.style = TFontDesc::kBold;
  out.width = 33;
  // Set only to show that WriteSettings never writes it.
  out.debugMenu = true;  // only ever set by hand
  {
    // The block ends the ini object's life, so its writes are in the file before the file is read
    // below.
    CIniFile ini("uchiko.ini", CIniFile::kWriteAtEnd);
    EXPECT_TRUE(WriteSettings(ini, out));
  }
  const std::string file = folder.Get("uchiko.ini");
  // Each key only has to appear somewhere in the file.
  for (const char* key : {"x=", "y=", "StayTop=", "filename=", "recent=", "rule=", "time=", "cnt=",
                          "font_name=", "font_size=", "font_color=", "font_style=", "width="})
    EXPECT_NE(file.find(key), std::string::npos) << key;
  // Both debug keys begin with "Enable", so its absence shows neither was written.
  EXPECT_EQ(file.find("Enable"), std::string::npos) << file;

  CIniFile ini("uchiko.ini");
  // Default-constructed, so every value checked below comes from the file.
  TSettings in;
  ReadSettings(ini, in);
  EXPECT_FALSE(in.debugMenu);
  EXPECT_EQ(in.x, -5);
  EXPECT_FALSE(in.stayTop);
  EXPECT_EQ(U8(in.stageFile), "問題\\j_日本語.mon");
  ASSERT_EQ(in.recent.size(), 2u);
  EXPECT_EQ(U8(in.recent[1]), "9_苦手\\jw_苦手_日本語.mon");
  EXPECT_EQ(U8(in.romaFile), "ローマ字\\kana_jis.def");
  EXPECT_EQ(in.rule, (TRule{400, 4, true}));
  EXPECT_DOUBLE_EQ(in.weakTime, 1.25);
  EXPECT_EQ(in.weakCount, 7);
  EXPECT_EQ(in.font.size, 12);
  // Cast to unsigned so both sides have the same type.
  EXPECT_EQ(in.font.style, unsigned{TFontDesc::kBold});
  EXPECT_EQ(in.width, 33u);
}

TEST(Settings, HandWrittenValues) {
  test::TempProgramFolder folder;
  struct Case {
    const char* text;  // the file, UTF-8
    void (*check)(const TSettings&);
  } cases[] = {
      {"[debug]\nEnableDebugMenu=1\nEnableDebugOutput=2\n",
       [](const TSettings& s) { EXPECT_TRUE(s.debugMenu && s.debugOutput); }},
      {"[weak]\ntime=abc\ncnt=\n",  // not numbers: the defaults stay
       [](const TSettings& s) {
         EXPECT_DOUBLE_EQ(s.weakTime, 3.0);
         EXPECT_EQ(s.weakCount, 5);
       }},
      {"[stage]\nrecent=a.mon\t\tb.mon\t\n",  // runs of tabs are one separator
       [](const TSettings& s) {
         ASSERT_EQ(s.recent.size(), 2u);
         EXPECT_EQ(s.recent[0], "a.mon");
         EXPECT_EQ(s.recent[1], "b.mon");
       }},
      {"[stage]\nfilename=\n[rule]\nrule=\n",  // empty values are the defaults
       [](const TSettings& s) {
         EXPECT_EQ(U8(s.stageFile), "問題\\e_English.mon");
         EXPECT_EQ(s.rule, (TRule{50, 100, false}));
       }},
      {"[view]\nwidth=200\n",  // clamped when applied, not when read
       [](const TSettings& s) { EXPECT_EQ(s.width, 200u); }},
  };
  for (const auto& c : cases) {
    // SJ converts the UTF-8 case text to Shift_JIS, the file's encoding.
    folder.Put("s.ini", SJ(c.text));
    CIniFile ini("s.ini");
    TSettings s = Defaults();
    ReadSettings(ini, s);
    // Set before the check so a failure names the file text.
    SCOPED_TRACE(c.text);
    c.check(s);
  }
}

TEST(Settings, AbsolutePathsInsideTheProgramFolderAreKeptRelative) {
  test::TempProgramFolder folder;
  // An absolute native path inside the temporary program folder.
  const str native = Utf8ToSjis(folder.native() + "/問題/j_日本語.mon");
  EXPECT_EQ(U8(PathFromStored(native)), "問題\\j_日本語.mon");
  EXPECT_EQ(U8(PathFromStored(SJ("問題\\j_日本語.mon"))), "問題\\j_日本語.mon");
  // A path outside the folder stays absolute but gets backslashes.
  EXPECT_EQ(PathFromStored("/elsewhere/x.mon"), "\\elsewhere\\x.mon");
  EXPECT_EQ(U8(StoredPath(SJ("問題\\a.mon"))), "問題\\a.mon");
}

TEST(Settings, InputBoxEntries) {
  struct WidthCase {
    const char* entry;
    int current, result;
  } widths[] = {
      {"30", 20, 30}, {"200", 20, 99}, {"1", 20, 4}, {"0", 20, 20},
      {"-3", 20, 20}, {"abc", 33, 33}, {"", 33, 33},
  };
  // Covers parsing, the lower and upper clamps, and the zero and negative entries that change
  // nothing.
  for (const auto& c : widths) EXPECT_EQ(WidthFromEntry(c.entry, c.current), c.result) << c.entry;

  struct CriterionCase {
    const char* entry;
    double result;
  } criteria[] = {{"1.5", 1.5}, {"abc", 3.0}, {"-2", -2.0}, {"0", 0.0}};
  for (const auto& c : criteria) EXPECT_DOUBLE_EQ(CriterionFromEntry(c.entry, 3.0), c.result) << c.entry;

  struct ThresholdCase {
    const char* entry;
    int result;
  } thresholds[] = {{"3", 3}, {"0", 5}, {"-1", 5}, {"x", 5}};
  for (const auto& c : thresholds) EXPECT_EQ(ThresholdFromEntry(c.entry, 5), c.result) << c.entry;
}

TEST(Settings, RecentListJoinsWithOneTab) {
  // Leading, trailing and repeated tabs all vanish in a round trip.
  EXPECT_EQ(JoinRecent(SplitRecent("\ta\t\t\tb\t")), "a\tb");
  EXPECT_TRUE(SplitRecent("").empty());
  EXPECT_TRUE(SplitRecent("\t\t").empty());
}

}  // namespace
}  // namespace uchiko
