/*
 * Tests the problem-file layer below the sources. It covers choosing the source class from a first
 * line, turning patterns into Shift_JIS byte escapes, the table of pattern error texts, and
 * reading problem files whose "\t@" lines include other files through filter and exclusion
 * patterns. It also covers loading progress and the CStage façade: opening, failed opens, absolute
 * names, generating, and the lifecycle of a weak list. The ProblemFiles fixture gives each test a
 * temporary program folder and a recorder of shown messages. Files are written as Shift_JIS with
 * CR LF through SjFile and compared through SJ.
 */
#include "sources/stage.h"

#include <gtest/gtest.h>

#include "helpers/message_recorder.h"
#include "platform/file_system.h"
#include "sources/stage_test_support.h"

namespace uchiko {
namespace {

using test::SJ;
using test::SjFile;

TEST(ChooseStageClass, FromTheFirstLine) {
  struct Case {
    const char* line;
    TStageClass kind;
  };
  // The licence line must match exactly, with two tabs and four blanks and no trailing blank. A
  // type tag needs a tab right before "<TYPE ", a closing ">" and a known name, and it matches
  // without regard to case. Text around the tag does not matter.
  const Case cases[] = {
      {"\t\t    GNU GENERAL PUBLIC LICENSE", TStageClass::Gpl},
      {"\t\t    GNU GENERAL PUBLIC LICENSE ", TStageClass::Word},  // one blank too many
      {"\t    GNU GENERAL PUBLIC LICENSE", TStageClass::Word},
      {"\t<TYPE GENERATE>", TStageClass::Gene},
      {"\t<TYPE CONST>", TStageClass::Const},
      {"\t<TYPE WEAK>", TStageClass::Weak},
      {"\t<type weak>", TStageClass::Weak},
      {"\t<TyPe CoNsT>", TStageClass::Const},
      {"before\t<TYPE CONST>after", TStageClass::Const},
      {"\t<TYPE >", TStageClass::Word},
      {"\t<TYPE LIST>", TStageClass::Word},
      {"\t<TYPE GENERATE", TStageClass::Word},   // no closing ">"
      {"<TYPE CONST>", TStageClass::Word},       // no tab
      {"\t<TYPE  CONST>", TStageClass::Word},    // the name is " CONST"
      {"", TStageClass::Word},
      {"apple", TStageClass::Word},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseStageClass(c.line), c.kind) << c.line;
}

TEST(EscapePattern, DoubleByteCharactersBecomeByteEscapes) {
  struct Case {
    const char* pattern;  // UTF-8
    const char* escaped;
  };
  // Double-byte characters become "\x" byte pairs after folding: katakana turn into hiragana (ア
  // gives あ, bytes 82 A0) and う゛ turns into ヴ. A single-byte half-width character is left as it
  // is.
  const Case cases[] = {
      {"^a.*b$", "^a.*b$"},
      {"^あ", "^\\x82\\xA0"},
      {"ア", "\\x82\\xA0"},            // katakana folded first
      {"う゛", "\\x83\\x94"},          // then う゛ as ヴ
      {"ヴ", "\\x83\\x94"},
      {"キか[a-z]", "\\x82\\xAB\\x82\\xA9[a-z]"},
      {"ｱ", "\xB1"},                   // half-width: one byte, kept
  };
  for (const Case& c : cases) EXPECT_EQ(EscapePattern(SJ(c.pattern)), c.escaped) << c.pattern;
  // A lead byte without its second byte stays a byte.
  EXPECT_EQ(EscapePattern("a\x82"), "a\x82");
}

TEST(PatternErrorText, TheTableOfCodes) {
  EXPECT_STREQ(PatternErrorText(1), "internal error ?");
  EXPECT_STREQ(PatternErrorText(6), "unbalanced []");
  EXPECT_STREQ(PatternErrorText(11), "unbalanced ()");
  EXPECT_STREQ(PatternErrorText(17), "match failed");
  EXPECT_STREQ(PatternErrorText(0), "???");
  EXPECT_STREQ(PatternErrorText(18), "???");
}

class ProblemFiles : public ::testing::Test {
protected:
  test::TempProgramFolder folder;
  test::MessageRecorder messages;
};

TEST_F(ProblemFiles, IncludeWithoutPatternsStandsInPlaceOfTheLine) {
  folder.Put(SJ("問題\\sub\\main.mon"), SjFile({"first", "\t@inc.txt", "last"}));
  folder.Put(SJ("問題\\sub\\inc.txt"), SjFile({"x", "", "y"}));
  folder.Put(SJ("問題\\inc.txt"), SjFile({"wrong folder"}));
  // The include is looked up beside the including file, not in the program folder. Its lines,
  // empty ones included, take the place of the "\t@" line.
  EXPECT_EQ(ReadProblemLines(SJ("問題\\sub\\main.mon"), 0), (strs{"first", "x", "", "y", "last"}));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ProblemFiles, FilterAndExclusionMatchFoldedLines) {
  folder.Put("inc.txt", SjFile({"あさ", "アサ", "いぬ", "あんパン", "あかん", "アカン", "かあ",
                                "Apple", "apple"}));
  struct Case {
    const char* include;  // UTF-8, after "\t@"
    std::vector<const char*> kept;
  };
  // After "\t@" come the file, a filter pattern and an exclusion pattern, separated by tabs; extra
  // tabs anywhere are ignored. A line is kept when its folded text matches the filter and not the
  // exclusion. In the second case ^あ keeps five lines and ん$ then drops あんパン, あかん and アカン.
  const Case cases[] = {
      {"inc.txt\t^あ", {"あさ", "アサ", "あんパン", "あかん", "アカン"}},
      {"inc.txt\t^あ\tん$", {"あさ", "アサ"}},
      {"\t\tinc.txt\t\t^あ\t\t\t", {"あさ", "アサ", "あんパン", "あかん", "アカン"}},  // no exclusion
      {"inc.txt\tぱん", {"あんパン"}},  // the pattern is folded as well
      {"inc.txt\t^a", {"apple"}},      // no flags: case matters
      {"inc.txt\t.\t^あ|^[A-Z]", {"いぬ", "かあ", "apple"}},
  };
  for (const Case& c : cases) {
    folder.Put("main.mon", "\t@" + SJ(c.include) + "\r\nend\r\n");
    strs expected;
    for (const char* k : c.kept) expected.Add(SJ(k));
    expected.Add("end");
    EXPECT_EQ(ReadProblemLines("main.mon", 0), expected) << c.include;
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ProblemFiles, ABadPatternStopsTheReadingWithItsMessage) {
  folder.Put("inc.txt", SjFile({"a"}));
  folder.Put("main.mon", SjFile({"before", "\t@inc.txt\tあ(", "after"}));
  EXPECT_EQ(ReadProblemLines("main.mon", 0), (strs{"before"}));
  ASSERT_EQ(messages.shown.size(), 1u);
  // The message gives the escaped pattern, its bytes in hexadecimal and the error text. Reading
  // stops at the bad include, so only the lines before it are returned.
  EXPECT_EQ(messages.shown[0].text, "\\x82\\xA0(\n82 A0 28 \nunbalanced ()");
  EXPECT_EQ(messages.shown[0].caption, SJ("メッセージ"));
  EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);

  messages.shown.clear();
  folder.Put("main.mon", SjFile({"before", "\t@inc.txt\ta\t[z-a]", "after"}));
  EXPECT_EQ(ReadProblemLines("main.mon", 0), (strs{"before"}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "[z-a]\n5B 7A 2D 61 5D \nbad range inside []");
}

TEST_F(ProblemFiles, IncludesThatContributeNothing) {
  folder.Put("main.mon", SjFile({"a", "\t@", "\t@\t\t", "\t@missing.txt\t(", "b"}));
  // Empty includes add nothing, and a missing file is recorded in LoadNotes instead of a message.
  // Its pattern, which is bad, is never compiled.
  EXPECT_EQ(ReadProblemLines("main.mon", 0), (strs{"a", "b"}));
  EXPECT_TRUE(messages.shown.empty());  // an unread file's patterns are never compiled
  EXPECT_EQ(LoadNotes(), (strs{"include not found: missing.txt"}));
}

TEST_F(ProblemFiles, IncludesDoNotNest) {
  folder.Put("main.mon", SjFile({"\t@one.txt"}));
  folder.Put("one.txt", SjFile({"\t@two.txt", "one"}));
  folder.Put("two.txt", SjFile({"two"}));
  // The included file's own "\t@" line comes through as plain text.
  EXPECT_EQ(ReadProblemLines("main.mon", 0), (strs{"\t@two.txt", "one"}));
}

TEST_F(ProblemFiles, ProgressCoversReadingAndFiltering) {
  str big;
  for (int i = 0; i < 600; ++i) big += Format("w%d\r\n", i);
  folder.Put("inc.txt", big);
  folder.Put("main.mon", SjFile({"\t@inc.txt\tw"}));
  std::vector<int> seen;
  // The previous display is put back right after the open, so the recording callback does not
  // outlive this test.
  LoadingDisplay previous = SetLoadingDisplay([&](int p) { seen.push_back(p); });
  CStage stage;
  ASSERT_TRUE(stage.Open("main.mon", ShowProgress));
  SetLoadingDisplay(previous);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  // Filtering reports 30 + 50 * i / n at lines 0, 256 and 512.
  for (int p : {30, 51, 72}) EXPECT_NE(std::find(seen.begin(), seen.end(), p), seen.end()) << p;
  for (int p : seen) EXPECT_TRUE(p >= 0 && p <= 100) << p;
}

// ---------------------------------------------------------------- the façade

TEST_F(ProblemFiles, OpenChoosesTheClassFromTheFirstLine) {
  struct Case {
    const char* name;
    str content;
    TStageClass kind;
    bool empty;
  };
  // A blank file and a file with only a title open but are empty. A const header with no lines is
  // an empty Const source. An upper-case ".MOX" is read as a text word list, while the text.mox
  // case in the sample tests fails as a library. Only Word and Weak sources support weak lists.
  const Case cases[] = {
      {"w.mon", SjFile({"apple", "pear"}), TStageClass::Word, false},
      {"weak.mon", SjFile({"\t<type weak>", "apple\t80000001"}), TStageClass::Weak, false},
      {"c.mon", SjFile({"\t<TYPE CONST>", "line"}), TStageClass::Const, false},
      {"g.txt", SjFile({"\t\t    GNU GENERAL PUBLIC LICENSE", "text"}), TStageClass::Gpl, false},
      {"g2.txt", SjFile({"\t\t    GNU GENERAL PUBLIC LICENSE ", "text"}), TStageClass::Word,
       false},
      {"caps.MOX", SjFile({"not a library"}), TStageClass::Word, false},
      {"blank.mon", "\r\n\r\n\r\n", TStageClass::Word, true},
      {"title.mon", SjFile({"\t*only a title"}), TStageClass::Word, true},
      {"cempty.mon", SjFile({"\t<TYPE CONST>"}), TStageClass::Const, true},
  };
  for (const Case& c : cases) {
    folder.Put(c.name, c.content);
    CStage stage;
    ASSERT_TRUE(stage.Open(c.name, 0)) << c.name;
    EXPECT_EQ(stage.SourceClass(), c.kind) << c.name;
    EXPECT_EQ(stage.IsEmpty(), c.empty) << c.name;
    EXPECT_EQ(stage.SupportsWeak(), c.kind == TStageClass::Word || c.kind == TStageClass::Weak);
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ProblemFiles, TheClassComesFromAnIncludedFirstLine) {
  folder.Put("main.mon", SjFile({"\t@weak.txt", "extra"}));
  folder.Put("weak.txt", SjFile({"\t<TYPE WEAK>", "ab\t80000002"}));
  CStage stage;
  ASSERT_TRUE(stage.Open("main.mon", 0));
  EXPECT_EQ(stage.SourceClass(), TStageClass::Weak);
  // The weak class comes from the included header, and the two words are "ab" and the main file's
  // "extra".
  EXPECT_EQ(stage.Source().Count(), 2);
}

TEST_F(ProblemFiles, FailedOpensKeepTheSourceAndName) {
  folder.Put("good.mon", SjFile({"kept"}));
  folder.Put("empty.mon", "");
  folder.Put("bad.mon", SjFile({"\t@inc.txt\t(", "word"}));
  folder.Put("inc.txt", SjFile({"x"}));
  CStage stage;
  ASSERT_TRUE(stage.Open("good.mon", 0));
  const str name = stage.FileName();
  // A missing file, an empty file, a pattern error and an empty path all fail, and each leaves the
  // earlier source and name in place.
  for (const char* path : {"missing.mon", "empty.mon", "bad.mon", ""}) {
    EXPECT_FALSE(stage.Open(path, 0)) << path;
    EXPECT_EQ(stage.FileName(), name) << path;
    EXPECT_EQ(stage.Source().WordText(0), "kept") << path;
  }
  // Only the pattern error was shown; the file it cut short has no lines.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "(\n28 \nunbalanced ()");
}

TEST_F(ProblemFiles, AFailedOpenStillEndsTheLoadingDisplay) {
  folder.Put("empty.mon", "");
  int last = -1;
  LoadingDisplay previous = SetLoadingDisplay([&](int p) { last = p; });
  CStage stage;
  // Even a failed open reports 100, so a progress display is never left half full.
  EXPECT_FALSE(stage.Open("empty.mon", ShowProgress | ShowInfo));
  SetLoadingDisplay(previous);
  EXPECT_EQ(last, 100);
}

TEST_F(ProblemFiles, FileNameIsAbsolute) {
  folder.Put(SJ("問題\\e.mon"), SjFile({"word"}));
  CStage stage;
  EXPECT_EQ(stage.FileName(), "");
  // Before any open the name is empty. The "." component in the opened name does not keep the
  // stored name from resolving to the same file.
  ASSERT_TRUE(stage.Open(SJ("問題\\.\\e.mon"), 0));
  const str expected = ProgramPath(NativePath(SJ("問題\\e.mon")));
  EXPECT_TRUE(IsAbsolutePath(stage.FileName())) << test::U8(stage.FileName());
  EXPECT_EQ(NativePath(stage.FileName()), NativePath(SJ("問題\\e.mon")));
  EXPECT_EQ(ProgramPath(NativePath(stage.FileName())), expected);
  // Opening by the absolute name finds the same file.
  CStage again;
  ASSERT_TRUE(again.Open(stage.FileName(), 0));
  EXPECT_EQ(again.FileName(), stage.FileName());
}

TEST_F(ProblemFiles, WeakListLifecycleThroughTheFacade) {
  SetOvercomeThreshold(5);
  CStage lists;
  // The bookkeeping names a list that does not exist yet and saves it.
  EXPECT_FALSE(lists.Open("weak\\ew.mon", 0));
  lists.SetFileName("weak\\ew.mon");
  EXPECT_FALSE(lists.IsModified());
  lists.UpdateWeak("word", -1);
  lists.UpdateWeak("alpha", -1);
  EXPECT_TRUE(lists.IsModified());
  // A failed save still clears the modified flag.
  EXPECT_FALSE(lists.SaveWeak(""));  // the folder is missing
  EXPECT_FALSE(lists.IsModified());
  ASSERT_TRUE(CreateDirectories("weak"));
  ASSERT_TRUE(lists.SaveWeak(""));
  // Words are saved in order, each with 0x80000000 plus its clear count (here zero).
  EXPECT_EQ(folder.Get("weak\\ew.mon"), "\t<TYPE WEAK>\r\nalpha\t80000000\r\nword\t80000000\r\n");

  // Practising the list: it opens as the weak-word source and keeps its counts.
  CStage practice;
  // This update comes before the open, and the open drops it, which is why IsModified is false
  // afterwards.
  practice.UpdateWeak("x", 0);
  ASSERT_TRUE(practice.Open("weak\\ew.mon", ShowInfo));
  EXPECT_FALSE(practice.IsModified());
  EXPECT_EQ(practice.SourceClass(), TStageClass::Weak);
  // Five successes reach the threshold of 5, so "word" is taken out and the saved list keeps only
  // "alpha".
  for (int i = 0; i < 5; ++i) practice.UpdateWeak("word", 1);
  EXPECT_EQ(practice.TakeOvercome(), (strs{"word"}));
  ASSERT_TRUE(practice.SaveWeak(""));
  EXPECT_EQ(folder.Get("weak\\ew.mon"), "\t<TYPE WEAK>\r\nalpha\t80000000\r\n");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ProblemFiles, LoadingNeverWritesTheFiles) {
  // The words are out of order, so loading sorts them in memory; the file must still read as
  // before.
  const str content = SjFile({"\t<TYPE WEAK>", "b\t80000001", "a\t80000002"});  // unsorted
  folder.Put("w.mon", content);
  CStage stage;
  ASSERT_TRUE(stage.Open("w.mon", ShowInfo | ShowProgress));
  strs out;
  stage.Generate(out, 10);
  EXPECT_EQ(folder.Get("w.mon"), content);
}

TEST_F(ProblemFiles, GenerateSeedsTheGeneratorOnce) {
  folder.Put("w.mon", SjFile({"ab", "cd", "ef"}));
  CStage stage;
  ASSERT_TRUE(stage.Open("w.mon", 0));
  // Both generates ask for length 0, which draws nothing. Any change to the generator therefore
  // comes from the first-draw seeding alone, and that seeding happens once.
  ResetFirstDrawSeedingForTests();
  GlobalRandom().Seed(1);
  const CMtRand beforeFirst = GlobalRandom();
  strs out;
  ASSERT_TRUE(stage.Generate(out, 0));
  EXPECT_FALSE(GlobalRandom() == beforeFirst);  // seeded from the running checksum
  const CMtRand afterFirst = GlobalRandom();
  ASSERT_TRUE(stage.Generate(out, 0));
  EXPECT_TRUE(GlobalRandom() == afterFirst);
}

TEST_F(ProblemFiles, ShowInfoAfterOpen) {
  // "\t*" gives the title and each "\t-" line adds to the description with a newline. ShowInfo
  // shows the description with the title as the caption.
  folder.Put("w.mon", SjFile({"\t*題", "\t-説明", "word"}));
  CStage stage;
  ASSERT_TRUE(stage.Open("w.mon", ShowInfo | ShowProgress));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, SJ("説明\n"));
  EXPECT_EQ(messages.shown[0].caption, SJ("題"));
}

}  // namespace
}  // namespace uchiko
