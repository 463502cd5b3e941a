#include "weakness/statis.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "helpers/file_size_limit.h"
#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "support/debug_output.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

// (sequence in UTF-8, lastUp, hits), in map order.
using Rows = std::vector<std::tuple<std::string, uint32_t, uint32_t>>;

Rows RowsOf(const CStatis& statis) {
  Rows rows;
  for (const auto& [sequence, s] : statis.Entries())
    rows.emplace_back(U8(sequence), s.lastUp, s.hits);
  return rows;
}


class StatisTest : public ::testing::Test {
protected:
  // A statistics object loaded from `text` (UTF-8) in the Japanese file.
  CStatis Loaded(const std::string& text) {
    folder.Put(StatisJapanesePath(), SJ(text));
    CStatis s;
    EXPECT_TRUE(s.Load(StatisJapanesePath())) << text;
    return s;
  }
  test::TempProgramFolder folder;
};

TEST_F(StatisTest, PathsAreTheFixedProgramPaths) {
  EXPECT_EQ(U8(StatisEnglishPath()), "問題\\9_苦手\\statisE.log");
  EXPECT_EQ(U8(StatisJapanesePath()), "問題\\9_苦手\\statisJ.log");
}

TEST_F(StatisTest, AddWeakCountsEverySequenceOfOneToFourCharacters) {
  struct Case {
    const char* word;
    Rows rows;  // lastUp is always 5: the count is 4
  } cases[] = {
      {"かきく", {{"か", 5, 1}, {"かき", 5, 1}, {"かきく", 5, 1}, {"き", 5, 1}, {"きく", 5, 1},
                 {"く", 5, 1}}},
      // Katakana counts as the hiragana it folds to.
      {"カキク", {{"か", 5, 1}, {"かき", 5, 1}, {"かきく", 5, 1}, {"き", 5, 1}, {"きく", 5, 1},
                 {"く", 5, 1}}},
      // The trailing space is no part of any sequence.
      {"ab ", {{"a", 5, 1}, {"ab", 5, 1}, {"b", 5, 1}}},
      // A space inside the word is.
      {"a b", {{" ", 5, 1}, {" b", 5, 1}, {"a", 5, 1}, {"a ", 5, 1}, {"a b", 5, 1}, {"b", 5, 1}}},
      // Every occurrence counts.
      {"ああ", {{"あ", 5, 2}, {"ああ", 5, 1}}},
      // Five characters: 5 + 4 + 3 + 2 sequences and nothing of five.
      {"abcde", {{"a", 5, 1}, {"ab", 5, 1}, {"abc", 5, 1}, {"abcd", 5, 1}, {"b", 5, 1},
                 {"bc", 5, 1}, {"bcd", 5, 1}, {"bcde", 5, 1}, {"c", 5, 1}, {"cd", 5, 1},
                 {"cde", 5, 1}, {"d", 5, 1}, {"de", 5, 1}, {"e", 5, 1}}},
      {"", {}},
      {" ", {}},
  };
  for (const Case& c : cases) {
    CStatis s = Loaded("\t<STATIS>\n\tUP_COUNT=4\n");
    s.AddWeak(SJ(c.word));
    EXPECT_EQ(RowsOf(s), c.rows) << c.word;
    EXPECT_TRUE(s.Changed()) << c.word;
  }
}

TEST_F(StatisTest, AddWeakAddsToKnownSequencesAndMarksThemSeenAtTheNextSave) {
  CStatis s = Loaded("\t<STATIS>\n\tUP_COUNT=9\nか\t3\t7\nかき\t9\t2\n");
  s.AddWeak(SJ("かさ"));
  EXPECT_EQ(RowsOf(s), (Rows{{"か", 10, 8}, {"かき", 9, 2}, {"かさ", 10, 1}, {"さ", 10, 1}}));
}

