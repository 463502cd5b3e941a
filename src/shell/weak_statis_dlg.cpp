/*
 * Runs the weakness-analysis dialog for one language at a time. Analyse fills four checkable lists
 * from the chosen language's statistics, and it mirrors each row's sequence in shown_. Extract
 * sends the checked sequences to ExtractTraining and pumps events from its progress callback;
 * busy_ and SetBusy block a second run, Analyse, Clear and closing until it returns. A successful
 * extraction sets extracted_, which done uses once to reopen the open problem file. Each showing
 * starts again with empty lists, the run button off and extracted_ cleared.
 */
#include "shell/weak_statis_dlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <string>

#include "flow/global.h"
#include "platform/file_system.h"
#include "shell/qt_text.h"
#include "support/encoding.h"
#include "support/message_box.h"

namespace uchiko {

namespace {

// Converts the UTF-8 literals used for every label, title and message.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Sequences line up in a fixed-pitch font at the desktop's size.
QFont ListFont() {
  QFont fixed(QString::fromLatin1(FixedFontFamily()));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setFixedPitch(true);
  // A font sized in pixels reports a point size of -1, so the pixel size is copied instead, with a
  // floor of 12 pixels.
  if (QApplication::font().pointSizeF() > 0) {
    fixed.setPointSizeF(QApplication::font().pointSizeF());
  } else {
    fixed.setPixelSize(std::max(12, QApplication::font().pixelSize()));
  }
  return fixed;
}

}  // namespace

TWeakStatisDlg::TWeakStatisDlg(const TClearContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setWindowTitle(U("苦手の分析"));
  auto* label7 =
      new QLabel(U("苦手な文字の並びを分析し、それを特訓する問題を生成できます。"), this);
  auto* label1 = new QLabel(U("言語を選んで分析ボタンを押してください。"), this);
  jpnBtn_ = new QRadioButton(U("日本語(&J)"), this);
  engBtn_ = new QRadioButton(U("&English"), this);
  jpnBtn_->setChecked(true);
  statisBtn_ = new QPushButton(U("分析(&A)"), this);
  clearBtn_ = new QPushButton(U("苦手情報を消去(&C)"), this);

  auto* language = new QHBoxLayout;
  language->addWidget(jpnBtn_);
  language->addWidget(engBtn_);
  language->addStretch();
  language->addWidget(statisBtn_);
  language->addWidget(clearBtn_);

  // Wide enough for four double-byte characters beside the check box, ten rows high.
  const QFont listFont = ListFont();
  const QFontMetrics metrics(listFont);
  // Room for the check indicator, its focus margin on both sides and 8 pixels of slack.
  const int check = style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                    2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Width is the advance of the sample string plus the check area, a vertical scroll bar and 4
  // pixels.
  const int listWidth = metrics.horizontalAdvance(U("あああああ")) + check + scroll + 4;
  const int rowHeight =
      std::max(metrics.height(), style()->pixelMetric(QStyle::PM_IndicatorHeight)) + 2;
  // Each list and its invert button get a distinct mnemonic; both arrays hold exactly kLists
  // labels.
  static const char* const kHeads[kLists] = {"&1文字", "&2文字", "&3文字", "&4文字"};
  static const char* const kInvert[kLists] = {"すべて(&X)", "すべて(&Y)", "すべて(&Z)",
                                              "すべて(&W)"};
  auto* columns = new QHBoxLayout;
  // k is the 1-based list number that Invert and List expect, and i is the array slot; the lambda
  // captures k by value, so each button flips its own list.
  for (int k = 1; k <= kLists; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    auto* head = new QLabel(U(kHeads[i]), this);
    lists_[i] = new QListWidget(this);
    lists_[i]->setFont(listFont);
    lists_[i]->setFixedWidth(listWidth);
    // Tall enough for kCandidateListLength rows plus 8 pixels of frame.
    lists_[i]->setMinimumHeight(rowHeight * static_cast<int>(kCandidateListLength) + 8);
    lists_[i]->setSelectionMode(QAbstractItemView::SingleSelection);
    head->setBuddy(lists_[i]);
    allBtns_[i] = new QPushButton(U(kInvert[i]), this);
    auto* column = new QVBoxLayout;
    column->addWidget(head);
    column->addWidget(lists_[i]);
    column->addWidget(allBtns_[i]);
    columns->addLayout(column);
    connect(allBtns_[i], &QPushButton::clicked, this, [this, k] { Invert(k); });
  }
  columns->addStretch();

  auto* label6 = new QLabel(
      U("苦手な文字をチェックしたら、抽出ボタンを押して特訓問題を生成してください。"), this);
  runBtn_ = new QPushButton(U("抽出(&R)"), this);
  // Stays off until an analysis finds at least one candidate.
  runBtn_->setEnabled(false);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  okBtn_ = new QPushButton(U("OK"), this);
  okBtn_->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(runBtn_);
  bottom->addWidget(progress_, 1);
  bottom->addWidget(okBtn_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label7);
  layout->addWidget(label1);
  layout->addLayout(language);
  layout->addLayout(columns);
  layout->addWidget(label6);
  layout->addLayout(bottom);
  // The dialog takes the layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(statisBtn_, &QPushButton::clicked, this, &TWeakStatisDlg::Analyse);
  connect(clearBtn_, &QPushButton::clicked, this, &TWeakStatisDlg::Clear);
  connect(runBtn_, &QPushButton::clicked, this, &TWeakStatisDlg::Extract);
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
}

TLanguage TWeakStatisDlg::Language() const {
  // Only two choices exist, so anything other than English counts as Japanese.
  return engBtn_->isChecked() ? TLanguage::English : TLanguage::Japanese;
}

// Clears lists_ and shown_ together, because row r of list i must always match shown_[i][r].
void TWeakStatisDlg::EmptyLists() {
  for (size_t i = 0; i < lists_.size(); ++i) {
    lists_[i]->clear();
    shown_[i].clear();
  }
}

// Any extraction from an earlier showing is forgotten here, so done reopens a file only after an
// extraction made during this showing.
void TWeakStatisDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  EmptyLists();
  extracted_ = false;
  runBtn_->setEnabled(false);
}

