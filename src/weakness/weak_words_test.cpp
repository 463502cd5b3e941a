#include "weakness/weak_words.h"

#include <gtest/gtest.h>

#include <vector>

#include "helpers/message_recorder.h"
#include "platform/file_system.h"
#include "sources/stage.h"
#include "sources/stage_test_support.h"
#include "support/debug_output.h"
#include "weakness/statis.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

// Slot values for runs paced at 1000 ms per character: a word of up to ten characters is
// typed well in kFast and is weak in kSlow.
constexpr uint32_t kFast = 1;
constexpr uint32_t kSlow = 1000000;

struct TWord {
  const char* utf8;
  uint32_t slot;
};

// A run over the words, with the given time slots, ended at msPerChar for every character.
TWeakRun MakeRun(const std::vector<TWord>& words, uint32_t msPerChar = 1000) {
  TWeakRun run;
  for (const TWord& w : words) {
    run.words.Add(SJ(w.utf8), w.slot);
    run.typed += static_cast<uint32_t>(CharCount(run.words.back()));
  }
  run.wordIndex = static_cast<uint32_t>(run.words.size());
  run.startTime = 1000;
  run.endTime = run.startTime + run.typed * msPerChar;
  return run;
}

// A weak-word list file image from UTF-8 lines.
str ListFile(const std::vector<const char*>& lines) {
  str file = "\t<TYPE WEAK>\r\n";
  for (const char* l : lines) file += SJ(l) + "\r\n";
  return file;
}

TEST(WeakPaths, ProgramPaths) {
  EXPECT_EQ(U8(WeakListEnglishPath()), "問題\\9_苦手\\ew_苦手_Eng.mon");
  EXPECT_EQ(U8(WeakListJapanesePath()), "問題\\9_苦手\\jw_苦手_日本語.mon");
  EXPECT_EQ(U8(WeakFolderPath()), "問題\\9_苦手");
}

TEST(ClassifyWord, LengthAndScript) {
  struct Case {
    const char* word;  // UTF-8
    bool single;
    TWordScript script;
  };
  const Case cases[] = {
      {"apple", false, TWordScript::English},
      {"don't (a_b.c)", false, TWordScript::English},  // every allowed punctuation mark
      {"a", true, TWordScript::English},
      {"あいう", false, TWordScript::Japanese},
      {"カタカナ", false, TWordScript::Japanese},
      {"ソフト", false, TWordScript::Japanese},    // ソ's second byte is "\"
      {"アイ", false, TWordScript::Japanese},      // second bytes "A" and "C"
      {"漢字 かな", false, TWordScript::Japanese},  // the half-width space is allowed
      {"ＡＢ", false, TWordScript::Japanese},      // full-width letters are double-byte
      {"あ", true, TWordScript::Japanese},
      {"ｱｲｳ", false, TWordScript::Mixed},         // half-width katakana are one byte
      {"abc1", false, TWordScript::Mixed},
      {"e-mail", false, TWordScript::Mixed},
      {"aあ", false, TWordScript::Mixed},
      {"1", true, TWordScript::Mixed},
      {"", true, TWordScript::Japanese},          // no characters: never takes part
  };
  for (const Case& c : cases) {
    const TWordClass k = ClassifyWord(SJ(c.word));
    EXPECT_EQ(k.single, c.single) << c.word;
    EXPECT_EQ(k.script, c.script) << c.word;
  }
}

