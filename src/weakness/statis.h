// Character-sequence statistics of one language: how often each sequence of one to four
// characters occurred in weak words, forgetting sequences that stopped being weak. The
// practice context owns one for English and one for Japanese; the analysis reads them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "support/text.h"

namespace uchiko {

struct TStatis {
  uint32_t lastUp = 0;  // UP_COUNT of the save after the latest weak occurrence
  uint32_t hits = 0;    // weak occurrences counted
  friend bool operator==(const TStatis&, const TStatis&) = default;
};

// Sequences and their counts, ordered by the bytes of the sequences, no two equal; read like
// a std::map. An array in order rather than a tree: a run's bookkeeping visits 100,000
// entries two or three times, and a tree's nodes scattered over the heap miss the caches at
// nearly every step.
class CSequenceTable {
public:
  using value_type = std::pair<str, TStatis>;
  using const_iterator = std::vector<value_type>::const_iterator;

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // The entry of the sequence, or end().
  const_iterator find(std::string_view sequence) const;
  size_t count(std::string_view sequence) const { return find(sequence) != end(); }
  // The counts of the sequence; std::out_of_range when it is missing (as std::map::at).
  const TStatis& at(std::string_view sequence) const;
  // As std::map::emplace: adds the entry in its place unless the sequence is already there.
  std::pair<const_iterator, bool> emplace(str sequence, const TStatis& s);

  friend bool operator==(const CSequenceTable&, const CSequenceTable&) = default;

private:
  friend class CStatis;
  std::vector<value_type> items_;
};

// "問題\9_苦手\statisE.log" and "問題\9_苦手\statisJ.log" (program paths).
str StatisEnglishPath();
str StatisJapanesePath();

class CStatis {
public:
  using TEntries = CSequenceTable;

  // Longest sequence counted, in characters.
  static constexpr size_t kMaxSequence = 4;

  // False when the file is missing (nothing changes) or malformed (entries and count stay;
  // the changed flag is cleared). True and the entries replaced otherwise.
  bool Load(const str& path);
  // Counts every one- to four-character sequence of the word (katakana folded to hiragana,
  // a trailing half-width space left out) as seen at the next save.
  void AddWeak(std::string_view word);
  // The same for each of the words (nothing for none), in one ordered pass over the entries.
  void AddWeakWords(std::span<const std::string_view> words);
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