TEST_F(StatisTest, AddWeakWordsPutsNewSequencesAmongTheKnownOnes) {
  // Words of one call, counted together: new sequences land before, between and after the
  // loaded ones, repeats add up, and counts saturate.
  const std::string loaded = "\t<STATIS>\n\tUP_COUNT=4\nb\t2\t3\nm\t4\t1\nx\t1\t4294967294\n";
  struct Case {
    std::vector<const char*> words;
    Rows rows;
    bool changed;
  } cases[] = {
      {{"ab", "xx", "mz"},
       {{"a", 5, 1}, {"ab", 5, 1}, {"b", 5, 4}, {"m", 5, 2}, {"mz", 5, 1},
        {"x", 5, 0xFFFFFFFFu}, {"xx", 5, 1}, {"z", 5, 1}},
       true},
      {{"カキ", "きか", "b"},
       {{"b", 5, 4}, {"m", 4, 1}, {"x", 1, 0xFFFFFFFEu}, {"か", 5, 2}, {"かき", 5, 1},
        {"き", 5, 2}, {"きか", 5, 1}},
       true},
      {{}, {{"b", 2, 3}, {"m", 4, 1}, {"x", 1, 0xFFFFFFFEu}}, false},  // nothing at all
  };
  for (const Case& c : cases) {
    CStatis s = Loaded(loaded);
    std::vector<std::string> texts;
    for (const char* w : c.words) texts.push_back(SJ(w));
    const std::vector<std::string_view> words(texts.begin(), texts.end());
    s.AddWeakWords(words);
    EXPECT_EQ(RowsOf(s), c.rows) << c.words.size();
    EXPECT_EQ(s.Changed(), c.changed) << c.words.size();
  }
}

TEST_F(StatisTest, LoadReadsWhatSaveWrites) {
  CStatis s;
  s.AddWeak(SJ("ねこ"));
  s.AddWeak("th");
  ASSERT_TRUE(CreateDirectories(DirName(StatisJapanesePath())));
  ASSERT_TRUE(s.Save(StatisJapanesePath()));
  EXPECT_FALSE(s.Changed());
  EXPECT_EQ(U8(folder.Get(StatisJapanesePath())),
            "\t<STATIS>\r\n\tUP_COUNT=1\r\n"
            "h\t1\t1\r\nt\t1\t1\r\nth\t1\t1\r\n"
            "こ\t1\t1\r\nね\t1\t1\r\nねこ\t1\t1\r\n");
  CStatis back;
  back.MarkChanged();
  ASSERT_TRUE(back.Load(StatisJapanesePath()));
  EXPECT_FALSE(back.Changed());
  EXPECT_EQ(back.Entries(), s.Entries());
  EXPECT_EQ(back.UpCount(), 1u);
}

TEST_F(StatisTest, ValuesAboveTheSignedRangeSurviveTheRoundTrip) {
  // Written as negative decimals, read back through the reader's negation.
  CStatis s = Loaded("\t<STATIS>\n\tUP_COUNT=0x80000000\nあ\t0x80000001\t0xFFFFFFFE\n");
  ASSERT_TRUE(s.Save(StatisJapanesePath()));
  EXPECT_EQ(U8(folder.Get(StatisJapanesePath())),
            "\t<STATIS>\r\n\tUP_COUNT=-2147483647\r\nあ\t-2147483647\t-2\r\n");
  CStatis back;
  ASSERT_TRUE(back.Load(StatisJapanesePath()));
  EXPECT_EQ(back.UpCount(), 0x80000001u);
  EXPECT_EQ(RowsOf(back), (Rows{{"あ", 0x80000001u, 0xFFFFFFFEu}}));
}

