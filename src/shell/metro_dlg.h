// The metronome dialog: switches the metronome on and off and sets its tempo while it plays;
// Cancel puts back what the metronome did when the dialog opened.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSlider;

namespace uchiko {

class CMetro;

class TMetroDlg : public QDialog {
  Q_OBJECT

public:
  explicit TMetroDlg(CMetro& metro, QWidget* parent = nullptr);

  QCheckBox* CheckBox() const { return checkBox_; }
  QSlider* TrackBar() const { return trackBar_; }
  QLineEdit* Edit() const { return edit_; }

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

private:
  void CheckBoxClick();
  void TrackBarChange(int position);
  void EditExit();

  CMetro& metro_;
  QCheckBox* checkBox_;
  QSlider* trackBar_;
  QLineEdit* edit_;
  bool openedRunning_ = false;
  int openedTempo_ = 0;
};

}  // namespace uchiko
