#include "weakness/statis.h"

#include <chrono>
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

// Milliseconds since `start`, for the traces.
int Elapsed(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count());
}

}  // namespace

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
  strs lines;
  if (ReadLines(lines, path) != 0 || lines.size() < 2 || !StartsIgnoringCase(lines[0], kTag) ||
      !StartsIgnoringCase(lines[1], kCountKey))
    return false;
  bool digits = false;
  const uint32_t count = ReadNumber(std::string_view(lines[1]).substr(kCountKey.size()), &digits);
  if (!digits || count == 0xFFFFFFFFu) return false;

  TEntries entries;
  strs fields;
  for (size_t i = 2; i < lines.size(); ++i) {
    fields.Clear();
    Split(fields, lines[i], "\t", true);
    if (fields.size() < 3) continue;
    const TStatis s{ReadNumber(fields[1]), ReadNumber(fields[2])};
    if (s.lastUp == 0 || s.hits == 0) continue;
    entries.emplace(ToHiragana(fields[0]), s);  // an earlier line of the same sequence wins
  }
  entries_ = std::move(entries);
  upCount_ = count;
  ++g_transfers;
  DebugNull().Print("CStatis::Load=%d n=%d t=%d\n", Elapsed(start),
                    static_cast<int>(entries_.size()), g_transfers);
  return true;
}

void CStatis::AddWeak(std::string_view word) {
  changed_ = true;
  const str w = ToHiragana(word);
  // Byte offset of every character, and of the end.
  std::vector<size_t> starts;
  for (size_t i = 0; i < w.size(); i = NextCharIndex(w, i)) starts.push_back(i);
  starts.push_back(w.size());
  size_t length = starts.size() - 1;
  // A trailing space separates words in a run; it is no part of what was typed badly.
  if (length > 0 && w.back() == ' ') --length;

  const uint32_t seen = upCount_ + 1;
  for (size_t n = 1; n <= kMaxSequence && n <= length; ++n) {
    for (size_t j = 0; j + n <= length; ++j) {
      TStatis& s = entries_[w.substr(starts[j], starts[j + n] - starts[j])];
      s.lastUp = seen;
      // Saturates: a wrapped count of 0 would make the reader drop the sequence.
      if (s.hits != 0xFFFFFFFFu) ++s.hits;
    }
  }
}

bool CStatis::Save(const str& path) {
  const auto start = std::chrono::steady_clock::now();
  ++upCount_;
  if (upCount_ > kCountWrap) {
    upCount_ &= 0xFF;
    for (auto& [sequence, s] : entries_) s.lastUp &= 0xFF;
  }
  const uint32_t a30 = upCount_ > 30 ? upCount_ - 30 : 0;
  const uint32_t a10 = upCount_ > 10 ? upCount_ - 10 : 0;
  std::erase_if(entries_, [&](const auto& entry) {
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
  entries_.clear();
  upCount_ = 0;
  changed_ = true;
}

str CStatis::FileText() const {
  // Numbers go out as signed decimals, as they always have; the reader's negation brings
  // values above 0x7FFFFFFF back.
  str text;
  text.reserve(32 + entries_.size() * 16);
  text.append(kTag).append(kLineEnd);
  text += Format("%s%d%s", str(kCountKey).c_str(), static_cast<int32_t>(upCount_), kLineEnd);
  for (const auto& [sequence, s] : entries_) {
    text += sequence;
    text += Format("\t%d\t%d%s", static_cast<int32_t>(s.lastUp), static_cast<int32_t>(s.hits),
                   kLineEnd);
  }
  return text;
}

}  // namespace uchiko
