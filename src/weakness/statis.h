// Character-sequence statistics of one language: how often each sequence of one to four
// characters occurred in weak words, forgetting sequences that stopped being weak. The
// practice context owns one for English and one for Japanese; the analysis reads them.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "support/text.h"

namespace uchiko {

struct TStatis {
  uint32_t lastUp = 0;  // UP_COUNT of the save after the latest weak occurrence
  uint32_t hits = 0;    // weak occurrences counted
  friend bool operator==(const TStatis&, const TStatis&) = default;
};

// "問題\9_苦手\statisE.log" and "問題\9_苦手\statisJ.log" (program paths).
str StatisEnglishPath();
str StatisJapanesePath();

class CStatis {
public:
  // Sequences are ordered by their bytes.
  using TEntries = std::map<str, TStatis>;

  // Longest sequence counted, in characters.
  static constexpr size_t kMaxSequence = 4;

  // False when the file is missing (nothing changes) or malformed (entries and count stay;
  // the changed flag is cleared). True and the entries replaced otherwise.
  bool Load(const str& path);
  // Counts every one- to four-character sequence of the word (katakana folded to hiragana,
  // a trailing half-width space left out) as seen at the next save.
  void AddWeak(std::string_view word);
  void MarkChanged() { changed_ = true; }
  // Advances UP_COUNT, prunes stale sequences and replaces the file atomically. False when
  // the file cannot be written: the old file stays whole and a note goes to the debugger
  // output; the entries and UP_COUNT keep the new values and the object stays changed, so
  // the next save tries again. The folder must exist.
  bool Save(const str& path);
  void ResetStatis();

  bool Changed() const { return changed_; }
  uint32_t UpCount() const { return upCount_; }
  const TEntries& Entries() const { return entries_; }

  // The file image Save writes.
  str FileText() const;

private:
  TEntries entries_;
  uint32_t upCount_ = 0;
  bool changed_ = false;
};

}  // namespace uchiko
