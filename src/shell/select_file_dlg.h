// The file selection dialog: the tree of a layout file with aligned descriptions, the file in
// use preselected, expand and collapse, and the nine most recent choices in its popup menu.
// Serves the problem files (one dialog for the program's life) and the input methods (a new
// one each time).
#pragma once

#include <QDialog>

#include "sources/select_tree.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace uchiko {

class TSelectFileDlg : public QDialog {
  Q_OBJECT

public:
  explicit TSelectFileDlg(QWidget* parent = nullptr);

  // The tree lines: the layout's lines, then AddPaths' lines.
  void SetLines(const strs& lines) { lines_ = lines; }
  void AddPaths(const strs& paths);
  // Before showing: builds the tree, preselects the current path, fills the recent menu.
  void Prepare();
  // The path to preselect; after OK, the chosen one.
  str currentPath;
  CRecentList recent;

  QTreeWidget* Tree() const { return tree_; }
  QMenu* Popup() const { return popup_; }

public slots:
  void done(int result) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FullExpand();
  void FullCollapse();
  void RecentFileClick(const QString& caption);
  int SelectedNode() const;

  strs lines_;
  CSelectTree model_;
  std::vector<QTreeWidgetItem*> items_;
  QTreeWidget* tree_;
  QMenu* popup_;
  int firstWidth_ = 0;
};

}  // namespace uchiko
