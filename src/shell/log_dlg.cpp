/*
 * Implements the growth-log dialog: a menu with three single-key actions above a sunken panel that
 * holds a graph view. Each showing reloads the history for the source and rule last given to
 * SetSource and then redraws. The view calls Redraw on every size change, so the image always has
 * the view's size. Redraw paints a fresh image through DrawGrowthGraph using the dialog's palette
 * colours. ExportCsv asks for a path through the replaceable askSavePath_ function, remembers that
 * folder for the next export, writes the CSV lines of the current history list, and reports a
 * failed write in a message box.
 */
#include "shell/log_dlg.h"

#include <QAction>
#include <QFileDialog>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

#include "flow/growth_graph.h"
#include "platform/file_system.h"
#include "records/growth_log.h"
#include "shell/qt_text.h"
#include "support/encoding.h"
#include "support/message_box.h"

namespace uchiko {

// Image1: shows the bitmap and asks for a new one whenever its size changes.
class TLogDlg::TGraphView : public QWidget {
public:
  // `resized` runs on every resize, including the first one when the dialog is laid out and shown.
  TGraphView(std::function<void()> resized, QWidget* parent)
      : QWidget(parent), resized_(std::move(resized)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(160, 100);
  }
  // Public so the dialog can replace it in Redraw and return it from Graph; it is painted at the
  // top left without scaling.
  QImage image;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, image);
  }
  // Calls the dialog's Redraw, so a new image of the new size is built after each size change.
  void resizeEvent(QResizeEvent*) override { resized_(); }

private:
  std::function<void()> resized_;
};

namespace {

// The save dialog starts in the program folder the first time in the process, then where
// the last export went.
std::string& SaveFolder() {
  // A function-local static: one folder for every log dialog for the life of the process;
  // ExportCsv assigns into it through the returned reference.
  static std::string folder;
  if (folder.empty()) folder = ProgramFolder();
  return folder;
}

std::string AskWithFileDialog(QWidget* parent, const std::string& startFolder) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDirectory(QString::fromStdString(startFolder));
  dialog.setNameFilters({QStringLiteral("*.csv (*.csv)"), QStringLiteral("*.* (*)")});
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // Cancelling, or accepting with no file, returns an empty string, which ExportCsv treats as "do
  // nothing".
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

// The real save-file dialog is the default; tests swap it through SetAskSavePath.
TLogDlg::TLogDlg(QWidget* parent) : QDialog(parent), askSavePath_(AskWithFileDialog) {
  setWindowTitle(QString::fromUtf8("成長記録"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  auto* bar = new QMenuBar(this);
  QMenu* menu = bar->addMenu(QString::fromUtf8("メニュー(&M)"));
  csvOut_ = menu->addAction(QString::fromUtf8("CSV出力(&V)"));
  csvOut_->setShortcut(QKeySequence(Qt::Key_V));
  changeDisp_ = menu->addAction(QString::fromUtf8("表示切り替え(&T)"));
  changeDisp_->setShortcut(QKeySequence(Qt::Key_T));
  menu->addSeparator();
  close_ = menu->addAction(QString::fromUtf8("閉じる(&C)"));
  close_->setShortcut(QKeySequence(Qt::Key_Escape));
  // Adding the actions to the dialog itself makes V, T and Esc work while the menu is closed.
  addActions({csvOut_, changeDisp_, close_});

  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The view is a child of the panel, which the dialog owns, so the captured `this` outlives every
  // resize callback.
  view_ = new TGraphView([this] { Redraw(); }, panel);
  auto* inner = new QVBoxLayout(panel);
  // Margins equal to the frame width keep the view inside the sunken border, so every change in
  // the dialog's size passes straight to the view.
  inner->setContentsMargins(panel->frameWidth(), panel->frameWidth(), panel->frameWidth(),
                            panel->frameWidth());
  inner->addWidget(view_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(bar);
  layout->addWidget(panel);
  resize(509, 359);

  connect(csvOut_, &QAction::triggered, this, &TLogDlg::ExportCsv);
  connect(changeDisp_, &QAction::triggered, this, &TLogDlg::ChangeDisplay);
  connect(close_, &QAction::triggered, this, &QDialog::reject);
}

void TLogDlg::SetSource(const str& sourcePath, const TRule& rule) {
  source_ = sourcePath;
  rule_ = rule;
}

void TLogDlg::SetAskSavePath(TAskSavePath ask) {
  // A null function restores the file dialog, so askSavePath_ is never empty when ExportCsv calls
  // it.
  askSavePath_ = ask ? std::move(ask) : TAskSavePath(AskWithFileDialog);
}

const QImage& TLogDlg::Graph() const { return view_->image; }

void TLogDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Reloading on each showing picks up results stored while the dialog was hidden.
  ReloadHistoryList(source_, rule_);
  Redraw();
}

void TLogDlg::ChangeDisplay() {
  SwitchDisplayMode();
  Redraw();
}

void TLogDlg::Redraw() {
  const QPalette& colors = palette();
  // A new image of the view's current size replaces the old one, so the picture never keeps a
  // stale size.
  view_->image = QImage(view_->size(), QImage::Format_RGB32);
  // The graph is drawn in three palette colours (Base, Button, Text), so it follows the dialog's
  // colour scheme.
  DrawGrowthGraph(view_->image, HistoryList(), MakeGraph(DisplayMode()), source_, rule_,
                  {colors.color(QPalette::Base), colors.color(QPalette::Button),
                   colors.color(QPalette::Text)});
  view_->update();
}

void TLogDlg::ExportCsv() {
  const std::string native = askSavePath_(this, SaveFolder());
  if (native.empty()) return;
  // The folder is kept with its trailing slash: "/home/u/out.csv" stores "/home/u/". A path
  // without '/' leaves the stored folder unchanged.
  const size_t slash = native.rfind('/');
  if (slash != std::string::npos) SaveFolder() = native.substr(0, slash + 1);
  str error;
  // Failure text is converted with Utf8ToSjis before it reaches ShowMessage, together with the
  // native path and the writer's error.
  if (!WriteCsv(ProgramPath(native), CsvLines(source_, rule_, HistoryList()), &error)) {
    ShowMessage(Format(Utf8ToSjis("%s\nに書き込めませんでした。\n%s").c_str(),
                       Utf8ToSjis(native).c_str(), Utf8ToSjis(error).c_str()),
                Utf8ToSjis("エラー"), MsgIcon::Error);
  }
}

}  // namespace uchiko