TEST(WeakNext, TimeSlotOfTheEndingWord) {
  struct Case {
    const char* word;  // UTF-8
    uint32_t start, typed, flags, now, slot;
  };
  const Case cases[] = {
      {"apple", 1000, 5, 0, 1450, 450},
      {"apple", 1000, 5, 0, 1000, 1},  // 0 ms would read as "no timing"
      {"apple", 0xFFFFFF00, 5, 0, 0x100, 0x200},
      {"あいう", 1000, 3, 0, 1300, 300},  // characters, not bytes
      {"apple", 1000, 5, 1, 1450, kSlotMiss},
      {"apple", 1000, 2, 1, 1450, kSlotMiss},  // a miss outranks unfinished
      {"apple", 1000, 4, 0, 1450, kSlotUnfinished},
      {"apple", 0, 0, 0, 1450, kSlotUnfinished},  // the run ended before its first key event
  };
  for (const Case& c : cases) {
    TWeakRun run;
    run.words.Add("first", 77);
    run.words.Add(SJ(c.word));
    run.words.Add("after");
    run.wordIndex = 1;
    run.wordStart = c.start;
    run.wordTyped = c.typed;
    run.wordFlags = c.flags;
    WeakNext(run, c.now);
    EXPECT_EQ(run.words.Value(1), c.slot) << c.word << " " << c.now;
    EXPECT_EQ(run.words.Value(0), 77u) << c.word;
    EXPECT_EQ(run.words.Value(2), 0u) << c.word;
    EXPECT_EQ(run.wordIndex, 2u) << c.word;
    EXPECT_EQ(run.wordStart, c.now) << c.word;
    EXPECT_EQ(run.wordTyped, 0u) << c.word;
    EXPECT_EQ(run.wordFlags, 0u) << c.word;
  }
}

TEST(WeakNext, WordsAreTimedFromTheFirstKeyThenFromTheWordBefore) {
  TWeakRun run;
  for (const char* w : {"ab", "cde", "fgh", "ij"}) run.words.Add(w);
  run.startTime = 100;
  run.wordStart = 500;  // the run's first key event
  run.wordTyped = 2;
  WeakNext(run, 900);
  run.wordTyped = 3;
  WeakNext(run, 1500);
  run.wordTyped = 1;
  WeakNext(run, 1600);  // the run ends inside the third word
  EXPECT_EQ(run.words.Value(0), 400u);
  EXPECT_EQ(run.words.Value(1), 600u);
  EXPECT_EQ(run.words.Value(2), kSlotUnfinished);
  EXPECT_EQ(run.words.Value(3), kSlotNoTime);  // never reached

  // Every word has ended: a further call changes nothing.
  run.wordIndex = 4;
  run.wordStart = 1600;
  run.wordTyped = 1;
  WeakNext(run, 2000);
  EXPECT_EQ(run.wordIndex, 4u);
  EXPECT_EQ(run.wordStart, 1600u);
  EXPECT_EQ(run.wordTyped, 1u);
}

TEST(GetWeakTime, MeanAndMargin) {
  struct Case {
    uint32_t start, end, typed;
    double criterion, mean, margin;
  };
  const Case cases[] = {
      {1000, 61000, 60, 3.0, 1000, 3000},
      {1000, 61000, 60, 2.5, 1000, 2500},
      {500, 500, 4, 3.0, 0.25, 0.75},             // no time at all counts 1 ms
      {0, 3000, 0, 3.0, 3000, 9000},              // nothing typed divides by 1
      {0xFFFFF000, 0x1000, 8192, 1.0, 1, 1},      // the clock wrapped
  };
  for (const Case& c : cases) {
    TWeakRun run;
    run.startTime = c.start;
    run.endTime = c.end;
    run.typed = c.typed;
    const TWeakTime t = GetWeakTime(run, c.criterion);
    EXPECT_DOUBLE_EQ(t.mean, c.mean) << c.start << ".." << c.end << " / " << c.typed;
    EXPECT_DOUBLE_EQ(t.margin, c.margin) << c.start << ".." << c.end << " / " << c.typed;
  }
}

TEST(JudgeWord, WeakOnlyBeyondTheMargin) {
  struct Case {
    const char* word;  // UTF-8
    uint32_t slot;
    int result;
  };
  // Mean 1000 ms per character, margin 3000 ms.
  const Case cases[] = {
      {"abcdef", 9000, +1},  // exactly estimate + margin is not weak
      {"abcdef", 9001, -1},
      {"あいうえおか", 9001, -1},  // six characters, twelve bytes
      {"あいうえおか", 9000, +1},
      {"abcdef", 1, +1},
      {"abcdef", kSlotMiss, -1},
      {"a", 4001, -1},  // one-character words are judged; the callers skip them
      {"abcdef", kSlotNoTime, 0},
      {"abcdef", kSlotUnfinished, 0},
      {"abcdef", kSlotUnfinished | 5, 0},
      {" ", 5000, 0},
      {"", 5000, 0},
  };
  const TWeakTime time{1000, 3000};
  for (const Case& c : cases) {
    TWeakRun run;
    run.words.Add(SJ(c.word), c.slot);
    EXPECT_EQ(JudgeWord(run, 0, time), c.result) << c.word << " " << c.slot;
  }
  // With a very slow run a miss is still weak.
  TWeakRun slow;
  slow.words.Add("abcdef", kSlotMiss);
  EXPECT_EQ(JudgeWord(slow, 0, TWeakTime{5000000, 15000000}), -1);
}

