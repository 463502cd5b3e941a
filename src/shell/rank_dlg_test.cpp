/*
 * Tests the ranking dialog against records stored in a temporary program folder under a fixed
 * local clock, so every line, dates included, can be compared as exact text. Each test stores
 * results through StoreResult, calls Reload, and then reads the list items, triggers the popup
 * actions or measures the dialog width. Copies are checked through the system clipboard.
 */
#include "shell/rank_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>

#include "flow/global.h"
#include "helpers/test_util.h"
#include "records/record_store.h"

namespace uchiko {
namespace {

using test::SJ;

class RankDlgTest : public ::testing::Test {
protected:
  // Every stored record gets the same date and time, which the expected lines below spell out.
  RankDlgTest() { SetLocalClock([] { return TLocalTime{2005, 3, 7, 12, 34, 56}; }); }
  // The clock is reset so later tests read the real time again.
  ~RankDlgTest() override { SetLocalClock(nullptr); }

  void Store(double timeMs, int32_t misses, const str& comment = "") {
    CRecord r;
    r.comment = comment;
    // ASSERT in a void helper only returns from the helper; a failed store still marks the test as
    // failed.
    ASSERT_EQ(StoreResult(r, timeMs, misses, source_, rule_) & store_flags::kStoreFailed, 0u);
  }
  QStringList Lines() const {
    QStringList lines;
    for (int i = 0; i < dlg_.List()->count(); ++i) lines << dlg_.List()->item(i)->text();
    return lines;
  }
  QString CopyRows(const std::vector<int>& rows) {
    // The selection is cleared first, so each case copies only its own rows.
    dlg_.List()->clearSelection();
    for (int row : rows) dlg_.List()->item(row)->setSelected(true);
    // Whatever was there before must be replaced, also by an empty text.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    dlg_.CopyAction()->trigger();
    return QGuiApplication::clipboard()->text();
  }

  // Declared before dlg_, so the folder and the global settings exist before the dialog is built
  // and outlive it.
  test::TempProgramFolder folder_;
  CGlobal global_;
  str source_ = SJ("問題\\e_English.mon");
  TRule rule_{400, 100, false};
  TRankDlg dlg_;
};

const QString kHeader = QString::fromUtf8("順位      秒    分速 ミス 日付       時刻");
// With no comment the line still ends in the separating space.
const QString kFirst = QString::fromUtf8("  1    60.00  400.00    3 2005/03/07 12:34:56 ");
const QString kSecond = QString::fromUtf8("  2    60.00  400.00    0 2005/03/07 12:34:56 同着");
const QString kThird = QString::fromUtf8("  3   123.46  194.40   12 2005/03/07 12:34:56 slow");

TEST_F(RankDlgTest, ListsTheHeaderAndTheRanksOfTheSourceAndRule) {
  EXPECT_EQ(dlg_.windowTitle(), QString::fromUtf8("ランキング"));
  EXPECT_EQ(dlg_.List()->selectionMode(), QAbstractItemView::ExtendedSelection);
  Store(60000, 3);
  // 123456.789 ms is shown rounded to 123.46 seconds.
  Store(123456.789, 12, "slow");
  Store(60000, 0, SJ("同着"));  // a tie ranks after the earlier result
  dlg_.Reload(source_, rule_);
  EXPECT_EQ(Lines(), (QStringList{kHeader, kFirst, kSecond, kThird}));
  EXPECT_EQ(dlg_.List()->font().family(), ToQFont(global_.font, false).family());

  // Another rule has its own ranking; reloading replaces the lines.
  dlg_.Reload(source_, TRule{50, 100, false});
  // A rule with no stored results still lists the header alone.
  EXPECT_EQ(Lines(), QStringList{kHeader});
}

TEST_F(RankDlgTest, CopiesTheSelectedLinesInListOrder) {
  Store(60000, 3);
  Store(123456.789, 12, "slow");
  Store(60000, 0, SJ("同着"));
  dlg_.Reload(source_, rule_);
  // Row 0 is the header; rows 1 to 3 are the ranks.
  struct Case {
    std::vector<int> rows;
    QString text;
  } cases[] = {
      {{}, QString()},
      {{2}, kSecond + "\r\n"},
      {{3, 0}, kHeader + "\r\n" + kThird + "\r\n"},  // list order, whatever the clicks
      {{1, 2, 3}, kFirst + "\r\n" + kSecond + "\r\n" + kThird + "\r\n"},
  };
  // The expected text is streamed so a failure shows which case broke.
  for (const Case& c : cases) EXPECT_EQ(CopyRows(c.rows), c.text) << c.text.toStdString();

  dlg_.List()->clearSelection();
  // Select-all includes the header row, so the copy starts with it.
  dlg_.SelectAllAction()->trigger();
  dlg_.CopyAction()->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            kHeader + "\r\n" + kFirst + "\r\n" + kSecond + "\r\n" + kThird + "\r\n");
}

TEST_F(RankDlgTest, WidensToTheWidestRankLineButNeverBelowItsDesignWidth) {
  // Taken before any Reload: the width the dialog was built with.
  const int design = dlg_.width();
  Store(60000, 3);
  dlg_.Reload(source_, rule_);
  EXPECT_EQ(dlg_.width(), design) << "a short line fits the design width";

  // 120 wide letters make the rank line far wider than the design width.
  const std::string longComment(120, 'W');
  Store(50000, 0, longComment);
  dlg_.Reload(source_, rule_);
  const QFontMetrics metrics(dlg_.List()->font());
  // The 50-second result is faster, so the long line is rank 1 at row 1.
  EXPECT_GT(dlg_.width(), metrics.horizontalAdvance(dlg_.List()->item(1)->text()));

  // A rule with no ranks leaves only the header, which is not measured.
  dlg_.Reload(source_, TRule{50, 100, false});
  EXPECT_EQ(dlg_.width(), design) << "back to the design width, not the last width";
}

}  // namespace
}  // namespace uchiko
