/*
 * Tests the ranking, history and record commands against a record store that the fixture fills
 * through StoreResult while a fixed local clock is set. Every stored result counts 400 characters.
 * One is stored on an earlier day and three on the next day; the last of those is under the
 * Backspace rule. Because the content is fixed, each command's output can be compared byte for
 * byte.
 */
#include <gtest/gtest.h>

#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "records/record_store.h"
#include "support/ini_file.h"
#include "tool/tool.h"
#include "tool/tool_test_util.h"

namespace uchiko::tool {
namespace {

using test::SJ;

// A program folder with a record store written on 2005/03/06 and 2005/03/07.
class RecordCommandsTest : public ::testing::Test {
protected:
  RecordCommandsTest() {
    SetClock(2005, 3, 6);
    Store(61000, 2);
    SetClock(2005, 3, 7);
    Store(60000, 3);
    Store(75500, 0);
    Store(58000, 1, &withBs_);
  }
  // Clears the fixed clock that SetClock installed, so it does not carry over past this fixture.
  ~RecordCommandsTest() override { SetLocalClock(nullptr); }

  void SetClock(int year, int month, int day) {
    TLocalTime t{static_cast<uint16_t>(year), static_cast<uint8_t>(month),
                 static_cast<uint8_t>(day), 12, 34, 56};
    SetLocalClock([t] { return t; });
  }
  void Store(double timeMs, int32_t misses, const TRule* rule = nullptr) {
    CRecord r;
    r.count = 400;
    StoreResult(r, timeMs, misses, source_, rule ? *rule : rule_);
  }
  int Tool(std::vector<std::string> args) {
    test::ToolResult r = test::RunTool(args, folder_.native());
    out_ = std::move(r.out);
    err_ = std::move(r.err);
    return r.rc;
  }

