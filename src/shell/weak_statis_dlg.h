// The weakness analysis dialog: lists the weakest character sequences of one language,
// extracts the problem lines holding the checked ones into the training file, and clears all
// weakness data. The work is weakness/analysis.h's; the dialog shows it and asks.
#pragma once

#include <QDialog>

#include <array>
#include <vector>

#include "support/text.h"
#include "weakness/analysis.h"

class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace uchiko {

class TWeakStatisDlg : public QDialog {
  Q_OBJECT

public:
  static constexpr int kLists = static_cast<int>(CStatis::kMaxSequence);

  // `context`: the program's live statistics, the open problem file and how to open another
  // (CMain::OpenSource); all must outlive the dialog.
  explicit TWeakStatisDlg(const TClearContext& context, QWidget* parent = nullptr);

  // StatisBtn: fills list k with the best k-character sequences, all checked; enables the
  // extraction when there was a candidate, otherwise tells why there is none.
  void Analyse();
  // AllBtn1..4: flips every check of list k (1..4).
  void Invert(int k);
  // RunBtn: writes the training file from the checked sequences, moving the progress bar
  // and keeping the window responsive on the way, and says how many lines it took.
  void Extract();
  // ClearBtn: asks, then removes every weakness file and empties the statistics and lists.
  void Clear();

  QRadioButton* JapaneseButton() const { return jpnBtn_; }
  QRadioButton* EnglishButton() const { return engBtn_; }
  QListWidget* List(int k) const { return lists_[static_cast<size_t>(k - 1)]; }
  QPushButton* InvertButton(int k) const { return allBtns_[static_cast<size_t>(k - 1)]; }
  QPushButton* AnalyseButton() const { return statisBtn_; }
  QPushButton* ClearButton() const { return clearBtn_; }
  QPushButton* RunButton() const { return runBtn_; }
  QPushButton* OkButton() const { return okBtn_; }
  QProgressBar* Progress() const { return progress_; }

public slots:
  // Closing reopens the open problem file when it is a training file that was just written.
  void done(int result) override;
  // OK is also the cancel button: every way out closes with OK.
  void reject() override { accept(); }

protected:
  void showEvent(QShowEvent* e) override;

private:
  TLanguage Language() const;
  void EmptyLists();
  std::vector<str> CheckedSequences() const;
  void SetBusy(bool busy);

  TClearContext context_;
  QRadioButton* jpnBtn_;
  QRadioButton* engBtn_;
  QPushButton* statisBtn_;
  QPushButton* clearBtn_;
  std::array<QListWidget*, kLists> lists_{};
  std::array<QPushButton*, kLists> allBtns_{};
  QPushButton* runBtn_;
  QProgressBar* progress_;
  QPushButton* okBtn_;
  // The sequence behind each row, kept as the program's bytes.
  std::array<std::vector<str>, kLists> shown_;
  bool extracted_ = false;
  bool busy_ = false;
};

}  // namespace uchiko
