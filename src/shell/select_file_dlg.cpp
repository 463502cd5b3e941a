/*
 * Shows the tree that CSelectTree builds from layout lines as a QTreeWidget and returns the chosen
 * file path. SetLines and AddPaths fill lines_; Prepare builds the model, creates one tree item
 * per model node in items_ (same index as the node), preselects currentPath, sets the width and
 * rebuilds the recent entries of the popup. Activating a leaf, pressing OK or picking a recent
 * entry all end in done, which asks CheckClose whether the selected node may close the dialog and
 * only then stores the path in currentPath and recent. Prepare has to run again whenever the
 * lines, currentPath or recent change.
 */
#include "shell/select_file_dlg.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "flow/global.h"
#include "shell/qt_text.h"
#include "support/debug_output.h"

namespace uchiko {

TSelectFileDlg::TSelectFileDlg(QWidget* parent) : QDialog(parent) {
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(false);
  // Descriptions line up only in a fixed-pitch font.
  QFont fixed(QString::fromLatin1(FixedFontFamily()));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setFixedPitch(true);
  // When the application font is sized in points, pixelSize() is -1, so the pixel size falls back
  // to 12 and the point size set next takes over.
  fixed.setPixelSize(std::max(12, QApplication::font().pixelSize()));
  if (QApplication::font().pointSize() > 0) fixed.setPointSize(QApplication::font().pointSize());
  tree_->setFont(fixed);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);

  popup_ = new QMenu(this);
  QAction* expand = popup_->addAction(QString::fromUtf8("すべて広げる(&E)"));
  expand->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
  QAction* collapse = popup_->addAction(QString::fromUtf8("すべて折りたたむ(&C)"));
  collapse->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
  // Expand, collapse and this separator are the popup's first three actions, the ones Prepare
  // keeps.
  popup_->addSeparator();
  // Added to the dialog as well so their shortcuts work while the popup is closed.
  addAction(expand);
  addAction(collapse);
  connect(expand, &QAction::triggered, this, &TSelectFileDlg::FullExpand);
  connect(collapse, &QAction::triggered, this, &TSelectFileDlg::FullCollapse);
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // A right click selects what it is on.
    if (QTreeWidgetItem* item = tree_->itemAt(p)) tree_->setCurrentItem(item);
    popup_->popup(tree_->viewport()->mapToGlobal(p));
  });
  connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // Only leaves close the dialog on activation; activating a folder leaves the dialog open.
    if (item && item->childCount() == 0) accept();
  });

  auto* expandBtn = new QPushButton(QStringLiteral("+"), this);
  auto* collapseBtn = new QPushButton(QStringLiteral("-"), this);
  // Not auto-default, so Enter in the dialog goes to OK rather than to these buttons.
  expandBtn->setAutoDefault(false);
  collapseBtn->setAutoDefault(false);
  expandBtn->setFixedWidth(32);
  collapseBtn->setFixedWidth(32);
  connect(expandBtn, &QPushButton::clicked, this, &TSelectFileDlg::FullExpand);
  connect(collapseBtn, &QPushButton::clicked, this, &TSelectFileDlg::FullCollapse);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(expandBtn);
  buttons->addWidget(collapseBtn);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addLayout(buttons);
  setTabOrder(tree_, ok);
  setTabOrder(ok, cancel);
  setTabOrder(cancel, expandBtn);
  setTabOrder(expandBtn, collapseBtn);
  resize(480, 400);
}

void TSelectFileDlg::AddPaths(const strs& paths) {
  // Appends after the lines already set; lines_ is replaced only by SetLines.
  for (const str& line : AddPathsLines(paths)) lines_.Add(line);
}

void TSelectFileDlg::Prepare() {
  model_.Build(lines_);
  tree_->clear();
  items_.clear();
  for (const TSelectNode& n : model_.Nodes()) {
    // Relies on Nodes() listing each parent before its children, since the parent's item must
    // already be in items_.
    auto* item = n.parent < 0 ? new QTreeWidgetItem(tree_)
                              : new QTreeWidgetItem(items_[static_cast<size_t>(n.parent)]);
    item->setText(0, ToQString(n.caption));
    items_.push_back(item);
  }
  // A negative result means currentPath is not in the tree; nothing is then selected.
  const int selected = model_.Preselect(currentPath);
  if (selected >= 0) {
    QTreeWidgetItem* item = items_[static_cast<size_t>(selected)];
    // Every ancestor is expanded so the preselected item is visible.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    tree_->setCurrentItem(item);
    tree_->scrollToItem(item, QAbstractItemView::PositionAtTop);
  }
  // Wide enough for the widest caption at its depth.
  int widest = 0;
  const QFontMetrics fm(tree_->font());
  for (const TSelectNode& n : model_.Nodes())
    widest = std::max(widest, tree_->indentation() * (n.depth + 1) + fm.horizontalAdvance(ToQString(n.caption)));
  // As in the ranking dialog, the first width is the lower bound for every later Prepare.
  if (firstWidth_ == 0) firstWidth_ = width();
  // Two frame widths plus 40 pixels of slack for the scroll bar and item margins.
  const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 40;
  resize(std::max(firstWidth_, widest + frame), height());

  // The recent entries after the first three items.
  const QList<QAction*> actions = popup_->actions();
  // Removed and deleted from index 3 on, so repeated Prepare calls do not pile up recent entries.
  for (int i = 3; i < actions.size(); ++i) {
    popup_->removeAction(actions[i]);
    delete actions[i];
  }
  // After Pad there are always nine entries, empty ones included, as the test shows.
  recent.Pad();
  for (size_t i = 0; i < recent.Entries().size(); ++i) {
    const QString caption = ToQString(recent.Caption(i));
    QAction* a = popup_->addAction(caption);
    // The caption is captured by value; RecentFileClick maps it back to a path.
    connect(a, &QAction::triggered, this, [this, caption] { RecentFileClick(caption); });
  }
}

void TSelectFileDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  tree_->setFocus();
}

int TSelectFileDlg::SelectedNode() const {
  QTreeWidgetItem* current = tree_->currentItem();
  // A current item that is not selected counts as no selection.
  if (!current || !current->isSelected()) return -1;
  // The position in items_ is the model node index.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == current) return static_cast<int>(i);
  return -1;
}

void TSelectFileDlg::FullExpand() {
  tree_->expandAll();
  tree_->setFocus();
  // Expanding can push the current item out of view, so it is scrolled back to the top.
  if (QTreeWidgetItem* item = tree_->currentItem())
    tree_->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void TSelectFileDlg::FullCollapse() {
  tree_->collapseAll();
  tree_->setFocus();
}

void TSelectFileDlg::RecentFileClick(const QString& caption) {
  const str path = CRecentList::PathOfCaption(FromQString(caption));
  DebugDebugger().Print("[%s]\n", path.c_str());
  const int node = model_.FindNode(path);
  // An entry whose file is not in the tree does nothing, and the dialog stays open.
  if (node < 0) return;
  // In single selection mode this also selects the item, so SelectedNode finds it when accept
  // reaches done.
  tree_->setCurrentItem(items_[static_cast<size_t>(node)]);
  accept();
}

void TSelectFileDlg::done(int result) {
  if (result == QDialog::Accepted) {
    const int node = SelectedNode();
    // Folders and nothing cannot be chosen: the dialog stays.
    if (CheckClose(model_, node) != TCloseCheck::kClose) return;
    currentPath = model_.NodePath(node);
    // The choice is recorded in the recent list only after it has passed CheckClose.
    recent.Choose(currentPath);
  }
  QDialog::done(result);
}

}  // namespace uchiko