TEST_F(StatisTest, LoadAcceptsTheFileFormLoosely) {
  struct Case {
    const char* text;
    uint32_t count;
    Rows rows;
  } cases[] = {
      {"\t<statis>\r\n\tup_count=7\r\n", 7, {}},             // header case is ignored
      {"\t<STATIS> v2\n\tUP_COUNT=7 runs\n", 7, {}},          // only the beginnings matter
      {"\t<STATIS>\n\tUP_COUNT=0x1f\n", 31, {}},
      {"\t<STATIS>\n\tUP_COUNT=017\n", 15, {}},               // a leading 0 is octal
      {"\t<STATIS>\n\tUP_COUNT= +8\n", 8, {}},
      {"\t<STATIS>\n\tUP_COUNT=\t\v9\n", 9, {}},
      {"\t<STATIS>\n\tUP_COUNT=0x\n", 0, {}},                 // the "0" alone is read
      {"\t<STATIS>\n\tUP_COUNT=4294967294\n", 0xFFFFFFFEu, {}},
      {"\t<STATIS>\n\tUP_COUNT=1\n\t\tか\t\t2\t\t\t3\t\n", 1, {{"か", 2, 3}}},  // tab runs
      {"\t<STATIS>\n\tUP_COUNT=1\nカキ\t2\t3\n", 1, {{"かき", 2, 3}}},
      {"\t<STATIS>\n\tUP_COUNT=1\nか\t0x10\t010\textra\n", 1, {{"か", 16, 8}}},
      {"\t<STATIS>\n\tUP_COUNT=1\nか\t-1\t99999999999\n", 1, {{"か", 0xFFFFFFFFu, 0xFFFFFFFFu}}},
      // Skipped lines: too few fields, lastUp or hits 0 or not a number.
      {"\t<STATIS>\n\tUP_COUNT=1\nか\t2\nき\t0\t3\nく\t3\t0\nけ\tx\t3\nこ\t3\tx\n\nさ\t1\t1\n", 1,
       {{"さ", 1, 1}}},
      // The first line of a sequence wins, also over its katakana spelling.
      {"\t<STATIS>\n\tUP_COUNT=1\nカ\t2\t3\nか\t4\t5\nか\t6\t7\n", 1, {{"か", 2, 3}}},
      {"\t<STATIS>\n\tUP_COUNT=1\nか\t0\t3\nか\t4\t5\n", 1, {{"か", 4, 5}}},  // a skipped one does not
  };
  for (const Case& c : cases) {
    CStatis s = Loaded(c.text);
    EXPECT_EQ(s.UpCount(), c.count) << c.text;
    EXPECT_EQ(RowsOf(s), c.rows) << c.text;
  }
}

TEST_F(StatisTest, MalformedFileKeepsEverythingButClearsTheChangedFlag) {
  const char* rejected[] = {
      "",
      "<STATIS>\n\tUP_COUNT=1\nか\t2\t3\n",  // the tag without its leading tab
      "\t<STATIS>\n",
      "\t<STATIS>\nUP_COUNT=1\n",
      "\t<STATIS>\n\tUP_COUNT\n",
      "\t<STATIS>\n\tUP_COUNT=\n",
      "\t<STATIS>\n\tUP_COUNT=x1\n",
      "\t<STATIS>\n\tUP_COUNT=4294967295\n",  // reads as the overflow value
      "\t<STATIS>\n\tUP_COUNT=-1\n",
      "\t<STATIS>\n\tUP_COUNT=4294967296\n",
  };
  for (const char* text : rejected) {
    CStatis s = Loaded("\t<STATIS>\n\tUP_COUNT=6\nか\t5\t4\n");
    s.AddWeak(SJ("き"));
    const CStatis::TEntries before = s.Entries();
    folder.Put(StatisJapanesePath(), SJ(text));
    EXPECT_FALSE(s.Load(StatisJapanesePath())) << text;
    EXPECT_FALSE(s.Changed()) << text;
    EXPECT_EQ(s.UpCount(), 6u) << text;
    EXPECT_EQ(s.Entries(), before) << text;
  }

  // A missing file changes nothing at all.
  CStatis s;
  s.AddWeak("a");
  EXPECT_FALSE(s.Load(StatisEnglishPath()));
  EXPECT_TRUE(s.Changed());
  EXPECT_EQ(s.Entries().size(), 1u);
}

