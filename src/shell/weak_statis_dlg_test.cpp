/*
 * Tests the weakness dialog against fixed statistics written into a temporary program folder. The
 * fixture loads both statistics files into CStatis objects and gives the dialog callbacks that
 * report the open path and record reopen requests. The tests drive the dialog through its buttons
 * and read back list rows, written files and messages captured by MessageRecorder. They cover
 * ranking and checking, inversion, extraction with progress and event handling, a missing source,
 * reopening on close, and clearing with and without confirmation.
 */
#include "shell/weak_statis_dlg.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "helpers/message_recorder.h"
#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "weakness/statis.h"

namespace uchiko {
namespace {

using test::MessageRecorder;
using test::SJ;
using test::U8;

// Rows of one to four characters, so all four lists get entries; あ is the only row missing from
// the expected lists.
const char* const kJapanese =
    "\t<STATIS>\n\tUP_COUNT=8\n"
    "か\t8\t2\n"
    "ぅ\t8\t2\n"
    "かき\t8\t3\n"
    "さし\t8\t4\n"
    "あ\t8\t1\n"
    "かきく\t8\t2\n"
    "しすせそ\t8\t2\n";
// A single two-letter row, so after switching to English only list 2 is filled.
const char* const kEnglish = "\t<STATIS>\n\tUP_COUNT=8\nth\t8\t4\n";

using Checks = std::vector<std::pair<std::string, bool>>;

class WeakStatisDlgTest : public ::testing::Test {
protected:
  // The statistics are loaded before show(), so showEvent has already run when each test starts.
  WeakStatisDlgTest() {
    folder_.Put(StatisJapanesePath(), SJ(kJapanese));
    folder_.Put(StatisEnglishPath(), SJ(kEnglish));
    EXPECT_TRUE(japanese_.Load(StatisJapanesePath()));
    EXPECT_TRUE(english_.Load(StatisEnglishPath()));
    dlg_.show();
  }

  // Every row of list k as (text, checked).
  Checks Rows(int k) const {
    Checks rows;
    QListWidget* list = dlg_.List(k);
    for (int i = 0; i < list->count(); ++i)
      rows.emplace_back(list->item(i)->text().toStdString(),
                        list->item(i)->checkState() == Qt::Checked);
    return rows;
  }
  str Training() const { return LanguageFiles(TLanguage::Japanese).training; }