// The program folder, the two statistics and the result lines of one after-run bookkeeping.
class Bookkeeping : public ::testing::Test {
protected:
  void SetUp() override {
    previousThreshold_ = OvercomeThreshold();
    SetOvercomeThreshold(5);
  }
  void TearDown() override { SetOvercomeThreshold(previousThreshold_); }

  TWeakContext Context() { return TWeakContext{stage, english, japanese, 3.0, lines}; }
  void After(const TWeakRun& run) {
    TWeakContext context = Context();
    AfterRun(run, context);
  }
  str English() const { return folder.Get(WeakListEnglishPath()); }
  str Japanese() const { return folder.Get(WeakListJapanesePath()); }
  static bool Exists(const str& path) { return FileExists(path); }

  test::TempProgramFolder folder;
  test::MessageRecorder messages;
  CStage stage;
  CStatis english, japanese;
  strs lines;

private:
  int previousThreshold_ = 5;
};

TEST_F(Bookkeeping, EvenPaceLeavesTheListsButMarksTheStatistics) {
  // LF line ends: a rewrite would change them.
  const str oldList = SJ("\t<TYPE WEAK>\napple\t80000002\n");
  folder.Put(WeakListEnglishPath(), oldList);
  After(MakeRun({{"apple", 5000}, {"melon", 5000}, {"かきく", 3000}, {"a", 1000}}));

  EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
  EXPECT_EQ(English(), oldList);
  EXPECT_FALSE(Exists(WeakListJapanesePath()));
  // Saved with the run counter advanced and nothing counted.
  EXPECT_FALSE(english.Changed());
  EXPECT_FALSE(japanese.Changed());
  EXPECT_EQ(english.UpCount(), 1u);
  EXPECT_EQ(japanese.UpCount(), 1u);
  EXPECT_TRUE(english.Entries().empty());
  EXPECT_EQ(folder.Get(StatisEnglishPath()), english.FileText());
  EXPECT_EQ(folder.Get(StatisJapanesePath()), japanese.FileText());
}

TEST_F(Bookkeeping, StatisticsOfALanguageWithoutWordsStayUntouched) {
  // An unfinished word is not judged but still counts as a word of its language.
  After(MakeRun({{"apple", kSlotUnfinished}, {"ab1", kSlow}, {"x", kSlow}, {"あ", kSlow}}));
  EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
  EXPECT_EQ(english.UpCount(), 1u);
  EXPECT_TRUE(Exists(StatisEnglishPath()));
  EXPECT_EQ(japanese.UpCount(), 0u);
  EXPECT_FALSE(Exists(StatisJapanesePath()));
  EXPECT_FALSE(Exists(WeakListEnglishPath()));
  EXPECT_FALSE(Exists(WeakListJapanesePath()));
}

