#include "sources/word_stage.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/file_system.h"
#include "sources/random.h"
#include "support/debug_output.h"

namespace uchiko {
namespace {

constexpr std::string_view kUVoiced = "\x82\xA4\x81\x4A";  // う゛
constexpr std::string_view kVu = "\x83\x94";               // ヴ

// "う゛" as "ヴ", only where the う starts a character (its bytes can also end one).
str ReplaceVu(std::string_view s) {
  if (s.find(kUVoiced) == std::string_view::npos) return str(s);
  str out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, kUVoiced.size(), kUVoiced) == 0) {
      out += kVu;
      i += kUVoiced.size();
      continue;
    }
    size_t next = std::min(NextCharIndex(s, i), s.size());
    out.append(s, i, next - i);
    i = next;
  }
  return out;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// strtoul(field, 16) as a 32-bit conversion: blanks, a sign, "0x", digits; too large reads as
// 0xFFFFFFFF; a minus sign negates modulo 2^32.
uint32_t ReadHex32(std::string_view f) {
  size_t i = 0, n = f.size();
  while (i < n && IsSpace(f[i])) ++i;
  bool negative = false;
  if (i < n && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
  if (i + 2 < n && f[i] == '0' && (f[i + 1] == 'x' || f[i + 1] == 'X') && HexDigit(f[i + 2]) >= 0)
    i += 2;
  uint64_t value = 0;
  bool any = false, overflow = false;
  for (int d; i < n && (d = HexDigit(f[i])) >= 0; ++i) {
    any = true;
    if (!overflow) {
      value = value * 16 + static_cast<unsigned>(d);
      if (value > 0xFFFFFFFFu) overflow = true;
    }
  }
  if (!any) return 0;
  if (overflow) return 0xFFFFFFFFu;
  uint32_t v = static_cast<uint32_t>(value);
  return negative ? 0u - v : v;
}

// Sorting a million words by moving strings around costs more than reading them, so the
// words are ordered by their first eight bytes with a radix sort of (prefix, index) pairs,
// and only runs of equal prefixes look at the rest of the text.
void SortWords(std::vector<CWord>& words) {
  struct Key {
    uint64_t prefix;
    uint32_t index;
  };
  const size_t n = words.size();
  if (n < 2) return;
  std::vector<Key> keys(n), spare(n);
  for (size_t i = 0; i < n; ++i) {
    const str& t = words[i].text;
    // Zero padding: equal padded prefixes of texts up to 8 bytes differ only in length.
    unsigned char bytes[8] = {};
    std::memcpy(bytes, t.data(), std::min<size_t>(8, t.size()));
    uint64_t prefix = 0;
    for (unsigned char b : bytes) prefix = (prefix << 8) | b;
    keys[i] = {prefix, static_cast<uint32_t>(i)};
  }
  // Least significant digit first, 11 bits a pass: 2048 buckets keep the scatter within the
  // caches in six passes. A pass whose digit is the same everywhere is skipped.
  constexpr int kBits = 11;
  constexpr uint64_t kMask = (1u << kBits) - 1;
  std::vector<uint32_t> count(1u << kBits);
  for (int shift = 0; shift < 64; shift += kBits) {
    std::fill(count.begin(), count.end(), 0u);
    for (const Key& k : keys) ++count[(k.prefix >> shift) & kMask];
    if (count[(keys[0].prefix >> shift) & kMask] == n) continue;
    uint32_t sum = 0;
    for (uint32_t& c : count) {
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (const Key& k : keys) spare[count[(k.prefix >> shift) & kMask]++] = k;
    keys.swap(spare);
  }
  const auto tailLess = [&words](const Key& a, const Key& b) {
    const str& x = words[a.index].text;
    const str& y = words[b.index].text;
    if (x.size() <= 8 || y.size() <= 8) return x.size() < y.size();
    return std::string_view(x).substr(8) < std::string_view(y).substr(8);
  };
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && keys[j].prefix == keys[i].prefix) ++j;
    if (j - i > 1) std::sort(keys.begin() + i, keys.begin() + j, tailLess);
    i = j;
  }
  std::vector<CWord> sorted;
  sorted.reserve(n);
  // The gather reads the words in random order: fetch a few ahead to hide the misses.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&words[keys[i + kAhead].index]);
    sorted.push_back(std::move(words[keys[i].index]));
  }
  words = std::move(sorted);
}

}  // namespace

