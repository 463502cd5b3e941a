/*
 * Tests the selection tree, path lookups, added paths, the weak-word folder walk and the recent
 * list. Literals are written in UTF-8: `SJ` converts them to the program's byte encoding and `U8`
 * converts results back, so byte counts in the expectations are those of the converted text.
 */
#include "sources/select_tree.h"

#include <gtest/gtest.h>

#include "helpers/test_util.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

strs Lines(std::initializer_list<const char*> utf8) {
  strs out;
  for (const char* l : utf8) out.Add(SJ(l));
  return out;
}

std::vector<std::string> Captions(const CSelectTree& tree) {
  std::vector<std::string> out;
  for (const str& l : tree.DisplayLines()) out.push_back(U8(l));
  return out;
}

TEST(SelectTree, CaptionsLineUpTheDescriptionsOneColumnPastTheLongestName) {
  CSelectTree tree;
  // The "#" line and the empty line add no nodes. "e_English.mon" gets 13 - 13 + 1 = 1 blank, and
  // the 12-byte "j_日本語.mon" gets 2.
  tree.Build(Lines({"# comment", "", "e_English.mon\t英単語", "j_日本語.mon\t\t日本語の単語"}));
  // "j_日本語.mon" is 12 bytes, "e_English.mon" 13: the longest.
  EXPECT_EQ(Captions(tree), (std::vector<std::string>{"e_English.mon: 英単語",
                                                      "j_日本語.mon:  日本語の単語"}));
}

TEST(SelectTree, DepthPathsAndFolders) {
  CSelectTree tree;
  // "sub" becomes a folder only because "b.mon" goes under it. The description "フォルダ" of node 0
  // does not appear in any path.
  tree.Build(Lines({"英語\tフォルダ", "\ta.mon\tA", "\tsub", "\t\tb.mon", "c.mon"}));
  ASSERT_EQ(tree.Nodes().size(), 5u);
  EXPECT_EQ(U8(tree.NodePath(0)), "英語\\");
  EXPECT_EQ(U8(tree.NodePath(1)), "英語\\a.mon");
  EXPECT_EQ(U8(tree.NodePath(2)), "英語\\sub\\");
  EXPECT_EQ(U8(tree.NodePath(3)), "英語\\sub\\b.mon");
  EXPECT_EQ(U8(tree.NodePath(4)), "c.mon");
  EXPECT_TRUE(tree.IsFolder(0));
  EXPECT_FALSE(tree.IsFolder(4));
}

TEST(SelectTree, ALineTooDeepGoesUnderTheDeepestOpenEntry) {
  CSelectTree tree;
  // "\tb.mon" still goes under "a", because the deep line opened only depth 1, not depths 2 and 3.
  tree.Build(Lines({"a", "\t\t\tdeep.mon", "\tb.mon"}));
  ASSERT_EQ(tree.Nodes().size(), 3u);
  EXPECT_EQ(tree.Nodes()[1].parent, 0);
  EXPECT_EQ(tree.Nodes()[1].depth, 1);
  EXPECT_EQ(U8(tree.NodePath(1)), "a\\deep.mon");
  EXPECT_EQ(tree.Nodes()[2].parent, 0);
}

TEST(SelectTree, FindNodeComparesAsFileNames) {
  CSelectTree tree;
  // 表 has "\" as its second byte: it must not end or split a path.
  tree.Build(Lines({"Dir", "\tFile.MON", "表", "\tx.mon", "file.mon"}));
  struct Case {
    const char* path;
    int found;
    int preselected;
  } cases[] = {
      {"dir\\file.mon", 1, 1},
      {"DIR\\", 0, 0},
      {"dir", 0, 0},  // a trailing "\" is ignored on both sides
      {"表\\x.mon", 3, 3},
      {"表", 2, 2},
      {"FILE.mon", 4, 4},
      {"nothing.mon", -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tree.FindNode(SJ(c.path)), c.found) << c.path;
    EXPECT_EQ(tree.Preselect(SJ(c.path)), c.preselected) << c.path;
  }
  CSelectTree twice;
  twice.Build(Lines({"a.mon", "a.mon"}));
  EXPECT_EQ(twice.FindNode("a.mon"), 0) << "the first in tree order";
  EXPECT_EQ(twice.Preselect("a.mon"), 1) << "the last one stays selected";
}

