#include "weakness/statis.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/file_system.h"
#include "support/debug_output.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

// Stored files depend on these bytes: never change them.
constexpr std::string_view kTag = "\t<STATIS>";
constexpr std::string_view kCountKey = "\tUP_COUNT=";
constexpr const char* kLineEnd = "\r\n";

// A count this high starts again from its low byte, so that it never reaches 0xFFFFFFFF,
// which a reader takes for an overflow.
constexpr uint32_t kCountWrap = 0xFFFFFF00;

// Loads and saves of every instance, for the traces.
int g_transfers = 0;

bool StartsIgnoringCase(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() &&
         Compare(line.substr(0, prefix.size()), prefix, kCompareIgnoreCase) == 0;
}

// An unsigned number as the platform's strtoul with base 0 reads it on a 32-bit system:
// leading white space, a sign, "0x" for hexadecimal, a leading "0" for octal. A number too
// large reads as 0xFFFFFFFF, a minus negates, and text without digits reads as 0.
uint32_t ReadNumber(std::string_view s, bool* digits = nullptr) {
  size_t i = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < s.size() && space(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
  };
  unsigned base = 10;
  if (i < s.size() && s[i] == '0') {
    base = 8;
    // "0x" counts only when a hexadecimal digit follows; otherwise the "0" alone is read.
    if (i + 2 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X') && value(s[i + 2]) < 16) {
      base = 16;
      i += 2;
    }
  }
  uint64_t n = 0;
  bool any = false, overflow = false;
  for (; i < s.size() && value(s[i]) < static_cast<int>(base); ++i) {
    any = true;
    n = n * base + static_cast<unsigned>(value(s[i]));
    if (n > 0xFFFFFFFFu) {
      overflow = true;
      n = 0xFFFFFFFFu;
    }
  }
  if (digits) *digits = any;
  if (overflow) return 0xFFFFFFFFu;
  uint32_t v = static_cast<uint32_t>(n);
  return negative ? 0u - v : v;
}

// The first three fields of a line as Split(line, "\t", true) finds them: a tab separates
// only where a character starts, and empty fields do not count. Returns how many (up to 3).
size_t FirstFields(std::string_view line, std::string_view (&fields)[3]) {
  size_t found = 0, start = 0;
  for (size_t i = 0; i < line.size() && found < 3;) {
    const size_t next = NextCharIndex(line, i);
    if (next == i + 1 && line[i] == '\t') {
      if (i > start) fields[found++] = line.substr(start, i - start);
      start = next;
    }
    i = next;
  }
  if (found < 3 && start < line.size()) fields[found++] = line.substr(start);
  return found;
}

// Writes "\t" and the value as a signed decimal (at most 12 bytes); returns the end.
char* PutField(char* out, uint32_t value) {
  *out++ = '\t';
  return std::to_chars(out, out + 11, static_cast<int32_t>(value)).ptr;
}

// The file image, entry by entry. Numbers go out as signed decimals, as they always have;
// the reader's negation brings values above 0x7FFFFFFF back. Lines are written in place
// into a buffer grown as needed: printf or an append per field would cost more than writing
// the file.
class CFileWriter {
public:
  CFileWriter(uint32_t upCount, size_t entries) {
    text_.append(kTag).append(kLineEnd);
    text_ += Format("%s%d%s", str(kCountKey).c_str(), static_cast<int32_t>(upCount), kLineEnd);
    used_ = text_.size();
    text_.resize(used_ + entries * 20);
  }
  void Add(const str& sequence, const TStatis& s) {
    constexpr size_t kFieldsBytes = 2 * 12 + 2;
    const size_t need = sequence.size() + kFieldsBytes;
    if (text_.size() - used_ < need) text_.resize(std::max(2 * text_.size(), used_ + need));
    char* out = std::copy(sequence.begin(), sequence.end(), text_.data() + used_);
    out = PutField(out, s.lastUp);
    out = PutField(out, s.hits);
    out = std::copy_n(kLineEnd, 2, out);
    used_ = static_cast<size_t>(out - text_.data());
  }
  str Take() {
    text_.resize(used_);
    return std::move(text_);
  }

private:
  str text_;
  size_t used_ = 0;
};

using TItems = std::vector<CSequenceTable::value_type>;

// a < b in byte order. Sequences are a few bytes long: a loop costs less than a call.
bool Before(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  return a.size() < b.size();
}