TEST_F(Bookkeeping, WeakWordsEnterTheListsAndTheStatistics) {
  folder.Put(WeakListEnglishPath(), ListFile({"berry\t80000001", "zebra\t80000002"}));
  After(MakeRun({
      {"apple", kSlotMiss},
      {"grape", kSlow},
      {"かきく", kSlotMiss},
      {"ab1", kSlotMiss},  // mixed: no list
      {"x", kSlotMiss},    // one character: no list
      {"あ", kSlow},
      {"melon", kFast},
      {"berry", kSlotMiss},
      {"zebra", kSlow},
      {"apple", kSlotMiss},  // new, so it enters with 0 and stays there
      {"berry", kSlow},      // 1 - 2 stops at 0
      {"lemon", kSlotUnfinished},
      {"peach", kSlotNoTime},
  }));

  EXPECT_EQ(lines, (strs{SJ("苦手: apple grape かきく berry zebra apple berry ")}));
  EXPECT_EQ(English(), ListFile({"apple\t80000000", "berry\t80000000", "grape\t80000000",
                                 "zebra\t80000001"}));
  EXPECT_EQ(Japanese(), ListFile({"かきく\t80000000"}));

  // Every weak occurrence counts.
  const CStatis::TEntries& e = english.Entries();
  ASSERT_TRUE(e.count("ppl")) << "apple not counted";
  EXPECT_EQ(e.at("ppl").hits, 2u);
  EXPECT_TRUE(e.count("gr"));
  EXPECT_FALSE(e.count("me")) << "melon was typed well";
  EXPECT_FALSE(e.count("1")) << "mixed words stay out";
  const CStatis::TEntries& j = japanese.Entries();
  EXPECT_TRUE(j.count(SJ("かき")));
  EXPECT_FALSE(j.count(SJ("あ"))) << "one-character words stay out";
  EXPECT_EQ(folder.Get(StatisEnglishPath()), english.FileText());
  EXPECT_EQ(folder.Get(StatisJapanesePath()), japanese.FileText());
}

TEST_F(Bookkeeping, ASourceWithoutClearCountsKeepsNothing) {
  folder.Put(SJ("問題\\const.mon"), "\t<TYPE CONST>\r\nhello world\r\n");
  ASSERT_TRUE(stage.Open(SJ("問題\\const.mon"), 0));
  After(MakeRun({{"hello", kSlotMiss}, {"world", kFast}}));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(english.Changed());
  EXPECT_FALSE(DirectoryExists(WeakFolderPath()));
}

TEST_F(Bookkeeping, AnOrdinaryListOpenedFromItsFile) {
  // A training file lies in the same folder but is no weak-word list.
  const str training = SJ("問題\\9_苦手\\ex_特訓_Eng.mon");
  folder.Put(training, "apple\r\ngrape\r\n");
  ASSERT_TRUE(stage.Open(training, 0));
  After(MakeRun({{"apple", kSlotMiss}, {"grape", kFast}}));
  EXPECT_EQ(lines, (strs{SJ("苦手: apple ")}));
  EXPECT_EQ(English(), ListFile({"apple\t80000000"}));
  EXPECT_EQ(folder.Get(training), "apple\r\ngrape\r\n");
}

TEST_F(Bookkeeping, AListThatCannotBeSavedIsReportedAndTheOtherIsSaved) {
  std::string debugger;
  Cdprintf::Sink previous = Cdprintf::SetSink([&debugger](const str& t) { debugger += t; });
  // A folder where the English list belongs: it reads as empty and cannot be replaced.
  ASSERT_TRUE(CreateDirectories(WeakListEnglishPath()));
  After(MakeRun({{"apple", kSlotMiss}, {"かきく", kSlotMiss}}));
  Cdprintf::SetSink(previous);

  EXPECT_EQ(lines, (strs{SJ("苦手: apple かきく ")}));
  EXPECT_NE(debugger.find("weak-word list not saved"), std::string::npos) << debugger;
  EXPECT_NE(debugger.find(WeakListEnglishPath()), std::string::npos) << U8(debugger);
  // With the reason.
  EXPECT_NE(debugger.find("cannot replace"), std::string::npos) << U8(debugger);
  EXPECT_TRUE(DirectoryExists(WeakListEnglishPath()));
  EXPECT_EQ(Japanese(), ListFile({"かきく\t80000000"}));
  EXPECT_TRUE(Exists(StatisEnglishPath()));
}