TEST_F(StatisTest, SavePrunesSequencesThatStoppedBeingWeak) {
  // 41 after the save: lastUp below 11 goes; below 31 goes unless hits reach 3.
  CStatis s = Loaded(
      "\t<STATIS>\n\tUP_COUNT=40\n"
      "a\t10\t50\n"
      "b\t11\t3\n"
      "c\t11\t2\n"
      "d\t30\t2\n"
      "e\t30\t3\n"
      "f\t31\t1\n"
      "g\t41\t1\n");
  ASSERT_TRUE(s.Save(StatisJapanesePath()));
  EXPECT_EQ(s.UpCount(), 41u);
  EXPECT_EQ(RowsOf(s), (Rows{{"b", 11, 3}, {"e", 30, 3}, {"f", 31, 1}, {"g", 41, 1}}));

  // Young counts prune nothing.
  CStatis young = Loaded("\t<STATIS>\n\tUP_COUNT=9\na\t1\t1\n");
  ASSERT_TRUE(young.Save(StatisJapanesePath()));
  EXPECT_EQ(RowsOf(young), (Rows{{"a", 1, 1}}));
}

TEST_F(StatisTest, CountWrapsToItsLowByteAboveTheLimit) {
  struct Case {
    const char* count;
    uint32_t after;
    Rows rows;
  } cases[] = {
      {"0xFFFFFEFF", 0xFFFFFF00u, {{"a", 0xFFFFFEF0u, 9}}},  // at the limit: no wrap
      {"0xFFFFFF00", 1, {{"a", 0xF0, 9}}},
      {"0xFFFFFFFE", 0xFF, {{"a", 0xF0, 9}}},
  };
  for (const Case& c : cases) {
    CStatis s = Loaded(std::string("\t<STATIS>\n\tUP_COUNT=") + c.count + "\na\t0xFFFFFEF0\t9\n");
    ASSERT_TRUE(s.Save(StatisJapanesePath())) << c.count;
    EXPECT_EQ(s.UpCount(), c.after) << c.count;
    EXPECT_EQ(RowsOf(s), c.rows) << c.count;
  }
}

TEST_F(StatisTest, ResetEmptiesAndTheNextSaveStartsAtOne) {
  CStatis s = Loaded("\t<STATIS>\n\tUP_COUNT=12\nか\t12\t4\n");
  s.ResetStatis();
  EXPECT_TRUE(s.Changed());
  EXPECT_TRUE(s.Entries().empty());
  ASSERT_TRUE(s.Save(StatisJapanesePath()));
  EXPECT_EQ(folder.Get(StatisJapanesePath()), "\t<STATIS>\r\n\tUP_COUNT=1\r\n");
}

TEST_F(StatisTest, FailedSaveKeepsTheOldFileAndSaysSoToTheDebugger) {
  std::string padding;
  for (int i = 0; i < 40; ++i) padding += "s" + std::to_string(i) + "\t7\t9\n";
  CStatis s = Loaded("\t<STATIS>\n\tUP_COUNT=7\n" + padding);
  const std::string before = folder.Get(StatisJapanesePath());
  s.AddWeak("xyz");
  std::string noted;
  Cdprintf::Sink old = Cdprintf::SetSink([&noted](const str& t) { noted += t; });
  bool saved;
  {
    test::FailingSaves full(StatisJapanesePath(), 64);
    saved = s.Save(StatisJapanesePath());
  }
  Cdprintf::SetSink(old);
  EXPECT_FALSE(saved);
  EXPECT_EQ(folder.Get(StatisJapanesePath()), before);
  EXPECT_NE(noted.find("CStatis::Save failed"), std::string::npos) << noted;
  // Still to be saved: the next save tries again.
  EXPECT_TRUE(s.Changed());
  EXPECT_EQ(s.UpCount(), 8u);
  ASSERT_TRUE(s.Save(StatisJapanesePath()));
  CStatis back;
  ASSERT_TRUE(back.Load(StatisJapanesePath()));
  EXPECT_EQ(back.UpCount(), 9u);
  EXPECT_EQ(back.Entries(), s.Entries());

  // The folder is missing.
  test::TempProgramFolder empty;
  noted.clear();
  old = Cdprintf::SetSink([&noted](const str& t) { noted += t; });
  EXPECT_FALSE(s.Save(StatisEnglishPath()));
  Cdprintf::SetSink(old);
  EXPECT_FALSE(FileExists(StatisEnglishPath()));
  EXPECT_NE(noted.find("CStatis::Save failed"), std::string::npos) << noted;
}

}  // namespace
}  // namespace uchiko
