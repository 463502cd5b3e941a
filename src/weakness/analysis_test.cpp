/*
 * Tests the weakness analysis end to end. The analysis scores character sequences from the
 * statistics files, ranks them into lists by length, and reports when nothing qualifies. It then
 * extracts matching problems from a language's source file into its training file, decides which
 * open files to reopen, and clears all weakness data after a confirmation. Each test works in a
 * temporary program folder, and dialogs are captured by MessageRecorder instead of being shown.
 */
#include "weakness/analysis.h"

#include <gtest/gtest.h>

#include "helpers/message_recorder.h"
#include "helpers/file_size_limit.h"
#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "sources/stage.h"
#include "support/debug_output.h"

namespace uchiko {
namespace {

using test::MessageRecorder;
using test::SJ;
using test::U8;


// (sequence in UTF-8, score) of one list.
using Listed = std::vector<std::pair<std::string, float>>;

// k counts characters from 1, so the list of one-character sequences is ListOf(lists, 1); k must
// lie between 1 and the number of lists, since lists[k - 1] is not range-checked.
Listed ListOf(const TStatisLists& lists, size_t k) {
  Listed out;
  for (const TStatisResult& r : lists.lists[k - 1]) out.emplace_back(U8(r.sequence), r.score);
  return out;
}

// The fixture gives every test its own temporary program folder, so files written by one test
// never reach another.
class AnalysisTest : public ::testing::Test {
protected:
  // Statistics read from a file image given in UTF-8.
  CStatis Statis(const std::string& text) {
    // The text is written as the Japanese statistics file and read back through CStatis::Load.
    // Load needs the tag and UP_COUNT lines first; each later line reads as sequence, lastUp,
    // hits, and lines with a zero count are dropped.
    folder.Put(StatisJapanesePath(), SJ(text));
    CStatis s;
    EXPECT_TRUE(s.Load(StatisJapanesePath())) << text;
    return s;
  }
  test::TempProgramFolder folder;
};

TEST_F(AnalysisTest, LanguageFilesArePerLanguage) {
  EXPECT_EQ(U8(LanguageFiles(TLanguage::Japanese).source), "問題\\j_日本語.mon");
  EXPECT_EQ(U8(LanguageFiles(TLanguage::Japanese).training), "問題\\9_苦手\\jx_特訓_日本語.mon");
  EXPECT_EQ(U8(LanguageFiles(TLanguage::English).source), "問題\\e_English.mon");
  EXPECT_EQ(U8(LanguageFiles(TLanguage::English).training), "問題\\9_苦手\\ex_特訓_Eng.mon");
}

// The score is hits times the summed weights of the characters. For example, か alone scores 6 at 2
// hits, so か weighs 3; ん scores 6 at 3 hits, so ん weighs 2.
TEST_F(AnalysisTest, ScoreIsHitsTimesTheWeightsOfTheCharacters) {
  struct Case {
    const char* sequence;
    uint32_t hits;
    float score;
  } cases[] = {
      {"かき", 3, 18},
      {"th", 4, 20},   // letters weigh as upper case
      {"TH", 4, 20},
      {"'.", 1, 14},
      {"ぅヴー", 2, 48},
      {"ん", 7, 14},
      {"a1", 5, 10},   // digits weigh nothing
      {"漢字", 9, 0},
      {"ｶｷ", 9, 0},    // half-width katakana weighs nothing
      {"カ", 9, 0},    // katakana is weighed only after the statistics folded it
      {"ゐゑ", 9, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SequenceScore(SJ(c.sequence), c.hits), c.score) << c.sequence;
}

// Every line is last seen at run 8, the current UP_COUNT, so none is stale. Scores follow from the
// per-character weights: かきく at 2 hits makes 18, so く weighs 3 like か and き; かきくけ at 2 hits makes
// 26, so け weighs 4.
TEST_F(AnalysisTest, ListsHoldRepeatedSequencesByLengthAndScore) {
  CStatis s = Statis(
      "\t<STATIS>\n\tUP_COUNT=8\n"
      "か\t8\t2\n"        // 6
      "ん\t8\t3\n"        // 6: ties go by bytes, か before ん
      "ぅ\t8\t2\n"        // 22
      "あ\t8\t1\n"        // one hit: never offered
      "漢\t8\t50\n"       // no weight: after the weighted ones
      "かき\t8\t3\n"      // 18
      "12\t8\t9\n"        // 0
      "かきく\t8\t2\n"    // 18
      "かきくけ\t8\t2\n"  // 26
      "かきくけこ\t8\t9\n");  // five characters: left out
  TStatisLists lists = AnalyseStatis(s);
  EXPECT_EQ(ListOf(lists, 1), (Listed{{"ぅ", 22}, {"か", 6}, {"ん", 6}, {"漢", 0}}));
  EXPECT_EQ(ListOf(lists, 2), (Listed{{"かき", 18}, {"12", 0}}));
  EXPECT_EQ(ListOf(lists, 3), (Listed{{"かきく", 18}}));
  EXPECT_EQ(ListOf(lists, 4), (Listed{{"かきくけ", 26}}));
  // The eight candidates are the one- to four-character sequences with at least two hits,
  // including those that score 0.
  EXPECT_EQ(lists.candidates, 8u);
  EXPECT_EQ(ListedSequences(lists),
            (std::vector<str>{SJ("ぅ"), SJ("か"), SJ("ん"), SJ("漢"), SJ("かき"), "12",
                              SJ("かきく"), SJ("かきくけ")}));
}

TEST_F(AnalysisTest, OnlyTheTenBestOfAListAreShown) {
  std::string text = "\t<STATIS>\n\tUP_COUNT=8\n";
  // "ta".."ty" with hits 2..26.
  for (int i = 0; i < 25; ++i)
    text += std::string("t") + static_cast<char>('a' + i) + "\t8\t" + std::to_string(2 + i) + "\n";
  // The letter pairs "ta" to "ty" are built by the loop at i = 0..24, so "tx" has i = 23 and 25
  // hits. Its 175 means t and x weigh 7 together.
  TStatisLists lists = AnalyseStatis(Statis(text));
  EXPECT_EQ(lists.candidates, 25u);
  // Ties (tq and tw, tk and tt) go by bytes; "ts" at 80 is the best one left out.
  EXPECT_EQ(ListOf(lists, 2), (Listed{{"tx", 175}, {"tq", 144}, {"tw", 144}, {"tv", 138},
                                      {"ty", 130}, {"tu", 110}, {"tj", 88}, {"tp", 85},
                                      {"tk", 84}, {"tt", 84}}));
  // Every sequence here has two characters, so the one-character list stays empty.
  EXPECT_TRUE(lists.lists[0].empty());
}

// The cases at 2 and 3 mark the boundary: fewer than three runs reads as too little data. The last
// case is the highest count that Save keeps before wrapping.
TEST_F(AnalysisTest, NoCandidateMessageDependsOnTheRunCount) {
  struct Case {
    uint32_t upCount;
    const char* message;
  } cases[] = {
      {0, "データが不足しています。"},
      {2, "データが不足しています。"},
      {3, "特に苦手な文字の並びはありませんでした。"},
      {0xFFFFFF00u, "特に苦手な文字の並びはありませんでした。"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(NoCandidateMessage(c.upCount)), c.message) << c.upCount;
}

TEST_F(AnalysisTest, AnalyseTellsWhenNothingIsACandidate) {
  {
    MessageRecorder messages;
    // Both sequences have only one hit, so even five runs give no candidate. The message says no
    // weak sequence was found rather than that data is short.
    TStatisLists lists = AnalyseAndReport(Statis("\t<STATIS>\n\tUP_COUNT=5\nか\t5\t1\nth\t5\t1\n"));
    EXPECT_EQ(lists.candidates, 0u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(U8(messages.shown[0].text), "特に苦手な文字の並びはありませんでした。");
    EXPECT_EQ(messages.shown[0].caption, "Uchiko");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
  }
  {
    MessageRecorder messages;
    // A default CStatis has UP_COUNT 0, which gives the too-little-data message.
    AnalyseAndReport(CStatis());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(U8(messages.shown[0].text), "データが不足しています。");
  }
  {
    MessageRecorder messages;
    // A single run is enough once a sequence has two hits: a candidate suppresses any message.
    TStatisLists lists = AnalyseAndReport(Statis("\t<STATIS>\n\tUP_COUNT=1\nか\t1\t2\n"));
    EXPECT_EQ(lists.candidates, 1u);
    EXPECT_TRUE(messages.shown.empty());
  }
}

TEST_F(AnalysisTest, ExtractionTakesMatchingLinesSorted) {
  const TLanguageFiles files = LanguageFiles(TLanguage::Japanese);
  // The source lines are stored as Shift JIS with CRLF endings. The control line, the empty line
  // and the lines matching no sequence must all be absent from the result.
  folder.Put(files.source, SJ("\t<TYPE word>\r\n"
                              "\tさくらんぼ\r\n"  // a control line, whatever it holds
                              "さくら\r\n"
                              "カキクケコ\r\n"    // katakana, taken for a hiragana sequence
                              "たぬき\r\n"
                              "あいう\r\n"
                              "かきくけこ\r\n"
                              "さくら\r\n"        // duplicates are kept
                              "\r\n"
                              "もも\r\n"));
  TExtraction result;
  std::string error;
  // A katakana sequence is folded too.
  ASSERT_EQ(ExtractTraining({SJ("キク"), SJ("さく"), SJ("ぬ")}, files, result, nullptr, &error),
            TExtractStatus::Done)
      << error;
  // The lines come out in byte order, with CRLF endings. The katakana line sorts after the
  // hiragana ones and is written as it stood in the source, not folded.
  EXPECT_EQ(U8(folder.Get(files.training)),
            "かきくけこ\r\nさくら\r\nさくら\r\nたぬき\r\nカキクケコ\r\n");
  EXPECT_EQ(result.count, 5u);
  // The result holds the absolute path of the training file, while the message shows its program
  // path in native form.
  EXPECT_EQ(result.trainingPath, AbsoluteStagePath(files.training));
  EXPECT_TRUE(IsAbsolutePath(result.trainingPath)) << U8(result.trainingPath);
  EXPECT_EQ(U8(result.message), "苦手と思われる問題を\n\n    " + NativePath(files.training) +
                                    "\n\nに抽出しました。(5個)");

  MessageRecorder messages;
  ShowExtraction(result);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, result.message);
  EXPECT_EQ(U8(messages.shown[0].caption), "メッセージ");
  EXPECT_EQ(messages.shown[0].icon, MsgIcon::None);
  EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
}

TEST_F(AnalysisTest, ExtractionWithNothingCheckedWritesAnEmptyFile) {
  const TLanguageFiles files = LanguageFiles(TLanguage::English);
  folder.Put(files.source, "apple\nbanana\n");
  folder.Put(files.training, "old problems\r\n");
  TExtraction result;
  // With no sequences nothing matches, yet the training file is still rewritten. Its old problem
  // is gone and the message reports 0.
  ASSERT_EQ(ExtractTraining({}, files, result), TExtractStatus::Done);
  EXPECT_TRUE(FileExists(files.training));
  EXPECT_EQ(folder.Get(files.training), "");
  EXPECT_EQ(result.count, 0u);
  EXPECT_NE(U8(result.message).find("(0個)"), std::string::npos) << U8(result.message);
}

TEST_F(AnalysisTest, ExtractionWithoutSourceLinesWritesNothing) {
  const TLanguageFiles files = LanguageFiles(TLanguage::English);
  // The loop covers a missing source (nullptr) and an empty one. In both cases the old training
  // file stays and progress is never reported.
  for (const char* source : {static_cast<const char*>(nullptr), ""}) {
    if (source) folder.Put(files.source, source);
    folder.Put(files.training, "old problems\r\n");
    TExtraction result;
    std::string error;
    int calls = 0;
    EXPECT_EQ(ExtractTraining({"a"}, files, result, [&](int) { ++calls; }, &error),
              TExtractStatus::NoSource)
        << (source ? "empty" : "missing");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(folder.Get(files.training), "old problems\r\n");
    EXPECT_TRUE(result.message.empty());
  }
}

TEST_F(AnalysisTest, ExtractionReportsProgressEvery256Lines) {
  const TLanguageFiles files = LanguageFiles(TLanguage::English);
  std::string text;
  for (int i = 0; i < 1024; ++i) text += "line" + std::to_string(i) + "\n";
  folder.Put(files.source, text);
  std::vector<int> percents;
  TExtraction result;
  ASSERT_EQ(ExtractTraining({"line59"}, files, result, [&](int p) { percents.push_back(p); }),
            TExtractStatus::Done);
  EXPECT_EQ(percents, (std::vector<int>{0, 25, 50, 75}));
  EXPECT_EQ(result.count, 11u);  // line59 and line590 to line599
  // Sorted by bytes, not by number.
  EXPECT_EQ(folder.Get(files.training).substr(0, 17), "line59\r\nline590\r\n");
}

TEST_F(AnalysisTest, UnwritableTrainingFileIsNoSuccess) {
  const TLanguageFiles files = LanguageFiles(TLanguage::English);
  std::string source, old;
  for (int i = 0; i < 100; ++i) source += "apple" + std::to_string(i) + "\n";
  for (int i = 0; i < 10; ++i) old += "old problem " + std::to_string(i) + "\r\n";
  folder.Put(files.source, source);
  folder.Put(files.training, old);
  TExtraction result;
  std::string error;
  TExtractStatus status;
  std::string noted;
  // Debug output is redirected to `noted` so the test can check that the error was also written
  // there. The old sink is put back at the end; only EXPECT checks come before that, so the
  // restore always runs.
  Cdprintf::Sink oldSink = Cdprintf::SetSink([&noted](const str& t) { noted += t; });
  {
    // Saves of the training file fail only while `full` lives. The scope ends before the checks so
    // the file can be read back normally.
    test::FailingSaves full(files.training, 64);
    status = ExtractTraining({"apple"}, files, result, nullptr, &error);
  }
  EXPECT_EQ(status, TExtractStatus::WriteFailed);
  EXPECT_FALSE(error.empty());
  EXPECT_NE(noted.find(error), std::string::npos) << noted;
  EXPECT_TRUE(result.message.empty());
  // A failed write must leave the earlier training file byte for byte as it was.
  EXPECT_EQ(folder.Get(files.training), old);

  // The training folder cannot be made: a file is in its way.
  test::TempProgramFolder other;
  other.Put(files.source, source);
  // A plain file sits where the training folder belongs, so the folder cannot be created.
  other.Put(DirName(files.training), "not a folder");
  EXPECT_EQ(ExtractTraining({"apple"}, files, result, nullptr, &error),
            TExtractStatus::WriteFailed);
  Cdprintf::SetSink(oldSink);
}

TEST_F(AnalysisTest, OnlyTrainingFilesAreReopenedAfterExtraction) {
  struct Case {
    const char* path;
    bool reopens;
  } cases[] = {
      {"問題\\9_苦手\\ex_特訓_Eng.mon", true},
      {"\\home\\u\\uchiko\\問題\\9_苦手\\jx_特訓_日本語.mon", true},
      {"問題\\9_苦手\\jw_苦手_日本語.mon", false},  // a weak-word list is not a training file
      {"問題\\e_English.mon", false},
      {"jx_特訓_日本語.mon", false},  // outside the training folder
      {"", false},
  };
  // Only training files reopen, whether given as a program path or an absolute one.
  for (const Case& c : cases) EXPECT_EQ(ReopensAfterExtraction(SJ(c.path)), c.reopens) << c.path;
}

// Each test starts with every weakness file present and a weak word in each language's statistics.
class ClearTest : public AnalysisTest {
protected:
  void SetUp() override {
    for (const str& file : WeaknessFiles()) folder.Put(file, "x");
    english.AddWeak("th");
    japanese.AddWeak(SJ("かき"));
  }
  TClearContext Context() {
    // `open` stands for the file the program has open. The reopen callback records the path and
    // the state of every weakness file at that moment, then makes that path the open one.
    return {english, japanese, [this] { return open; },
            [this](const str& path) {
              // What was already removed when the program reopened.
              str gone;
              // In each mark, "-" means the file still exists and "x" means it was already
              // removed.
              for (const str& file : WeaknessFiles()) gone += FileExists(file) ? "-" : "x";
              reopened.push_back(path + " " + gone);
              open = path;
            }};
  }
  CStatis english, japanese;
  str open;
  std::vector<str> reopened;
};

TEST_F(ClearTest, AnythingButYesKeepsEverything) {
  for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Cancel, MsgAnswer::Ok}) {
    MessageRecorder messages(answer);
    open = SJ("問題\\9_苦手\\jw_苦手_日本語.mon");
    EXPECT_FALSE(ClearWeakness(Context()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(U8(messages.shown[0].text),
              "苦手単語・苦手な文字の並び・特訓問題\nを消去します。\n\n本当によろしいですか?");
    EXPECT_EQ(messages.shown[0].caption, "Uchiko");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    for (const str& file : WeaknessFiles()) EXPECT_TRUE(FileExists(file)) << U8(file);
    EXPECT_TRUE(reopened.empty());
    // Adding "th" counted t, h and th, so three entries show that nothing was cleared; かき likewise
    // gives か, き and かき.
    EXPECT_EQ(english.Entries().size(), 3u);
    EXPECT_EQ(japanese.Entries().size(), 3u);
  }
}

TEST_F(ClearTest, YesRemovesTheFilesInOrderAndReopensTheDefaultOnce) {
  // WeaknessFiles()[4] is removed beforehand, so that slot reads "x" in the reopen record even
  // though the clear did not remove it.
  RemoveFile(WeaknessFiles()[4]);  // a missing file is no error
  MessageRecorder messages(MsgAnswer::Yes);
  open = AbsoluteStagePath(SJ("問題\\9_苦手\\jw_苦手_日本語.mon"));
  const str opened = open;
  EXPECT_TRUE(ClearWeakness(Context()));
  for (const str& file : WeaknessFiles()) EXPECT_FALSE(FileExists(file)) << U8(file);
  EXPECT_TRUE(DirectoryExists(DirName(WeaknessFiles()[0])));
  // Reopened right after the second file went, and never again.
  ASSERT_EQ(reopened.size(), 1u);
  // The marks show the first two files gone and the rest still present when the default problem
  // was opened.
  EXPECT_EQ(U8(reopened[0]), "問題\\e_English.mon xx--x-");
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(U8(messages.shown[1].text), "開いていた問題\n    " + U8(opened) +
                                            "\nが削除されたので、\nデフォルトの\n"
                                            "    問題\\e_English.mon\nを開きました。");
  EXPECT_EQ(messages.shown[1].caption, "Uchiko");
  EXPECT_EQ(messages.shown[1].icon, MsgIcon::Information);
  // Clearing empties both statistics and resets UP_COUNT, and marks them changed so that the empty
  // state gets saved.
  for (CStatis* s : {&english, &japanese}) {
    EXPECT_TRUE(s->Entries().empty());
    EXPECT_EQ(s->UpCount(), 0u);
    EXPECT_TRUE(s->Changed());
  }
}

TEST_F(ClearTest, OtherProblemFilesStayOpen) {
  struct Case {
    const char* open;
    size_t reopens;
  } cases[] = {
      {"問題\\e_English.mon", 0},
      {"問題\\9_苦手\\ex_特訓_Eng.mon", 1},
      // A removed file that was already missing still counts: the program had it open.
      {"問題\\9_苦手\\statisE.log", 1},
      {"", 0},
  };
  // Only the first iteration finds the weakness files present; the later ones run with them
  // already removed. That is why the statisE.log case still counts as a reopen.
  for (const Case& c : cases) {
    MessageRecorder messages(MsgAnswer::Yes);
    reopened.clear();
    open = SJ(c.open);
    EXPECT_TRUE(ClearWeakness(Context())) << c.open;
    EXPECT_EQ(reopened.size(), c.reopens) << c.open;
    EXPECT_EQ(messages.shown.size(), 1 + c.reopens) << c.open;
  }
}

}  // namespace
}  // namespace uchiko
