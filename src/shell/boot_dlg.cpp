/*
 * Builds the frameless, always-on-top start-up dialog with the boot picture, the icon and the
 * version text, and runs the start-up sequence once it is first painted. paintEvent schedules
 * FirstPaint a single time through a zero-delay timer. FirstPaint plays the start-up sound, reads
 * the "boot"/"nowait" key from the settings file and runs Calibrate. When the key is 0 it shows
 * the OK button, writes 1 and leaves the dialog open for the user; otherwise it accepts the dialog
 * by itself. MakeOrdinary later turns the same dialog into a bordered one with its OK button, and
 * the start-up sequence never runs again.
 */
#include "shell/boot_dlg.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "flow/game_timer.h"
#include "platform/sound_output.h"
#include "shell/assets.h"
#include "shell/settings.h"
#include "support/ini_file.h"

namespace uchiko {

namespace {

// Handles pending events, such as the paint just queued, before the thread is blocked for `ms`
// milliseconds.
void PumpAndSleep(int ms) {
  QCoreApplication::processEvents();
  QThread::msleep(static_cast<unsigned long>(ms));
}

// A decode failure leaves a null pixmap, so the label stays empty rather than failing.
QPixmap FromAsset(const TAsset& asset) {
  QPixmap p;
  p.loadFromData(asset.data, static_cast<uint>(asset.size));
  return p;
}

}  // namespace

QString VersionText() {
  return QStringLiteral(
             "Uchiko %1 - a typing trainer for Japanese and English text.\n"
             "Copyright (C) 2026 the Uchiko developers.\n"
             "Free software: you may use, copy, change and share it; it comes with\n"
             "no warranty of any kind. See Manual.html for how to practise.")
      .arg(QStringLiteral(UCHIKO_VERSION));
}

TBootDlg::TBootDlg(CSoundOutput* sound, QWidget* parent) : QDialog(parent), sound_(sound) {
  setWindowTitle(QStringLiteral("about Uchiko"));
  // No border and kept above other windows during start-up; MakeOrdinary replaces these flags with
  // a plain dialog.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(12);
  setFont(font);

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setFixedSize(449, 50);
  panel->setAutoFillBackground(true);
  auto* image1 = new QLabel(panel);
  image1->setPixmap(FromAsset(kBootPicture));
  image1->setGeometry(2, 1, 192, 48);
  auto* image2 = new QLabel(panel);
  image2->setPixmap(FromAsset(kAppIcon));
  image2->setGeometry(200, 9, 32, 32);
  auto* label1 = new QLabel(QStringLiteral("Uchiko"), panel);
  QFont big = font;
  big.setPixelSize(16);
  big.setBold(true);
  label1->setFont(big);
  label1->setGeometry(240, 6, 200, 20);
  auto* label2 = new QLabel(QStringLiteral("created by the Uchiko developers"), panel);
  label2->setGeometry(240, 28, 200, 16);

  auto* memo = new QPlainTextEdit(this);
  memo->setReadOnly(true);
  memo->setFixedSize(449, 73);
  memo->setPlainText(VersionText());

  // Hidden during a timed start-up; FirstPaint shows it only when "nowait" is 0, and MakeOrdinary
  // shows it for the version dialog.
  okBtn_ = new QPushButton(QStringLiteral("&OK"), this);
  okBtn_->setDefault(true);
  okBtn_->hide();
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(panel);
  layout->addWidget(memo);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(okBtn_);
  row->addStretch();
  layout->addLayout(row);
  // The dialog takes exactly the layout's size, so showing the OK button row changes its height
  // and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TBootDlg::MakeOrdinary() {
  // A repeated call returns at once, so the flags are set only the first time the version dialog
  // is opened.
  if (ordinary_) return;
  ordinary_ = true;
  // Clearing the flag stops any later paint from running the start-up sequence again.
  firstPaint_ = false;
  setWindowFlags(Qt::Dialog);
  okBtn_->show();
}

void TBootDlg::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  // The flag is cleared before the timer is armed, so later paints cannot queue a second
  // FirstPaint.
  if (firstPaint_) {
    firstPaint_ = false;
    // After this paint has reached the screen.
    QTimer::singleShot(0, this, &TBootDlg::FirstPaint);
  }
}

void TBootDlg::FirstPaint() {
  PumpAndSleep(5);
  // The embedded sound bytes are wrapped in a string for PlayAsync; this step is skipped when no
  // sound output was given.
  if (sound_) sound_->PlayAsync(std::string(reinterpret_cast<const char*>(kBootSound.data), kBootSound.size));
  PumpAndSleep(100);
  int nowait = 0;
  {
    // The block limits the settings object's life to the read and write, so it ends before the
    // calibration runs.
    CIniFile ini(SettingsFileName(), CIniFile::kWriteAtEnd);
    nowait = ini.ReadInteger("boot", "nowait", 0);
    // First run: the user must press OK, and the stored 1 makes every later start close by itself.
    if (nowait == 0) {
      okBtn_->show();
      okBtn_->setFocus();
      PumpAndSleep(5);
      ini.WriteInteger("boot", "nowait", 1);
    }
  }
  Calibrate(500);
  // On later runs the dialog closes itself after calibration, which ends exec() for the caller.
  if (nowait != 0) accept();
}

}  // namespace uchiko
