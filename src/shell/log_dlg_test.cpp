/*
 * Tests TLogDlg in a temporary program folder that holds results stored on days 5, 6 and 8 of
 * March 2005. The save dialog is replaced by a lambda that records each start folder and returns
 * answer_. The tests check that export writes exactly the CSV built from freshly loaded history,
 * and that the next export starts where the last one went. They also check that each showing
 * reloads the history, that cancelling is silent, and that an unwritable path gives one error and
 * creates no file. Finally they check that switching the display mode changes the graph and
 * switching back restores it, and that resizing redraws at the new size.
 */
#include "shell/log_dlg.h"

#include <gtest/gtest.h>

#include <QAction>

#include "helpers/message_recorder.h"
#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "records/growth_log.h"
#include "records/record_store.h"

namespace uchiko {
namespace {

using test::MessageRecorder;
using test::SJ;
using test::U8;

class LogDlgTest : public ::testing::Test {
protected:
  LogDlgTest() {
    // Three different days give three history lines; with the source line and the header that
    // makes the five line ends checked in the first test.
    StoreOn(5, 60000, 3);
    StoreOn(6, 50000, 0);
    StoreOn(8, 45000, 12);
    dlg_.SetSource(source_, rule_);
    dlg_.SetAskSavePath([this](QWidget*, const std::string& startFolder) {
      startFolders_.push_back(startFolder);
      return answer_;
    });
  }
  // Removes the fixed clock that StoreOn installs, so it does not leak into later tests.
  ~LogDlgTest() override { SetLocalClock(nullptr); }

  // Stores a result on a day of March 2005; that day stays "today".
  void StoreOn(int day, double timeMs, int32_t misses) {
    // The clock stays at noon of `day` after StoreOn returns, so the dialog also treats that day
    // as today.
    SetLocalClock([day] { return TLocalTime{2005, 3, static_cast<uint8_t>(day), 12, 0, 0}; });
    CRecord r;
    ASSERT_EQ(StoreResult(r, timeMs, misses, source_, rule_) & store_flags::kStoreFailed, 0u);
  }
  static std::vector<str> Names() {
    std::vector<str> names;
    for (const DirEntry& e : ListDirectory("")) names.push_back(e.name);
    return names;
  }
  // Builds the expected CSV from a separate LoadHistory call, independent of the dialog's own
  // history list.
  std::string Expected() const {
    std::vector<CRecord> history;
    LoadHistory(history, source_, rule_);
    return CsvText(CsvLines(source_, rule_, history));
  }

  test::TempProgramFolder folder_;
  str source_ = SJ("問題\\e_English.mon");
  TRule rule_{400, 4, true};
  std::string answer_;
  std::vector<std::string> startFolders_;
  // Declared last, so folder_, source_ and rule_ exist before the dialog is built and outlive it.
  TLogDlg dlg_;
};

TEST_F(LogDlgTest, ExportWritesTheHistoryShownAsCsv) {
  dlg_.show();
  answer_ = folder_.native() + "/out.csv";
  MessageRecorder messages;
  dlg_.CsvAction()->trigger();
  EXPECT_TRUE(messages.shown.empty());
  const std::string written = folder_.Get("out.csv");
  EXPECT_EQ(written, Expected());
  // The problem file and rule, the header and one line per day.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 5);
  // Lines end with "\r\n"; the rule appears as length 400, miss limit 4 and backspace allowed
  // written as 1.
  EXPECT_EQ(U8(written.substr(0, written.find('\r'))), "問題\\e_English.mon,400,4,1");

  // The next export starts where this one went.
  answer_.clear();
  dlg_.CsvAction()->trigger();
  ASSERT_EQ(startFolders_.size(), 2u);
  EXPECT_EQ(startFolders_[1], folder_.native() + "/");
}

TEST_F(LogDlgTest, EveryShowingReloadsTheHistory) {
  dlg_.show();
  dlg_.hide();
  // A fourth day stored while hidden must appear after the next showing: 4 history entries.
  StoreOn(9, 40000, 1);
  dlg_.show();
  answer_ = folder_.native() + "/out.csv";
  dlg_.ExportCsv();
  EXPECT_EQ(folder_.Get("out.csv"), Expected());
  EXPECT_EQ(HistoryList().size(), 4u);
}

TEST_F(LogDlgTest, CancelAndUnwritablePathsWriteNothing) {
  dlg_.show();
  const std::vector<str> before = Names();
  MessageRecorder messages;
  answer_.clear();
  dlg_.ExportCsv();
  EXPECT_TRUE(messages.shown.empty()) << "cancelling is silent";

  // The subfolder does not exist, so the write fails and exactly one error message is expected.
  answer_ = folder_.native() + "/no such folder/out.csv";
  dlg_.ExportCsv();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(U8(messages.shown[0].caption), "エラー");
  EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
  EXPECT_NE(U8(messages.shown[0].text).find("out.csv"), std::string::npos);
  EXPECT_EQ(Names(), before) << "nothing new in the program folder";
}

TEST_F(LogDlgTest, SwitchingTheModeRedrawsTheGraph) {
  const int mode = DisplayMode();
  dlg_.show();
  const QImage before = dlg_.Graph();
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(before.size(), dlg_.Graph().size());
  dlg_.ChangeAction()->trigger();
  EXPECT_NE(DisplayMode(), mode);
  const QImage after = dlg_.Graph();
  EXPECT_EQ(after.size(), before.size());
  // The two display modes must produce different pictures from the same history.
  EXPECT_NE(after, before);
  dlg_.ChangeAction()->trigger();
  EXPECT_EQ(DisplayMode(), mode);
  EXPECT_EQ(dlg_.Graph(), before) << "switching back draws the first graph again";
}

TEST_F(LogDlgTest, ResizingRedrawsAtTheNewSize) {
  dlg_.show();
  const QSize first = dlg_.Graph().size();
  dlg_.resize(dlg_.width() + 100, dlg_.height() + 50);
  // The whole size increase reaches the view, because the panel's margins and the menu bar do not
  // grow.
  EXPECT_EQ(dlg_.Graph().size(), first + QSize(100, 50));
}

}  // namespace
}  // namespace uchiko
