// The program: start-up in order, then the toolkit's message loop.
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>

#include <exception>

#include "flow/global.h"
#include "platform/sound_output.h"
#include "shell/assets.h"
#include "shell/boot_dlg.h"
#include "shell/main_window.h"
#include "shell/message_dialogs.h"
#include "sources/random.h"
#include "support/debug_output.h"

int main(int argc, char** argv) {
  using namespace uchiko;
  // Before anything else can disturb the state the entropy is gathered from.
  FeedStartupEntropy();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Uchiko"));
  QApplication::setApplicationDisplayName(QStringLiteral("Uchiko"));
  // Hidden windows and closed dialogs must not end the program; closing the main window does.
  QApplication::setQuitOnLastWindowClosed(false);
  QPixmap icon;
  icon.loadFromData(kAppIcon.data, static_cast<uint>(kAppIcon.size));
  QApplication::setWindowIcon(QIcon(icon));
  try {
    CQtMessageSink messages;
    SetMessageSink(&messages);
    CSoundOutput sound;
    std::string soundError;
    if (!sound.Open(&soundError)) Cdprintf::Output("no sound: " + soundError + "\n");
    CGlobal global;
    TBootDlg boot(&sound);
    TUchikoForm form(&sound, &boot);
    boot.exec();
    form.show();
    const int code = app.exec();
    SetMessageSink(nullptr);
    return code;
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Uchiko"), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    QMessageBox::information(nullptr, QString::fromUtf8("メッセージ"), QStringLiteral("unknown error"));
  }
  return 1;
}