TEST(SelectTree, AddedPathsShareTheirFoldersAndTakeFolderDescriptions) {
  // The empty line and "#skipped" are ignored. "other.mon" shares no component with the previous
  // path, so it starts again at depth 0.
  const strs lines = AddPathsLines(Lines({
      "9_苦手\\\t●--------苦手な単語を集中練習--------",
      "9_苦手\\old\\x.mon",
      "9_苦手\\ew_苦手_Eng.mon",
      "",
      "#skipped",
      "other.mon",
  }));
  std::vector<std::string> got;
  for (const str& l : lines) got.push_back(U8(l));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "9_苦手\t\t●--------苦手な単語を集中練習--------",
                     "\told",
                     "\t\tx.mon",
                     "\tew_苦手_Eng.mon",
                     "other.mon",
                 }));
  CSelectTree tree;
  tree.Build(lines);
  // The longest name, "ew_苦手_Eng.mon", has 15 bytes and "9_苦手" has 6, so 15 - 6 + 1 = 10 blanks
  // follow the colon.
  EXPECT_EQ(U8(tree.Nodes()[0].caption), "9_苦手:          ●--------苦手な単語を集中練習--------");
}

TEST(SelectTree, OkClosesOnlyOnAFile) {
  CSelectTree tree;
  tree.Build(Lines({"dir", "\tfile.mon"}));
  EXPECT_EQ(CheckClose(tree, -1), TCloseCheck::kNothingSelected);
  EXPECT_EQ(CheckClose(tree, 0), TCloseCheck::kFolderSelected);
  EXPECT_EQ(CheckClose(tree, 1), TCloseCheck::kClose);
}

TEST(SelectTree, WeakFolderOffersNonEmptyListsSubfoldersFirst) {
  test::TempProgramFolder folder;
  // Only this file and "sub\a.MON" are offered. The empty list is skipped for its size and
  // "statisE.log" for its extension.
  folder.Put(SJ("問題\\9_苦手\\jw_苦手_日本語.mon"), "x\r\n");
  folder.Put(SJ("問題\\9_苦手\\ew_苦手_Eng.mon"), "");  // empty: not offered
  folder.Put(SJ("問題\\9_苦手\\statisE.log"), "x");
  folder.Put(SJ("問題\\9_苦手\\sub\\a.MON"), "x");
  strs paths;
  str error;
  ASSERT_TRUE(WeakFolderPaths(paths, &error)) << U8(error);
  std::vector<std::string> got;
  for (const str& p : paths) got.push_back(U8(p));
  EXPECT_EQ(got, (std::vector<std::string>{"9_苦手\\\t●--------苦手な単語を集中練習--------",
                                          "9_苦手\\sub\\a.MON", "9_苦手\\jw_苦手_日本語.mon"}));

  test::TempProgramFolder empty;
  strs none;
  EXPECT_TRUE(WeakFolderPaths(none, &error)) << "a missing folder is no error";
  EXPECT_EQ(none.size(), 1u);
}

TEST(RecentList, MovesToTheFrontOrShiftsAndKeepsNine) {
  CRecentList recent;
  // The double tab and the trailing tab add no empty entries, so the list holds a, b and c.
  recent.Load("a\t\tb\tc\t");
  EXPECT_EQ(recent.Text(), "a\tb\tc");
  recent.Choose("c");  // third: to the front, the others keep their order
  EXPECT_EQ(recent.Text(), "c\ta\tb");
  EXPECT_EQ(recent.Entries().size(), CRecentList::kEntries);
  // Ten new paths each go in front, so "f0" is pushed off the nine and "f1" ends up last.
  for (int i = 0; i < 10; ++i) recent.Choose(Format("f%d", i));
  EXPECT_EQ(recent.Text(), "f9\tf8\tf7\tf6\tf5\tf4\tf3\tf2\tf1");
  EXPECT_EQ(recent.Caption(0), "&1 f9");
  EXPECT_EQ(CRecentList::PathOfCaption(recent.Caption(8)), "f1");
}

}  // namespace
}  // namespace uchiko
