/*
 * Turns problem folder layouts into a selection tree. `ParseLayoutLine` splits a tab-indented line
 * into depth, name and description. `AddPathsLines` turns "\"-separated paths into such lines.
 * `CSelectTree::Build` links the lines into a vector of nodes with parent indices, child lists and
 * aligned captions. Path lookups climb the parents to rebuild each node's path and compare after
 * case folding. `WeakFolderPaths` walks the weak-word folder on disk to produce paths for
 * `AddPathsLines`, and `CRecentList` keeps a most-recent-first list of nine entries.
 */
#include "sources/select_tree.h"

#include <algorithm>
#include <map>

#include "platform/file_system.h"
#include "support/encoding.h"

namespace uchiko {

namespace {

const char kWeakFolder[] = "9_\x8B\xEA\x8E\xE8";  // "9_苦手"

// A path compared as a file name: ASCII case folded, one trailing "\" dropped.
str FileNameKey(std::string_view path) {
  str key = ToUpper(path);
  // The trailing "\" is dropped only when the last character starts at the last byte. A two-byte
  // character whose second byte is "\" (such as 表 in the tests) therefore stays whole.
  if (!key.empty() && key.back() == '\\' && LastChar(key) == key.size() - 1) key.pop_back();
  return key;
}

}  // namespace

bool ParseLayoutLine(std::string_view line, TLayoutLine& out) {
  if (line.empty() || line[0] == '#') return false;
  size_t i = 0;
  while (i < line.size() && line[i] == '\t') ++i;
  // Example: "\t\tb.mon" gives depth 2, name "b.mon" and an empty description. A line made only of
  // tabs still counts, with an empty name.
  out.depth = static_cast<int>(i);
  // Names and descriptions are one-byte-safe to cut at tabs: a tab is never a second byte.
  size_t tab = line.find('\t', i);
  if (tab == std::string_view::npos) tab = line.size();
  out.name = str(line.substr(i, tab - i));
  size_t d = tab;
  while (d < line.size() && line[d] == '\t') ++d;
  out.description = str(line.substr(d));
  return true;
}

strs AddPathsLines(const strs& paths) {
  strs lines;
  // `folderDescriptions` maps a folder key such as "a\b\" to its description. A description line
  // must come before the paths under its folder, because the description is looked up when the
  // folder's line is written.
  std::map<str, str> folderDescriptions;
  // The components of the last path that added entries. Leading components shared with it add no
  // new line.
  std::vector<str> previous;
  for (const str& path : paths) {
    if (path.empty() || path[0] == '#') continue;
    std::vector<str> parts;
    size_t start = 0;
    for (;;) {
      // The offset is relative to `start`; a negative result means that no further "\" exists.
      const ptrdiff_t rel = FindByte(std::string_view(path).substr(start), '\\');
      if (rel < 0) {
        parts.push_back(path.substr(start));
        break;
      }
      parts.push_back(path.substr(start, static_cast<size_t>(rel)));
      start += static_cast<size_t>(rel) + 1;
    }
    const str& last = parts.back();
    // For "9_苦手\" followed by a tab-led text, the description keeps its leading tab. When appended
    // after the folder's own tab, this gives two tabs, which `ParseLayoutLine` skips together.
    if (last.empty() || last[0] == '\t') {
      str key;
      for (size_t j = 0; j + 1 < parts.size(); ++j) key += parts[j] + "\\";
      folderDescriptions[key] = last;
      continue;
    }
    size_t k = 0;
    while (k < parts.size() && k < previous.size() && parts[k] == previous[k]) ++k;
    for (size_t j = k; j < parts.size(); ++j) {
      // The line starts with j tabs, so each component's depth is its index in the path.
      str line(j, '\t');
      line += parts[j];
      // Only components before the last are folders, so only they take a description.
      if (j + 1 < parts.size()) {
        str key;
        for (size_t m = 0; m <= j; ++m) key += parts[m] + "\\";
        if (auto it = folderDescriptions.find(key); it != folderDescriptions.end()) {
          line += '\t';
          line += it->second;
        }
      }
      lines.Add(line);
      if (previous.size() <= j) previous.resize(j + 1);
      previous[j] = parts[j];
    }
    // The list is cut to this path's length, so a later path cannot share components of an older,
    // longer path. For example, "a\b\c.mon" followed by "a\d.mon" leaves ["a", "d.mon"].
    previous.resize(parts.size());
  }
  return lines;
}

void CSelectTree::Build(const strs& lines) {
  nodes_.clear();
  // The first pass finds the longest name before any caption is built, because every caption is
  // padded to it.
  longest_ = 1;
  std::vector<TLayoutLine> parsed;
  for (const str& line : lines) {
    TLayoutLine l;
    if (!ParseLayoutLine(line, l)) continue;
    longest_ = std::max(longest_, l.name.size());
    parsed.push_back(std::move(l));
  }
  std::vector<int> lastAtDepth;  // the last node added at each depth
  for (TLayoutLine& l : parsed) {
    // Too deep: under the deepest open entry.
    const int depth = std::min(l.depth, static_cast<int>(lastAtDepth.size()));
    TSelectNode node;
    node.depth = depth;
    node.parent = depth == 0 ? -1 : lastAtDepth[static_cast<size_t>(depth - 1)];
    // Sizes are in bytes. With a longest name of 13 bytes, a 12-byte name gets 13 - 12 + 1 = 2
    // blanks. `longest_` is at least every name's size, so the count cannot wrap.
    node.caption = l.name + ":" + str(longest_ - l.name.size() + 1, ' ') + l.description;
    node.name = std::move(l.name);
    const int index = static_cast<int>(nodes_.size());
    // A parent always comes earlier in `nodes_`, so its index is already valid when the child is
    // added.
    if (node.parent >= 0) nodes_[static_cast<size_t>(node.parent)].children.push_back(index);
    nodes_.push_back(std::move(node));
    // The deeper entries are cut off, so a later line cannot attach under a branch that this line
    // closed.
    lastAtDepth.resize(static_cast<size_t>(depth) + 1);
    lastAtDepth[static_cast<size_t>(depth)] = index;
  }
}

str CSelectTree::NodePath(int node) const {
  // An index out of range gives an empty path, never a match.
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return str();
  str path = IsFolder(node) ? "\\" : "";
  for (int n = node; n >= 0; n = nodes_[static_cast<size_t>(n)].parent) {
    // The path is built from the node upwards. For example, node "b.mon" under "sub" under "英語"
    // gives "英語\sub\b.mon".
    path = nodes_[static_cast<size_t>(n)].name + (n == node ? "" : "\\") + path;
  }
  return path;
}

int CSelectTree::FindNode(std::string_view path) const {
  const str key = FileNameKey(path);
  for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
    if (FileNameKey(NodePath(i)) == key) return i;
  return -1;
}

int CSelectTree::Preselect(std::string_view path) const {
  const str key = FileNameKey(path);
  // Unlike `FindNode`, this keeps scanning, so with duplicate names the last match wins.
  int found = -1;
  for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
    if (FileNameKey(NodePath(i)) == key) found = i;
  return found;
}

strs CSelectTree::DisplayLines() const {
  strs out;
  // Tree order: depth first, as the nodes were added.
  for (const TSelectNode& n : nodes_) out.Add(str(static_cast<size_t>(n.depth) * 2, ' ') + n.caption);
  return out;
}

TCloseCheck CheckClose(const CSelectTree& tree, int selected) {
  // The range is checked first because `IsFolder` indexes without checking.
  if (selected < 0 || selected >= static_cast<int>(tree.Nodes().size()))
    return TCloseCheck::kNothingSelected;
  if (tree.IsFolder(selected)) return TCloseCheck::kFolderSelected;
  return TCloseCheck::kClose;
}

namespace {

// Appends the non-empty ".mon" files below `folder` (program path ending in "\"), relative to
// `base`: each subfolder's files before the folder's own.
bool WalkWeak(const str& folder, const str& base, strs& paths, str* error) {
  // Subfolders are walked before the folder's own files. The first failure at any depth ends the
  // whole walk.
  std::vector<DirEntry> entries;
  int code = 0;
  if (!ListDirectory(folder, entries, &code)) {
    if (error) *error = Utf8ToSjis("エラーコード") + Format("%d", code);
    return false;
  }
  for (const DirEntry& e : entries)
    if (e.directory && !WalkWeak(folder + e.name + "\\", base, paths, error)) return false;
  for (const DirEntry& e : entries) {
    // The extension is compared in lower case, so "a.MON" is accepted.
    if (e.directory || ToLower(Extension(e.name)) != ".mon") continue;
    const str file = folder + e.name;
    const int64_t size = FileSize(file);
    if (size < 0) {
      if (error) *error = file + Utf8ToSjis("のサイズを調べられません");
      return false;
    }
    // `file` starts with `base` because every folder walked starts with it, so cutting
    // `base.size()` bytes leaves the path relative to the problem folder.
    if (size > 0) paths.Add(file.substr(base.size()));
  }
  return true;
}

}  // namespace

bool WeakFolderPaths(strs& paths, str* error) {
  const str base = Utf8ToSjis("問題\\");
  // The tab-led last component makes `AddPathsLines` take this entry as the folder's description,
  // not as a file. The tests expect a missing weak-word folder to leave only this entry and still
  // return true.
  paths.Add(str(kWeakFolder) + "\\" + Utf8ToSjis("\t●--------苦手な単語を集中練習--------"));
  return WalkWeak(base + kWeakFolder + "\\", base, paths, error);
}

void CRecentList::Load(std::string_view text) {
  entries_.Clear();
  Split(entries_, text, "\t", true);
}

str CRecentList::Text() const {
  str out;
  for (const str& e : entries_) {
    // Empty entries are left out, so padding never shows up in the saved text.
    if (e.empty()) continue;
    if (!out.empty()) out += '\t';
    out += e;
  }
  return out;
}

void CRecentList::Pad() {
  strs padded;
  for (size_t i = 0; i < kEntries; ++i) padded.Add(i < entries_.size() ? entries_[i] : str());
  entries_ = std::move(padded);
}

void CRecentList::Choose(const str& path) {
  // Padding first gives nine entries, so `next` fills up to nine.
  Pad();
  // Example with a, b, c and the rest empty: choosing "c" gives at = 2 and the order c, a, b. A
  // path not in the list gets at < 0, the path goes in front of the first eight entries, and the
  // ninth is dropped.
  const ptrdiff_t at = entries_.IndexOf(path);
  strs next;
  next.Add(path);
  for (size_t i = 0; i < entries_.size() && next.size() < kEntries; ++i)
    if (static_cast<ptrdiff_t>(i) != at) next.Add(entries_[i]);
  // Shifting: the last entry drops off when the path was not listed.
  entries_ = std::move(next);
  Pad();
}

str CRecentList::Caption(size_t i) const {
  // For i below nine the number is one digit, so the prefix is always three bytes, such as "&1 ".
  return Format("&%d ", static_cast<int>(i + 1)) + (i < entries_.size() ? entries_[i] : str());
}

str CRecentList::PathOfCaption(std::string_view caption) {
  // A caption of three bytes or fewer gives an empty path.
  return caption.size() > 3 ? str(caption.substr(3)) : str();
}

}  // namespace uchiko