  test::TempProgramFolder folder_;
  str source_ = SJ("問題\\e_English.mon");
  TRule rule_{400, 100, false};
  TRule withBs_{400, 100, true};
  std::string out_, err_;
};

TEST_F(RecordCommandsTest, RankingPrintsTheDialogLines) {
  EXPECT_EQ(Tool({"ranking", "問題/e_English.mon", "400,100,0"}), kExitOk) << err_;
  // The order goes by time and not by misses. Speed is characters per minute: 400 × 60 / 61 s =
  // 393.44, and 400 × 60 / 75.5 s = 317.88.
  EXPECT_EQ(out_,
            "順位      秒    分速 ミス 日付       時刻\n"
            "  1    60.00  400.00    3 2005/03/07 12:34:56 \n"
            "  2    61.00  393.44    2 2005/03/06 12:34:56 \n"
            "  3    75.50  317.88    0 2005/03/07 12:34:56 \n");
  EXPECT_TRUE(err_.empty());

  EXPECT_EQ(Tool({"ranking", "問題\\e_English.mon", "400,100,1"}), kExitOk);
  // Only the result stored under withBs_ appears under rule "400,100,1"; 400 × 60 / 58 = 413.79.
  EXPECT_NE(out_.find("  1    58.00  413.79    1"), std::string::npos);
  EXPECT_EQ(Tool({"ranking", "問題/j_日本語.mon", "400,100,0"}), kExitOk);
  // A problem file with no stored results prints the header alone.
  EXPECT_EQ(out_, "順位      秒    分速 ミス 日付       時刻\n");
}

TEST_F(RecordCommandsTest, BrokenValuesAreLeftOutWithANote) {
  {
    CIniFile ini(RecordStorePath());
    // Overwrites the first ranking slot with a value that fails its check. That drops the
    // 60-second record, moves the rest up one place and puts a note on the error output.
    ASSERT_TRUE(ini.WriteString(RecordSection(source_), RankingKeyBase(rule_) + "00", "0000000000"));
    ASSERT_TRUE(ini.UpdateFile());
  }
  EXPECT_EQ(Tool({"ranking", "問題/e_English.mon", "400,100,0"}), kExitOk);
  EXPECT_EQ(out_,
            "順位      秒    分速 ミス 日付       時刻\n"
            "  1    61.00  393.44    2 2005/03/06 12:34:56 \n"
            "  2    75.50  317.88    0 2005/03/07 12:34:56 \n");
  EXPECT_NE(err_.find("failed their check"), std::string::npos);
}

TEST_F(RecordCommandsTest, HistoryPrintsTheDailyBests) {
  EXPECT_EQ(Tool({"history", "問題/e_English.mon", "400,100,0"}), kExitOk) << err_;
  // One line per day, each the best result of that day: the later day's best is 60.00 s, not
  // 75.50.
  EXPECT_EQ(out_,
            "61.00秒 (393.44字/分) 2ミス 2005/03/06 12:34:56 \n"
            "60.00秒 (400.00字/分) 3ミス 2005/03/07 12:34:56 \n");

  EXPECT_EQ(Tool({"history", "問題/e_English.mon", "400,100,0", "--csv"}), kExitOk) << err_;
  // Miss rate is misses over the 400 characters, to one decimal: 2/400 = 0.5 and 3/400 = 0.75,
  // which prints as 0.8.
  EXPECT_EQ(out_,
            "問題\\e_English.mon,400,100,0\n"
            "時間[秒],速度[字/分],ミス[回],ミス率[%],日付,時刻,コメント\n"
            "61.00,393.44,2,0.5,2005/03/06,12:34:56,\n"
            "60.00,400.00,3,0.8,2005/03/07,12:34:56,\n");

  // A year later the first day has dropped out of the window.
  SetClock(2006, 3, 7);
  EXPECT_EQ(Tool({"history", "問題/e_English.mon", "400,100,0"}), kExitOk);
  EXPECT_EQ(out_, "60.00秒 (400.00字/分) 3ミス 2005/03/07 12:34:56 \n");
}

TEST_F(RecordCommandsTest, RecordDecodesACopiedLine) {
  str key = RankingKeyBase(rule_) + "00";
  str value = CIniFile(RecordStorePath()).ReadString(RecordSection(source_), key, "");
  EXPECT_EQ(Tool({"record", key + "=" + value}), kExitOk) << err_;
  EXPECT_EQ(out_, "RULE len=400 err=100 bs=0\n0位\n60.00秒 (400.00字/分) 3ミス 2005/03/07 12:34:56 \n");

  // Text that is not key=value is refused with kExitUnusable, nothing on the standard output and
  // the program's own clipboard message.
  EXPECT_EQ(Tool({"record", "hello"}), kExitUnusable);
  EXPECT_TRUE(out_.empty());
  EXPECT_EQ(err_, "クリップボードに\nデータが入ってません。\n");
}

TEST_F(RecordCommandsTest, UnusableArgumentsAndStores) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // "fifty" does not read, "50,100" has too few values and "50,100,0,1" has one value past the
  // three that RuleArgument allows.
  const Case cases[] = {
      {{"ranking", "問題/e_English.mon", "fifty"}, "RULE is"},
      {{"ranking", "問題/e_English.mon", "50,100"}, "RULE is"},
      {{"history", "問題/e_English.mon", "50,100,0,1"}, "RULE is"},
      {{"ranking", "問題/e_English.mon"}, "usage:"},
      {{"history", "問題/e_English.mon", "50,100,0", "--nonsense"}, "bad option"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tool(c.args), kExitUnusable) << c.args.back();
    EXPECT_NE(err_.find(c.error), std::string::npos) << err_;
  }

  // With the store removed, both commands refuse before printing anything.
  ASSERT_TRUE(RemoveFile(RecordStorePath()));
  for (const char* command : {"ranking", "history"}) {
    EXPECT_EQ(Tool({command, "問題/e_English.mon", "400,100,0"}), kExitUnusable);
    EXPECT_NE(err_.find("no record store"), std::string::npos) << err_;
    EXPECT_TRUE(out_.empty());
  }
}

}  // namespace
}  // namespace uchiko::tool