void TWeakStatisDlg::Analyse() {
  const CStatis& statis =
      Language() == TLanguage::English ? context_.english : context_.japanese;
  // The lists are emptied after the analysis whatever it returns, so a result with no candidates
  // leaves every list empty and the run button off.
  const TStatisLists lists = AnalyseAndReport(statis);
  EmptyLists();
  for (size_t i = 0; i < lists_.size(); ++i) {
    for (const TStatisResult& r : lists.lists[i]) {
      auto* item = new QListWidgetItem(ToQString(r.sequence), lists_[i]);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Checked);
      // The original bytes are kept beside the displayed text; CheckedSequences reads these rather
      // than converting item text back.
      shown_[i].push_back(r.sequence);
    }
  }
  runBtn_->setEnabled(lists.candidates > 0);
}

void TWeakStatisDlg::Invert(int k) {
  QListWidget* list = List(k);
  for (int row = 0; row < list->count(); ++row) {
    QListWidgetItem* item = list->item(row);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

// Output order is list 1 to list 4, top row first; every list must have as many rows as its shown_
// vector.
std::vector<str> TWeakStatisDlg::CheckedSequences() const {
  std::vector<str> out;
  for (size_t i = 0; i < lists_.size(); ++i)
    for (int row = 0; row < lists_[i]->count(); ++row)
      if (lists_[i]->item(row)->checkState() == Qt::Checked)
        out.push_back(shown_[i][static_cast<size_t>(row)]);
  return out;
}

// Leaves the run button to Extract, which turns it off before work and back on afterwards.
void TWeakStatisDlg::SetBusy(bool busy) {
  busy_ = busy;
  statisBtn_->setEnabled(!busy);
  clearBtn_->setEnabled(!busy);
  okBtn_->setEnabled(!busy);
}

void TWeakStatisDlg::Extract() {
  // Turned off first, so a click handled during processEvents cannot start a nested extraction.
  runBtn_->setEnabled(false);
  const TLanguageFiles files = LanguageFiles(Language());
  TExtraction result;
  std::string error;
  // The window repaints and answers while the lines are read; a second extraction, an
  // analysis or closing waits until this one is done.
  SetBusy(true);
  // The callback's processEvents lets paint and input events run mid-extraction; this re-entrancy
  // is why SetBusy brackets the call.
  const TExtractStatus status =
      ExtractTraining(CheckedSequences(), files, result,
                      [this](int percent) {
                        progress_->setValue(percent);
                        QCoreApplication::processEvents();
                      },
                      &error);
  SetBusy(false);
  // With no source file the run button stays off, the bar is not reset, extracted_ is not set and
  // nothing is shown.
  if (status == TExtractStatus::NoSource) return;
  // Every other outcome resets the bar and re-enables extraction of the same selection.
  progress_->setValue(0);
  runBtn_->setEnabled(true);
  if (status == TExtractStatus::WriteFailed) {
    // A write failure shows the training path and the error text and leaves extracted_ unset, so
    // closing will not reopen anything.
    ShowMessage(Format(Utf8ToSjis("%s\nに書き込めませんでした。\n%s").c_str(),
                       Utf8ToSjis(NativePath(files.training)).c_str(),
                       Utf8ToSjis(error).c_str()),
                Utf8ToSjis("エラー"), MsgIcon::Error);
    return;
  }
  ShowExtraction(result);
  extracted_ = true;
}

void TWeakStatisDlg::Clear() {
  // When ClearWeakness returns false, the lists and the run button are left as they were.
  if (!ClearWeakness(context_)) return;
  EmptyLists();
  runBtn_->setEnabled(false);
}

void TWeakStatisDlg::done(int result) {
  // Every way of closing ends here, reject included, so a close requested while an extraction
  // pumps events is ignored.
  if (busy_) return;
  // Both callbacks must be set before the open path is read or a reopen is attempted.
  if (extracted_ && context_.openPath && context_.reopen) {
    const str open = context_.openPath();
    if (ReopensAfterExtraction(open)) context_.reopen(open);
  }
  // Reopened once per extraction, whatever closes the dialog next.
  extracted_ = false;
  QDialog::done(result);
}

}  // namespace uchiko
