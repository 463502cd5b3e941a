// The growth log dialog: the daily bests of the open problem file and rule over the last
// year as a time or speed graph (flow/growth_graph.h), and their CSV export
// (records/growth_log.h). The window calls SetSource before showing it.
#pragma once

#include <QDialog>
#include <QImage>

#include <functional>
#include <string>

#include "flow/rule.h"
#include "support/text.h"

class QAction;

namespace uchiko {

class TLogDlg : public QDialog {
  Q_OBJECT

public:
  // Asks where to export: starts in `startFolder` (native), returns the chosen native path or
  // "" when the user cancels.
  using TAskSavePath =
      std::function<std::string(QWidget* parent, const std::string& startFolder)>;

  explicit TLogDlg(QWidget* parent = nullptr);

  // The problem file and rule whose history every showing loads.
  void SetSource(const str& sourcePath, const TRule& rule);
  // Replaces the save-file dialog (tests); null restores it.
  void SetAskSavePath(TAskSavePath ask);

  // ChangeDisp1: switches the process-wide display mode and redraws.
  void ChangeDisplay();
  // CsvOut1: asks for a file (in the program folder the first time in the process) and
  // writes the history list's CSV to it; a message box says when it cannot be written.
  void ExportCsv();

  // The picture as last drawn.
  const QImage& Graph() const;
  QAction* CsvAction() const { return csvOut_; }
  QAction* ChangeAction() const { return changeDisp_; }
  QAction* CloseAction() const { return close_; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  class TGraphView;
  void Redraw();

  TGraphView* view_;
  QAction* csvOut_;
  QAction* changeDisp_;
  QAction* close_;
  str source_;
  TRule rule_;
  TAskSavePath askSavePath_;
};

}  // namespace uchiko
