// What the file selection dialog shows and decides: the tree built from a layout file
// ("_SelectFile.txt") and any added paths, the captions with aligned descriptions, node paths,
// the weak-word folder's lists, the recent list and the rules for closing with OK. The dialog
// only shows this; `uchiko-tool tree` prints it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace uchiko {

// One line of a layout: depth (leading tabs), name (up to the next tab) and description (after
// one or more tabs). False for an empty line or one starting with "#".
struct TLayoutLine {
  int depth = 0;
  str name;
  str description;
};
bool ParseLayoutLine(std::string_view line, TLayoutLine& out);

// Tree lines for paths relative to the root: components become nested entries, sharing the
// entries of the previous path's leading components. A path whose last component is empty or
// starts with a tab describes its folder (shown after the folder's name) and adds no entry.
strs AddPathsLines(const strs& paths);

struct TSelectNode {
  str name;
  str caption;  // name, ":", blanks up to one past the longest name, description
  int depth = 0;
  int parent = -1;
  std::vector<int> children;
};

class CSelectTree {
public:
  // Builds the tree from layout lines (and added lines). A line more than one level deeper
  // than the entry before it goes under that entry, one level down.
  void Build(const strs& lines);
  const std::vector<TSelectNode>& Nodes() const { return nodes_; }
  size_t LongestName() const { return longest_; }
  // The names from the root down to the node joined with "\"; a folder's path ends with "\".
  str NodePath(int node) const;
  // The first node in tree order whose path equals `path` as a file name (ASCII case ignored,
  // a trailing "\" ignored on both sides); -1 when none.
  int FindNode(std::string_view path) const;
  // The node to preselect for `path`: the last one that matches; -1 when none.
  int Preselect(std::string_view path) const;
  bool IsFolder(int node) const { return !nodes_[static_cast<size_t>(node)].children.empty(); }
  // The tree as text: one caption per line, indented two blanks per level.
  strs DisplayLines() const;

private:
  std::vector<TSelectNode> nodes_;
  size_t longest_ = 1;
};

// Why OK cannot close the dialog, or kClose when it can.
enum class TCloseCheck { kClose, kNothingSelected, kFolderSelected };
TCloseCheck CheckClose(const CSelectTree& tree, int selected);

// The paths the problem selection adds: the weak-word folder "9_苦手\" with its description,
// then every non-empty ".mon" file below the problem folder's "9_苦手\" (subfolders' files
// before a folder's own), relative to the problem folder. False when a folder cannot be read
// or a file's size cannot be taken; `error` then holds the message to show.
bool WeakFolderPaths(strs& paths, str* error);

// The recent list: most recent first, nine entries once shown.
class CRecentList {
public:
  static constexpr size_t kEntries = 9;
  // From the settings' text: split at tabs, runs of tabs are one separator, empty entries
  // dropped.
  void Load(std::string_view text);
  // Entries joined with one tab (empty entries left out).
  str Text() const;
  // Padded with empty entries or cut to nine.
  void Pad();
  // A chosen path: moved to the front when listed (exact bytes), otherwise put in front with
  // every entry shifted down by one and the last dropped.
  void Choose(const str& path);
  const strs& Entries() const { return entries_; }
  // The menu caption of entry i: "&<i+1> <path>".
  str Caption(size_t i) const;
  // The path a menu caption stands for (from its fourth character on).
  static str PathOfCaption(std::string_view caption);

private:
  strs entries_;
};

}  // namespace uchiko