bool SequenceBefore(const CSequenceTable::value_type& entry, std::string_view sequence) {
  return Before(entry.first, sequence);
}

bool EntryBefore(const CSequenceTable::value_type& a, const CSequenceTable::value_type& b) {
  return Before(a.first, b.first);
}

// The first entry at or after `from` whose sequence is not before `sequence`: steps of 1, 2,
// 4, ... from there, then a search within the last step, so that near entries are found
// without reading far ones.
size_t LowerBoundFrom(const TItems& items, size_t from, std::string_view sequence) {
  size_t low = from, high = from;
  for (size_t step = 1; high < items.size() && Before(items[high].first, sequence); step *= 2) {
    low = high + 1;
    high += step;
  }
  high = std::min(high, items.size());
  const auto first = items.begin();
  return static_cast<size_t>(std::lower_bound(first + static_cast<ptrdiff_t>(low),
                                              first + static_cast<ptrdiff_t>(high), sequence,
                                              SequenceBefore) -
                             first);
}

// Milliseconds since `start`, for the traces.
int Elapsed(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count());
}

}  // namespace

CSequenceTable::const_iterator CSequenceTable::find(std::string_view sequence) const {
  const auto it = std::lower_bound(items_.begin(), items_.end(), sequence, SequenceBefore);
  return it != items_.end() && it->first == sequence ? it : items_.end();
}

const TStatis& CSequenceTable::at(std::string_view sequence) const {
  const auto it = find(sequence);
  if (it == end()) throw std::out_of_range("CSequenceTable::at");
  return it->second;
}

std::pair<CSequenceTable::const_iterator, bool> CSequenceTable::emplace(str sequence,
                                                                        const TStatis& s) {
  auto it = std::lower_bound(items_.begin(), items_.end(), sequence, SequenceBefore);
  if (it != items_.end() && it->first == sequence) return {it, false};
  return {items_.emplace(it, std::move(sequence), s), true};
}

str StatisEnglishPath() {
  static const str path = Utf8ToSjis("問題\\9_苦手\\statisE.log");
  return path;
}

str StatisJapanesePath() {
  static const str path = Utf8ToSjis("問題\\9_苦手\\statisJ.log");
  return path;
}

