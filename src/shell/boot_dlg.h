// The start-up screen, shown before the main loop while the clock measures its counter; the
// same dialog later serves as the version dialog.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace uchiko {

class CSoundOutput;

class TBootDlg : public QDialog {
  Q_OBJECT

public:
  // `sound` (not owned, may be null) plays the start-up sound.
  explicit TBootDlg(CSoundOutput* sound, QWidget* parent = nullptr);
  // From the second showing on: an ordinary dialog with a border and its OK button.
  void MakeOrdinary();

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  void FirstPaint();

  CSoundOutput* sound_;
  bool firstPaint_ = true;
  bool ordinary_ = false;
  QPushButton* okBtn_ = nullptr;
};

// The version and licence lines of the start-up screen.
QString VersionText();

}  // namespace uchiko
