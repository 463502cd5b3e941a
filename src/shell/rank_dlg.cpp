/*
 * Shows the ranking lines of one problem file and rule in a list, with copy, select-all and close
 * reachable from a popup menu and by shortcut. Reload loads the ranking, keeps its lines in items_
 * in the program's text form, fills the list from them and widens the dialog to the widest rank
 * line. CopySelection builds a per-row selection mask and hands items_ and the mask to
 * RankingCopyText. Reload must run before any copy, since items_ is empty until then.
 */
#include "shell/rank_dlg.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "flow/global.h"
#include "records/ranking.h"
#include "records/record_store.h"
#include "shell/qt_text.h"

namespace uchiko {

namespace {
// Starting size; the first Reload takes the width reached by then as the narrowest the dialog may
// become.
constexpr int kDesignWidth = 490;
constexpr int kDesignHeight = 329;
}  // namespace

TRankDlg::TRankDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("ランキング"));
  list_ = new QListWidget(this);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setUniformItemSizes(true);

  popup_ = new QMenu(this);
  copy_ = popup_->addAction(QString::fromUtf8("コピー(&C)"));
  copy_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  all_ = popup_->addAction(QString::fromUtf8("全て選択(&L)"));
  all_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  close_ = popup_->addAction(QString::fromUtf8("閉じる"));
  close_->setShortcut(QKeySequence(Qt::Key_Escape));
  // The shortcuts work while the popup is closed.
  addActions({copy_, all_, close_});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  resize(kDesignWidth, kDesignHeight);

  connect(copy_, &QAction::triggered, this, &TRankDlg::CopySelection);
  connect(all_, &QAction::triggered, list_, &QListWidget::selectAll);
  connect(close_, &QAction::triggered, this, &QDialog::reject);
  connect(list_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(list_->viewport()->mapToGlobal(at)); });
}

void TRankDlg::Reload(const str& sourcePath, const TRule& rule) {
  // Recorded only once, so a later Reload with short lines shrinks back to this width rather than
  // keeping the last, wider one.
  if (designWidth_ == 0) designWidth_ = width();
  list_->setFont(ToQFont(Global().font, Global().antialias));

  TRanking ranking;
  LoadRanking(ranking, sourcePath, rule);
  // The Shift_JIS lines are kept so that copying uses the program's own text, not the Unicode list
  // items.
  items_ = RankingListItems(ranking);
  list_->clear();
  for (const str& line : items_) list_->addItem(ToQString(line));

  // The header is not measured: the rank lines are what must fit.
  const QFontMetrics metrics(list_->font());
  int widest = 0;
  // Starts at 1 to skip the header row.
  for (size_t i = 1; i < items_.size(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(ToQString(items_[i])));
  // Room for the focus-frame margin plus one pixel on each side of the text.
  const int textMargin =
      2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1);
  const int frame = 2 * list_->frameWidth() +
                    style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
  // Only the width changes; the height stays whatever it is.
  resize(std::max(designWidth_, widest + textMargin + frame), height());
}

void TRankDlg::CopySelection() {
  // Indexed by row, so the copied text follows list order whatever order the rows were clicked in.
  std::vector<bool> selected(static_cast<size_t>(list_->count()));
  for (int i = 0; i < list_->count(); ++i)
    selected[static_cast<size_t>(i)] = list_->item(i)->isSelected();
  QGuiApplication::clipboard()->setText(ToQString(RankingCopyText(items_, selected)));
}

}  // namespace uchiko
