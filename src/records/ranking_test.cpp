/*
 * Checks what the ranking dialog lists for a store written through StoreResult, and which lines
 * its copy command joins. The fixture pins the local clock, so every stored result is stamped
 * 2005/03/07 12:34:56. Each test gets its own program folder and so starts from an empty store.
 */
#include "records/ranking.h"

#include <gtest/gtest.h>

#include "helpers/test_util.h"
#include "support/ini_file.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

class RankingDialogTest : public ::testing::Test {
protected:
  RankingDialogTest() {
    SetLocalClock([] { return TLocalTime{2005, 3, 7, 12, 34, 56}; });
  }
  // The clock is shared by the whole process, so it goes back to the system clock before the next
  // test runs.
  ~RankingDialogTest() override { SetLocalClock(nullptr); }

  void Store(double timeMs, int32_t misses, const char* comment = "") {
    CRecord r;
    r.comment = comment;
    StoreResult(r, timeMs, misses, source_, rule_);
  }
  std::vector<std::string> Items() {
    TRanking ranking;
    LoadRanking(ranking, source_, rule_);
    std::vector<std::string> items;
    for (const str& line : RankingListItems(ranking)) items.push_back(U8(line));
    return items;
  }

  test::TempProgramFolder folder_;
  str source_ = SJ("問題\\e_English.mon");
  TRule rule_{400, 100, false};
};

TEST_F(RankingDialogTest, ListsTheHeaderAndEveryStoredRank) {
  EXPECT_EQ(Items(), std::vector<std::string>{"順位      秒    分速 ミス 日付       時刻"});
  Store(60000, 3);
  Store(123456.789, 12, "slow");
  // Equal times keep the order they were stored in, so "tie" ranks below the earlier 60-second
  // result. 123456.789 ms shows as 123.46 s, and 400 × 60 / 123.457 ≈ 194.40 per minute.
  Store(60000, 0, "tie");
  EXPECT_EQ(Items(), (std::vector<std::string>{
                         "順位      秒    分速 ミス 日付       時刻",
                         "  1    60.00  400.00    3 2005/03/07 12:34:56 ",
                         "  2    60.00  400.00    0 2005/03/07 12:34:56 tie",
                         "  3   123.46  194.40   12 2005/03/07 12:34:56 slow",
                     }));
  // 48 of these fill ranks 3 to 50 and push out the 123-second result; rank 50 is 70047 ms, shown
  // as 70.05 s.
  for (int i = 0; i < 57; ++i) Store(70000 + i, 0);
  std::vector<std::string> items = Items();
  ASSERT_EQ(items.size(), 51u);
  EXPECT_EQ(items.back().substr(0, 16), " 50    70.05  34");
}

TEST_F(RankingDialogTest, BrokenValuesAreMissingAndTheRanksCloseUp) {
  Store(10000, 0, "a");
  Store(20000, 0, "b");
  Store(30000, 0, "c");
  {
    CIniFile ini(RecordStorePath());
    str key = RankingKeyBase(rule_) + "01";
    str value = ini.ReadString(RecordSection(source_), key, "");
    // Flipping the first character of slot 01, the second-fastest value "b", makes it fail its
    // check. It is then dropped, and "c" moves up to rank 2.
    value[0] = value[0] == '0' ? '1' : '0';
    ASSERT_TRUE(ini.WriteString(RecordSection(source_), key, value));
    ASSERT_TRUE(ini.UpdateFile());
  }
  std::vector<std::string> items = Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].substr(0, 4), "  1 ");
  EXPECT_EQ(items[1].back(), 'a');
  EXPECT_EQ(items[2].substr(0, 4), "  2 ");
  EXPECT_EQ(items[2].back(), 'c');
}

TEST(RankingCopyText, CopiesTheSelectedLinesInListOrder) {
  const strs items = {"head", "one", "two", "three"};
  struct Case {
    std::vector<bool> selected;
    const char* text;
  };
  // The short and the long selection show that entries past the items are ignored and missing ones
  // count as not selected.
  const Case cases[] = {
      {{}, ""},
      {{false, false, false, false}, ""},
      {{false, true, false, true}, "one\r\nthree\r\n"},
      {{true, false, true}, "head\r\ntwo\r\n"},
      {{true, true, true, true, true}, "head\r\none\r\ntwo\r\nthree\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RankingCopyText(items, c.selected), c.text);
}

}  // namespace
}  // namespace uchiko