  test::TempProgramFolder folder_;
  CStatis english_, japanese_;
  // Not a training path by default; tests overwrite it to choose what done sees.
  str open_ = SJ("問題\\e_English.mon");
  std::vector<str> reopened_;
  // Declared last: members are built in declaration order, so the statistics, open_ and reopened_
  // exist before the dialog refers to them.
  TWeakStatisDlg dlg_{TClearContext{english_, japanese_, [this] { return open_; },
                                    [this](const str& path) { reopened_.push_back(path); }}};
};

TEST_F(WeakStatisDlgTest, AnalyseListsTheCandidatesOfTheChosenLanguageAllChecked) {
  EXPECT_FALSE(dlg_.RunButton()->isEnabled());
  MessageRecorder messages;
  dlg_.AnalyseButton()->click();
  EXPECT_TRUE(messages.shown.empty());
  // As AnalyseStatis ranks them: by score, ties by bytes; single hits left out.
  EXPECT_EQ(Rows(1), (Checks{{"ぅ", true}, {"か", true}}));
  EXPECT_EQ(Rows(2), (Checks{{"さし", true}, {"かき", true}}));
  EXPECT_EQ(Rows(3), (Checks{{"かきく", true}}));
  EXPECT_EQ(Rows(4), (Checks{{"しすせそ", true}}));
  EXPECT_TRUE(dlg_.RunButton()->isEnabled());

  dlg_.EnglishButton()->click();
  dlg_.AnalyseButton()->click();
  // The Japanese one-character rows are gone because Analyse empties every list first.
  EXPECT_TRUE(Rows(1).empty());
  EXPECT_EQ(Rows(2), (Checks{{"th", true}}));

  // Showing again starts empty.
  dlg_.hide();
  dlg_.show();
  for (int k = 1; k <= TWeakStatisDlg::kLists; ++k) EXPECT_TRUE(Rows(k).empty()) << k;
  EXPECT_FALSE(dlg_.RunButton()->isEnabled());
}

TEST_F(WeakStatisDlgTest, NoCandidateTellsWhyAndKeepsExtractionOff) {
  struct Case {
    const char* statis;
    const char* message;
  } cases[] = {
      {"\t<STATIS>\n\tUP_COUNT=2\nか\t2\t1\n", "データが不足しています。"},
      {"\t<STATIS>\n\tUP_COUNT=5\nか\t5\t1\nth\t5\t1\n", "特に苦手な文字の並びはありませんでした。"},
  };
  for (const Case& c : cases) {
    // Candidates first, so that the lists and the button have something to lose.
    folder_.Put(StatisJapanesePath(), SJ(kJapanese));
    ASSERT_TRUE(japanese_.Load(StatisJapanesePath()));
    dlg_.AnalyseButton()->click();
    ASSERT_TRUE(dlg_.RunButton()->isEnabled());
    folder_.Put(StatisJapanesePath(), SJ(c.statis));
    ASSERT_TRUE(japanese_.Load(StatisJapanesePath()));
    MessageRecorder messages;
    // The second analysis has no candidates: one message with the program caption, the earlier
    // rows are cleared and extraction is turned off.
    dlg_.AnalyseButton()->click();
    ASSERT_EQ(messages.shown.size(), 1u) << c.message;
    EXPECT_EQ(U8(messages.shown[0].text), c.message);
    EXPECT_EQ(messages.shown[0].caption, "Uchiko");
    EXPECT_FALSE(dlg_.RunButton()->isEnabled()) << c.message;
    for (int k = 1; k <= TWeakStatisDlg::kLists; ++k) EXPECT_TRUE(Rows(k).empty()) << k;
  }
}

TEST_F(WeakStatisDlgTest, InvertFlipsEveryCheckOfItsListOnly) {
  dlg_.AnalyseButton()->click();
  // Row 1 of list 1 is か, so after inverting only か is checked.
  dlg_.List(1)->item(1)->setCheckState(Qt::Unchecked);
  dlg_.InvertButton(1)->click();
  EXPECT_EQ(Rows(1), (Checks{{"ぅ", false}, {"か", true}}));
  EXPECT_EQ(Rows(2), (Checks{{"さし", true}, {"かき", true}}));
  // Inverting twice restores list 2 and never touches list 1.
  dlg_.InvertButton(2)->click();
  EXPECT_EQ(Rows(2), (Checks{{"さし", false}, {"かき", false}}));
  dlg_.InvertButton(2)->click();
  EXPECT_EQ(Rows(2), (Checks{{"さし", true}, {"かき", true}}));
  EXPECT_EQ(Rows(1), (Checks{{"ぅ", false}, {"か", true}}));
}

TEST_F(WeakStatisDlgTest, ExtractWritesTheLinesOfTheCheckedSequencesAndStaysResponsive) {
  std::string source = "\theader\n\tかき control lines are skipped\nさしみ\nカキ\nかきごおり\nあい\n";
  for (int i = 0; i < 598; ++i) source += "x\n";  // 604 lines: progress at 256 and 512
  folder_.Put(LanguageFiles(TLanguage::Japanese).source, SJ(source));
  dlg_.AnalyseButton()->click();
  // Only かき remains checked.
  for (int k : {1, 3, 4}) dlg_.InvertButton(k)->click();
  dlg_.List(2)->item(0)->setCheckState(Qt::Unchecked);

  std::vector<int> progress;
  bool eventsRan = false;
  std::vector<bool> eventsRanAt;
  // Records each bar value and whether the zero-delay timer had already fired; it can fire only if
  // the event loop ran inside the progress callback.
  QObject::connect(dlg_.Progress(), &QProgressBar::valueChanged, [&](int value) {
    progress.push_back(value);
    eventsRanAt.push_back(eventsRan);
  });
  QTimer::singleShot(0, [&] { eventsRan = true; });
  MessageRecorder messages;
  dlg_.RunButton()->click();

  // Katakana lines are taken for hiragana sequences; sorted by bytes.
  EXPECT_EQ(folder_.Get(Training()), SJ("かきごおり\r\nカキ\r\n"));
  // 256 / 604 lines gives 42 and 512 / 604 gives 84 after truncation; the final 0 is Extract
  // resetting the bar.
  EXPECT_EQ(progress, (std::vector<int>{42, 84, 0}));
  EXPECT_EQ(eventsRanAt, (std::vector<bool>{true, true, true})) << "events handled on the way";
  EXPECT_TRUE(dlg_.RunButton()->isEnabled());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(U8(messages.shown[0].caption), "メッセージ");
  EXPECT_EQ(messages.shown[0].icon, MsgIcon::None);
  // The message reports the two lines taken.
  EXPECT_NE(U8(messages.shown[0].text).find("(2個)"), std::string::npos);

  // Nothing checked: an empty training file.
  dlg_.InvertButton(2)->click();
  dlg_.InvertButton(2)->click();
  dlg_.List(2)->item(1)->setCheckState(Qt::Unchecked);
  dlg_.RunButton()->click();
  EXPECT_EQ(folder_.Get(Training()), "");
  EXPECT_TRUE(FileExists(Training()));
}

TEST_F(WeakStatisDlgTest, WithoutTheSourceNothingIsWrittenAndExtractionStaysOff) {
  // No source file has been written, so extraction returns NoSource.
  dlg_.AnalyseButton()->click();
  MessageRecorder messages;
  dlg_.RunButton()->click();
  EXPECT_FALSE(FileExists(Training()));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(dlg_.RunButton()->isEnabled());
  // Even with a training file open, closing does not reopen, because nothing was extracted.
  open_ = Training();
  dlg_.OkButton()->click();
  EXPECT_TRUE(reopened_.empty()) << "nothing was extracted";
}

TEST_F(WeakStatisDlgTest, ClosingAfterAnExtractionReopensAnOpenTrainingFile) {
  folder_.Put(LanguageFiles(TLanguage::Japanese).source, SJ("かきごおり\n"));
  struct Case {
    const char* open;
    bool extract;
    bool reopens;
  } cases[] = {
      {"問題\\9_苦手\\jx_特訓_日本語.mon", true, true},
      {"/home/u/uchiko/問題\\9_苦手\\jx_特訓_日本語.mon", true, true},  // contained in the path
      {"問題\\9_苦手\\ex_特訓_Eng.mon", true, true},  // either training file
      {"問題\\9_苦手\\jx_特訓_日本語.mon", false, false},
      {"問題\\e_English.mon", true, false},
  };
  for (const Case& c : cases) {
    // Showing again clears extracted_, so a case without extraction does not inherit one from the
    // case before.
    dlg_.show();
    reopened_.clear();
    open_ = SJ(c.open);
    if (c.extract) {
      MessageRecorder messages;
      dlg_.AnalyseButton()->click();
      dlg_.RunButton()->click();
      ASSERT_EQ(messages.shown.size(), 1u) << c.open;
    }
    // reject calls accept, so the result is Accepted and done runs.
    dlg_.reject();  // Esc
    EXPECT_EQ(dlg_.result(), QDialog::Accepted) << c.open;
    EXPECT_EQ(reopened_, c.reopens ? std::vector<str>{open_} : std::vector<str>{}) << c.open;
  }
}

TEST_F(WeakStatisDlgTest, ClearEmptiesTheListsOnlyWhenConfirmed) {
  // No comes first, so the lists are still filled when Yes is tried; each pass analyses again.
  for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
    dlg_.AnalyseButton()->click();
    MessageRecorder messages(answer);
    dlg_.ClearButton()->click();
    const bool yes = answer == MsgAnswer::Yes;
    EXPECT_EQ(Rows(2).empty(), yes);
    EXPECT_EQ(dlg_.RunButton()->isEnabled(), !yes);
    // A confirmed clear also empties the loaded statistics and deletes their file.
    EXPECT_EQ(japanese_.Entries().empty(), yes);
    EXPECT_EQ(FileExists(StatisJapanesePath()), !yes);
  }
}

}  // namespace
}  // namespace uchiko
