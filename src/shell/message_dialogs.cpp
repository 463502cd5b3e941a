/*
 * Shows a modal message box over the active window, maps the program's icon and button choices to
 * Qt's standard ones, and turns the button that ended the box back into a MsgAnswer.
 */
#include "shell/message_dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "shell/qt_text.h"

namespace uchiko {

MsgAnswer CQtMessageSink::Show(const str& text, const str& caption, MsgIcon icon,
                               MsgButtons buttons) {
  // With no active window the parent is null and the box opens as a top-level window of its own.
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(ToQString(caption));
  box.setText(ToQString(text));
  switch (icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    // MsgIcon::None sets no icon at all.
    case MsgIcon::None: break;
  }
  switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  // The main window stays on top, so without this flag the box could open hidden behind it.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    // Ok and any result not listed above come back as MsgAnswer::Ok.
    default: return MsgAnswer::Ok;
  }
}

}  // namespace uchiko