int ParseWordLine(std::string_view line, CWord& word, TLoadInfo* info) {
  if (line.empty()) return 0;
  if (line[0] == '\t') {
    if (line.size() < 2) return 0;
    const unsigned char kind = static_cast<unsigned char>(line[1]);
    if (info) {
      if (kind == '*') {
        info->title.assign(line.substr(2));
      } else if (kind == '-') {
        info->description.append(line.substr(2));
        info->description += '\n';
      }
    }
    return kind;
  }
  // A tab byte is never the second byte of a character, so plain byte search splits safely.
  size_t tab = line.find('\t');
  word.text = ReplaceVu(line.substr(0, tab));
  word.clearCount = 0;
  while (tab != std::string_view::npos) {
    size_t start = line.find_first_not_of('\t', tab);
    if (start == std::string_view::npos) break;
    tab = line.find('\t', start);
    uint32_t value = ReadHex32(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if ((value >> 24) == 0x80) word.clearCount = static_cast<int32_t>(value & 0xFFFFFF);
  }
  return kWordLine;
}

void ShuffleIndices(std::vector<uint32_t>& list) {
  CMtRand& random = GlobalRandom();
  for (size_t i = 1; i < list.size(); ++i)
    std::swap(list[i], list[RandomBelow(random, static_cast<uint32_t>(i + 1))]);
}

bool CWordStage::Load(const strs& lines, int flags) {
  TLoadInfo info;
  std::vector<CWord> words;
  words.reserve(lines.size());
  const bool progress = flags & ShowProgress;
  const size_t n = lines.size();
  CWord word;
  for (size_t i = 0; i < n; ++i) {
    if (progress && i % 256 == 0) ReportLoading(static_cast<int>(80 + 20 * i / n));
    if (ParseWordLine(lines[i], word, &info) == kWordLine) words.push_back(std::move(word));
  }
  if (progress) ReportLoading(100);
  if (!std::is_sorted(words.begin(), words.end())) SortWords(words);
  if (words.empty()) return false;
  words_ = std::move(words);
  ShowLoadInfo(info, flags);
  return true;
}

str CWordStage::WordText(int index) const {
  return index >= 0 && static_cast<size_t>(index) < words_.size() ? words_[index].text : str();
}

bool CWordStage::OnlyEmptyWords() const {
  // The empty text sorts first, so the last word is empty only when all are.
  return !words_.empty() && words_.back().text.empty();
}

bool CWordStage::Generate(strs& out, unsigned length) {
  if (words_.empty()) return false;
  if (length == 0) return true;
  // Only UpdateWeak("") can put an empty word in; a list of nothing else never gets longer.
  if (OnlyEmptyWords()) return false;
  const uint32_t n = static_cast<uint32_t>(words_.size());
  uint64_t total = 0;
  if (n < kLargeListWords) {
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    int run = 0;
    while (total < length) {
      ShuffleIndices(order);
      for (uint32_t k = 0; k < n && total < length; ++k) {
        const str& text = words_[order[k]].text;
        out.Add(text);
        size_t c = CharCount(text);
        run = c == 1 ? run + 1 : 0;
        if (run > 4) {
          out.Add(" ");
          ++c;
          run = 0;
        }
        total += c;
      }
    }
    return true;
  }
  CMtRand& random = GlobalRandom();
  uint32_t previous = n;  // none
  while (total < length) {
    uint32_t i;
    do i = RandomBelow(random, n);
    while (i == previous);
    out.Add(words_[i].text);
    previous = i;
    total += CharCount(words_[i].text);
  }
  return true;
}

void CWordStage::UpdateWeak(const str& word, int delta) {
  auto it = std::lower_bound(words_.begin(), words_.end(), word,
                             [](const CWord& w, const str& text) { return w.text < text; });
  if (it != words_.end() && it->text == word) {
    int64_t count = static_cast<int64_t>(it->clearCount) + delta;
    it->clearCount = static_cast<int32_t>(std::clamp<int64_t>(count, 0, kMaxClearCount));
  } else {
    words_.insert(it, CWord(word, 0));
  }
}

strs CWordStage::TakeOvercome() {
  const int threshold = OvercomeThreshold();
  strs overcome;
  std::vector<CWord> kept;
  kept.reserve(words_.size());
  for (CWord& w : words_) {
    if (w.clearCount >= threshold)
      overcome.Add(w.text);
    else
      kept.push_back(std::move(w));
  }
  words_ = std::move(kept);
  return overcome;
}

str CWordStage::WeakListText() {
  if (!std::is_sorted(words_.begin(), words_.end())) SortWords(words_);
  str text = "\t<TYPE WEAK>\r\n";
  for (const CWord& w : words_) {
    text += w.text;
    text += Format("\t%08x\r\n", 0x80000000u + static_cast<uint32_t>(w.clearCount));
  }
  return text;
}

bool CWordStage::SaveWeak(const str& path) { return WriteFileAtomic(path, WeakListText()); }

bool CWeakStage::Generate(strs& out, unsigned length) {
  if (words_.empty()) return false;
  if (length == 0) return true;
  if (OnlyEmptyWords()) return false;
  // threshold + 1 copies of each chosen word; more than `length` copies can never be typed,
  // and a negative threshold would leave the bag empty for ever.
  const int threshold = OvercomeThreshold();
  const uint64_t wanted = threshold < 0 ? 1 : static_cast<uint64_t>(threshold) + 1;
  const uint32_t r = static_cast<uint32_t>(std::min<uint64_t>(wanted, length));
  const uint32_t n = static_cast<uint32_t>(words_.size());
  Cnullprintf& trace = DebugNull();
  uint64_t total = 0;
  std::vector<uint32_t> order, bag;
  while (total < length) {
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    ShuffleIndices(order);
    bag.clear();
    uint64_t picked = 0;
    while (picked < length && !order.empty()) {
      const uint32_t k = order.back();
      order.pop_back();
      trace.Print("%d(%s)*%d\n", static_cast<int>(k), words_[k].text.c_str(), static_cast<int>(r));
      bag.insert(bag.end(), r, k);
      picked += static_cast<uint64_t>(r) * CharCount(words_[k].text);
    }
    ShuffleIndices(bag);
    int run = 0;
    for (size_t b = 0; b < bag.size() && total < length; ++b) {
      const str& text = words_[bag[b]].text;
      trace.Print("%d:%s\n", static_cast<int>(bag[b]), text.c_str());
      out.Add(text);
      const size_t c = CharCount(text);
      total += c;
      if (c == 1) {
        if (++run == 5) {
          out.Add(" ");
          run = 0;
        }
      } else if (c > 1) {
        run = 0;
      }
    }
  }
  return true;
}

}  // namespace uchiko
