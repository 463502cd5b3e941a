/*
 * A modal dialog that drives a CMetro live while it is open. On each showing, showEvent records
 * the metronome's running state and tempo, then applies the dialog's own checkbox and slider to
 * it. Checkbox clicks and slider moves reach the metronome at once, and the line edit mirrors the
 * slider and feeds typed tempos back when editing finishes. done either applies the widgets once
 * more (accept) or puts back the recorded state (anything else). The widgets are never reloaded
 * from the metronome, so a later showing starts from the dialog's last values.
 */
#include "shell/metro_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "flow/metro.h"

namespace uchiko {

namespace {
// Bounds of the slider; typed tempos are clamped into the same range, so slider and edit can never
// disagree.
constexpr int kMinTempo = 30;
constexpr int kMaxTempo = 480;
}  // namespace

TMetroDlg::TMetroDlg(CMetro& metro, QWidget* parent) : QDialog(parent), metro_(metro) {
  setWindowTitle(QString::fromUtf8("メトロノーム"));
  checkBox_ = new QCheckBox(QString::fromUtf8("メトロノームを鳴らす(&E)"), this);
  checkBox_->setChecked(true);
  trackBar_ = new QSlider(Qt::Horizontal, this);
  trackBar_->setRange(kMinTempo, kMaxTempo);
  trackBar_->setValue(CMetro::kDefaultTempo);
  trackBar_->setPageStep(10);
  trackBar_->setTickPosition(QSlider::TicksBelow);
  trackBar_->setTickInterval(10);
  trackBar_->setMinimumWidth(300);
  auto* label = new QLabel(QStringLiteral("&T"), this);
  label->setBuddy(trackBar_);
  edit_ = new QLineEdit(this);
  edit_->setMaximumWidth(60);
  auto* unit = new QLabel(QString::fromUtf8("打/分"), this);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(checkBox_, 0, 0, 1, 4);
  grid->addWidget(label, 1, 0);
  grid->addWidget(trackBar_, 1, 1);
  grid->addWidget(edit_, 1, 2);
  grid->addWidget(unit, 1, 3);
  grid->addWidget(buttons, 2, 0, 1, 4);
  grid->setSizeConstraint(QLayout::SetFixedSize);

  connect(checkBox_, &QCheckBox::clicked, this, &TMetroDlg::CheckBoxClick);
  connect(trackBar_, &QSlider::valueChanged, this, &TMetroDlg::TrackBarChange);
  connect(edit_, &QLineEdit::editingFinished, this, &TMetroDlg::EditExit);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TMetroDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Recorded before anything below changes the metronome, so a cancel in done can restore exactly
  // this state.
  openedRunning_ = metro_.IsRunning();
  openedTempo_ = metro_.GetTempo();
  trackBar_->setEnabled(checkBox_->isChecked());
  metro_.SetRunning(checkBox_->isChecked());
  // setText does not move the slider, and the slider value is unchanged here, so TrackBarChange
  // will not run; the tempo is therefore applied explicitly on the next line.
  edit_->setText(QString::number(trackBar_->value()));
  metro_.SetTempo(trackBar_->value());
}

void TMetroDlg::CheckBoxClick() {
  trackBar_->setEnabled(checkBox_->isChecked());
  metro_.SetRunning(checkBox_->isChecked());
}

void TMetroDlg::TrackBarChange(int position) {
  // The caret is kept where it was, cut to the new text length: caret 3 in "120" becomes caret 2
  // when the slider writes "90".
  const int caret = edit_->cursorPosition();
  edit_->setText(QString::number(position));
  edit_->setCursorPosition(std::min(caret, static_cast<int>(edit_->text().size())));
  metro_.SetTempo(position);
}

void TMetroDlg::EditExit() {
  bool ok = false;
  const int n = edit_->text().trimmed().toInt(&ok);
  // Examples: "600" gives 480, " 45 " gives 45, "abc" or "" gives CMetro::kDefaultTempo.
  const int position = ok ? std::clamp(n, kMinTempo, kMaxTempo) : CMetro::kDefaultTempo;
  // setValue with the current value emits no valueChanged, so the edit is rewritten here to show
  // the normalised number (for example "0120" back to "120").
  if (position == trackBar_->value()) {
    edit_->setText(QString::number(position));
  } else {
    // Goes through TrackBarChange via valueChanged, which updates both the edit text and the
    // metronome tempo.
    trackBar_->setValue(position);
  }
}

void TMetroDlg::done(int result) {
  if (result == QDialog::Accepted) {
    // Parses the edit once more so a value typed but not yet taken by EditExit reaches the slider
    // before the values are applied.
    EditExit();
    metro_.SetRunning(checkBox_->isChecked());
    metro_.SetTempo(trackBar_->value());
  } else {
    // Reject, Escape and closing the window all land here and undo every live change made while
    // the dialog was open.
    metro_.SetRunning(openedRunning_);
    metro_.SetTempo(openedTempo_);
  }
  QDialog::done(result);
}

}  // namespace uchiko