bool CStatis::Load(const str& path) {
  const auto start = std::chrono::steady_clock::now();
  if (!FileExists(path)) return false;
  changed_ = false;
  // Lines as views of the file: 100,000 entries need no string each before their own.
  std::string data;
  std::vector<std::string_view> lines;
  if (!ReadFile(path, data)) return false;
  SplitLineViews(lines, data);
  if (lines.size() < 2 || !StartsIgnoringCase(lines[0], kTag) ||
      !StartsIgnoringCase(lines[1], kCountKey))
    return false;
  bool digits = false;
  const uint32_t count = ReadNumber(lines[1].substr(kCountKey.size()), &digits);
  if (!digits || count == 0xFFFFFFFFu) return false;

  TItems items;
  // Room for the sequences of the next runs, so that they join without moving the table.
  items.reserve(lines.size() + lines.size() / 8 + 64);
  std::string_view fields[3];
  for (size_t i = 2; i < lines.size(); ++i) {
    if (FirstFields(lines[i], fields) < 3) continue;
    const TStatis s{ReadNumber(fields[1]), ReadNumber(fields[2])};
    if (s.lastUp == 0 || s.hits == 0) continue;
    items.emplace_back(ToHiragana(fields[0]), s);
  }
  // A saved file is in order; folding or an edited file may disorder it or repeat a
  // sequence, and then the earliest line of a sequence wins.
  if (std::adjacent_find(items.begin(), items.end(), std::not_fn(EntryBefore)) != items.end()) {
    std::stable_sort(items.begin(), items.end(), EntryBefore);
    items.erase(std::unique(items.begin(), items.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                items.end());
  }
  entries_.items_ = std::move(items);
  upCount_ = count;
  ++g_transfers;
  DebugNull().Print("CStatis::Load=%d n=%d t=%d\n", Elapsed(start),
                    static_cast<int>(entries_.size()), g_transfers);
  return true;
}

void CStatis::AddWeak(std::string_view word) { AddWeakWords({&word, 1}); }

void CStatis::AddWeakWords(std::span<const std::string_view> words) {
  if (words.empty()) return;
  changed_ = true;
  // Every sequence of every word, as views of the folded words (never moved: reserved).
  // A sequence has at most eight bytes, so its zero-padded bytes as a number and its length
  // order it as its text: sorting 10,000 of them by text would cost more than all the rest.
  struct TSequence {
    uint64_t key;
    std::string_view text;
    bool operator<(const TSequence& o) const {
      return key != o.key ? key < o.key : text.size() < o.text.size();
    }
  };
  std::vector<str> folded;
  folded.reserve(words.size());
  std::vector<TSequence> sequences;
  for (std::string_view word : words) {
    const std::string_view w = folded.emplace_back(ToHiragana(word));
    size_t length = CharCount(w);
    // A trailing space separates words in a run; it is no part of what was typed badly.
    if (length > 0 && w.back() == ' ') --length;
    // Byte offsets of the latest character boundaries, boundary k at k % kRing: each
    // sequence ending at boundary k starts at one of the kMaxSequence before it.
    constexpr size_t kRing = kMaxSequence + 1;
    size_t boundary[kRing];
    size_t at = 0;
    for (size_t k = 0; k <= length; ++k) {
      boundary[k % kRing] = at;
      for (size_t n = 1; n <= kMaxSequence && n <= k; ++n) {
        const size_t from = boundary[(k - n) % kRing];
        uint64_t key = 0;
        for (size_t b = from; b < from + 8; ++b)
          key = key << 8 | (b < at ? static_cast<unsigned char>(w[b]) : 0u);
        sequences.push_back({key, w.substr(from, at - from)});
      }
      if (k < length) at = NextCharIndex(w, at);
    }
  }

  // In order, the entries are visited in one pass, and new sequences join them in another.
  std::sort(sequences.begin(), sequences.end());
  const uint32_t seen = upCount_ + 1;
  TItems& items = entries_.items_;
  TItems added;
  std::vector<size_t> places;  // where each added sequence goes: before items[place]
  size_t at = 0;
  for (size_t i = 0; i < sequences.size();) {
    const std::string_view sequence = sequences[i].text;
    size_t j = i + 1;
    while (j < sequences.size() && sequences[j].text == sequence) ++j;
    // Saturates: a wrapped count of 0 would make the reader drop the sequence.
    const auto counted = [&](uint32_t hits) {
      return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{hits} + (j - i), 0xFFFFFFFFu));
    };
    at = LowerBoundFrom(items, at, sequence);
    if (at < items.size() && items[at].first == sequence) {
      items[at].second = {seen, counted(items[at].second.hits)};
    } else {
      added.emplace_back(str(sequence), TStatis{seen, counted(0)});
      places.push_back(at);
    }
    i = j;
  }
  // Merged from the back into the grown table, where the search left each new sequence:
  // no comparisons and no second table of 100,000 entries.
  size_t from = items.size();
  items.resize(items.size() + added.size());
  auto to = items.end();
  for (size_t k = added.size(); k-- > 0;) {
    const auto first = items.begin() + static_cast<ptrdiff_t>(places[k]);
    to = std::move_backward(first, items.begin() + static_cast<ptrdiff_t>(from), to);
    *--to = std::move(added[k]);
    from = places[k];
  }
}

bool CStatis::Save(const str& path) {
  const auto start = std::chrono::steady_clock::now();
  ++upCount_;
  TItems& items = entries_.items_;
  if (upCount_ > kCountWrap) {
    upCount_ &= 0xFF;
    for (auto& [sequence, s] : items) s.lastUp &= 0xFF;
  }
  const uint32_t a30 = upCount_ > 30 ? upCount_ - 30 : 0;
  const uint32_t a10 = upCount_ > 10 ? upCount_ - 10 : 0;
  std::erase_if(items, [&](const auto& entry) {
    const TStatis& s = entry.second;
    return s.lastUp < a30 || (s.lastUp < a10 && s.hits < 3);
  });

  std::string error;
  if (!WriteFileAtomic(path, FileText(), &error)) {
    DebugDebugger().Print("CStatis::Save failed: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  changed_ = false;
  ++g_transfers;
  DebugNull().Print("CStatis::Save=%d n=%d t=%d\n", Elapsed(start),
                    static_cast<int>(entries_.size()), g_transfers);
  return true;
}

void CStatis::ResetStatis() {
  entries_.items_.clear();
  upCount_ = 0;
  changed_ = true;
}

str CStatis::FileText() const {
  CFileWriter file(upCount_, entries_.size());
  for (const auto& [sequence, s] : entries_) file.Add(sequence, s);
  return file.Take();
}

}  // namespace uchiko
