/*
 * Tests the file selection dialog on a three-line layout: a folder holding one file and a
 * top-level file. Each test sets the lines, optionally currentPath and the recent list, calls
 * Prepare, and then inspects the tree and popup or drives accept, reject and recent actions on a
 * dialog opened without blocking.
 */
#include "shell/select_file_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include "helpers/test_util.h"
#include "shell/qt_text.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

// A leading tab puts a line under the folder above it; the text after the next tab is its
// description.
strs Layout() {
  strs lines;
  for (const char* l : {"英語\t英語の問題", "\te_English.mon\t英単語", "j_日本語.mon\t日本語"})
    lines.Add(SJ(l));
  return lines;
}

TEST(SelectFileDlg, PreselectsTheFileInUseAndListsNineRecentEntries) {
  TSelectFileDlg dialog;
  dialog.SetLines(Layout());
  dialog.currentPath = SJ("英語\\e_English.mon");
  dialog.recent.Load(SJ("j_日本語.mon\tgone.mon"));
  dialog.Prepare();
  QTreeWidgetItem* current = dialog.Tree()->currentItem();
  ASSERT_NE(current, nullptr);
  // A file's caption is its name, a colon and its description.
  EXPECT_EQ(current->text(0).toStdString(), "e_English.mon: 英単語");
  EXPECT_TRUE(current->parent()->isExpanded());
  const QList<QAction*> items = dialog.Popup()->actions();
  // Three fixed actions plus nine recent entries, though only two were loaded.
  ASSERT_EQ(items.size(), 3 + 9);
  EXPECT_EQ(items[3]->text().toStdString(), "&1 j_日本語.mon");
  // Padding entries keep their number but have no path.
  EXPECT_EQ(items[11]->text().toStdString(), "&9 ");
}

TEST(SelectFileDlg, OkIsRefusedOnAFolderAndTakesAFile) {
  TSelectFileDlg dialog;
  dialog.SetLines(Layout());
  dialog.Prepare();
  QTreeWidget* tree = dialog.Tree();
  // open() shows the dialog without blocking, so visibility can be checked after each accept.
  dialog.open();
  tree->setCurrentItem(tree->topLevelItem(0));  // the folder
  // accept passes through done, which refuses the folder and leaves the dialog open.
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible()) << "a folder cannot be chosen";
  tree->setCurrentItem(tree->topLevelItem(1));
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(U8(dialog.currentPath), "j_日本語.mon");
  // The accepted file becomes the only recent entry.
  EXPECT_EQ(U8(dialog.recent.Text()), "j_日本語.mon");
}

TEST(SelectFileDlg, ARecentEntryChoosesItsFileWhenItIsInTheTree) {
  TSelectFileDlg dialog;
  dialog.SetLines(Layout());
  dialog.recent.Load(SJ("gone.mon\t英語\\e_English.mon"));
  dialog.Prepare();
  dialog.open();
  // gone.mon is not in the tree.
  dialog.Popup()->actions()[3]->trigger();  // not in the tree: nothing happens
  EXPECT_TRUE(dialog.isVisible());
  dialog.Popup()->actions()[4]->trigger();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(U8(dialog.currentPath), "英語\\e_English.mon");
  // The chosen entry moves to the front of the recent list.
  EXPECT_EQ(U8(dialog.recent.Text()), "英語\\e_English.mon\tgone.mon");
}

TEST(SelectFileDlg, CancelChangesNothing) {
  TSelectFileDlg dialog;
  dialog.SetLines(Layout());
  dialog.currentPath = SJ("j_日本語.mon");
  dialog.Prepare();
  dialog.open();
  dialog.Tree()->setCurrentItem(dialog.Tree()->topLevelItem(0)->child(0));
  dialog.reject();
  EXPECT_EQ(U8(dialog.currentPath), "j_日本語.mon");
  // Nothing is chosen, so the recent list stays empty.
  EXPECT_EQ(dialog.recent.Text(), "");
}

}  // namespace
}  // namespace uchiko