TEST_F(Bookkeeping, WeakPracticeReports) {
  struct Case {
    const char* name;
    std::vector<TWord> run;
    const char* line;  // UTF-8
    std::vector<const char*> list;
  };
  // The list before every run: apple 4, grape 0, kiwi 4, lemon 2, melon 1.
  const Case cases[] = {
      {"mixed",
       {{"kiwi", kFast},
        {"grape", kFast},
        {"apple", kFast},
        {"lemon", kSlotMiss},
        {"melon", kSlotUnfinished},
        {"grape", kFast}},
       // Overcome in list order and not again among the gains; one total per word, byte order.
       "克服した単語 : apple kiwi     経験値を得た単語 : grape+2     まだ苦手な単語 : lemon ",
       {"grape\t80000002", "lemon\t80000001", "melon\t80000001"}},
      {"all missed",
       {{"melon", kSlotMiss}, {"lemon", kSlow}, {"grape", kSlotMiss}},
       "まだ苦手な単語 : grape lemon melon ",
       {"apple\t80000004", "grape\t80000000", "kiwi\t80000004", "lemon\t80000001",
        "melon\t80000000"}},
      {"nothing judged",
       {{"apple", kSlotUnfinished}, {"grape", kSlotNoTime}},
       "経験値を得られませんでした。",
       {"apple\t80000004", "grape\t80000000", "kiwi\t80000004", "lemon\t80000002",
        "melon\t80000001"}},
      {"gain and loss cancel",
       {{"lemon", kFast}, {"lemon", kSlotMiss}, {"x", kSlotMiss}},  // x: one character
       "経験値を得られませんでした。",
       {"apple\t80000004", "grape\t80000000", "kiwi\t80000004", "lemon\t80000002",
        "melon\t80000001"}},
      {"gains only",
       {{"melon", kFast}, {"lemon", kFast}, {"lemon", kFast}},
       "経験値を得た単語 : lemon+2 melon+1     ",
       {"apple\t80000004", "grape\t80000000", "kiwi\t80000004", "lemon\t80000004",
        "melon\t80000002"}},
  };
  for (const Case& c : cases) {
    // LF line ends, so the saved file shows that it was rewritten even when nothing changed.
    folder.Put(WeakListEnglishPath(), SJ("\t<TYPE WEAK>\napple\t80000004\ngrape\t80000000\n"
                                         "kiwi\t80000004\nlemon\t80000002\nmelon\t80000001\n"));
    ASSERT_TRUE(stage.Open(WeakListEnglishPath(), 0)) << c.name;
    lines.Clear();
    After(MakeRun(c.run));
    EXPECT_EQ(lines, (strs{SJ(c.line)})) << c.name;
    EXPECT_EQ(English(), ListFile(c.list)) << c.name;
    // The practised list stays open with its new counts.
    EXPECT_EQ(stage.Source().Count(), static_cast<int>(c.list.size())) << c.name;
  }
  // A practice run leaves the statistics alone.
  EXPECT_FALSE(english.Changed());
  EXPECT_FALSE(Exists(StatisEnglishPath()));
  EXPECT_FALSE(Exists(WeakListJapanesePath()));
}

TEST_F(Bookkeeping, JapaneseWeakPracticeAdjustsMixedWordsToo) {
  folder.Put(WeakListJapanesePath(), ListFile({"ab1\t80000000", "かきく\t80000004"}));
  ASSERT_TRUE(stage.Open(WeakListJapanesePath(), 0));
  After(MakeRun({{"かきく", kFast}, {"ab1", kFast}}));
  EXPECT_EQ(lines, (strs{SJ("克服した単語 : かきく     経験値を得た単語 : ab1+1     ")}));
  EXPECT_EQ(Japanese(), ListFile({"ab1\t80000001"}));
  EXPECT_FALSE(japanese.Changed());
}

TEST_F(Bookkeeping, TheOvercomeThresholdComesFromTheSources) {
  SetOvercomeThreshold(2);
  folder.Put(WeakListEnglishPath(), ListFile({"apple\t80000001", "grape\t80000003"}));
  ASSERT_TRUE(stage.Open(WeakListEnglishPath(), 0));
  After(MakeRun({{"apple", kFast}}));
  // grape had already passed the lowered threshold.
  EXPECT_EQ(lines, (strs{SJ("克服した単語 : apple grape     ")}));
  EXPECT_EQ(English(), ListFile({}));
}

}  // namespace
}  // namespace uchiko
