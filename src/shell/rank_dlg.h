// The ranking dialog: the stored ranks of the open problem file and rule, one line each
// under a header, with copy, select-all and close in its popup menu. The lines come from
// records/ranking.h; the window calls Reload before showing it.
#pragma once

#include <QDialog>

#include "flow/rule.h"
#include "support/text.h"

class QAction;
class QListWidget;
class QMenu;

namespace uchiko {

class TRankDlg : public QDialog {
  Q_OBJECT

public:
  explicit TRankDlg(QWidget* parent = nullptr);

  // Loads the ranking of the problem file and rule, lists the header and one line per rank in
  // the display font, and widens the dialog to its widest rank line (never narrower than
  // it was built).
  void Reload(const str& sourcePath, const TRule& rule);

  // Copy1: the selected lines, CR LF after each, on the clipboard ("" with none selected).
  void CopySelection();

  QListWidget* List() const { return list_; }
  QMenu* Popup() const { return popup_; }
  QAction* CopyAction() const { return copy_; }
  QAction* SelectAllAction() const { return all_; }
  QAction* CloseAction() const { return close_; }

private:
  QListWidget* list_;
  QMenu* popup_;
  QAction* copy_;
  QAction* all_;
  QAction* close_;
  strs items_;
  int designWidth_ = 0;
};

}  // namespace uchiko
