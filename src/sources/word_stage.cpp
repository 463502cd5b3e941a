#include "sources/word_stage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <numeric>

#include "platform/file_system.h"
#include "sources/random.h"
#include "support/compiler.h"
#include "support/debug_output.h"

namespace uchiko {
namespace {

constexpr std::string_view kUVoiced = "\x82\xA4\x81\x4A";  // う゛
constexpr std::string_view kVu = "\x83\x94";               // ヴ

// Words UpdateWeak keeps aside before they join the list in one pass.
constexpr size_t kMaxAddedWords = 1024;

// s.find(kUVoiced) != npos. Byte by byte: in kana words every other byte is 0x82, and a
// search led by that byte stops at each of them.
bool HasUVoiced(std::string_view s) {
  for (size_t i = kUVoiced.size() - 1; i < s.size(); ++i)
    if (s[i] == kUVoiced[3] && s.compare(i - 3, 4, kUVoiced) == 0) return true;
  return false;
}

// out = s with "う゛" as "ヴ", only where the う starts a character (its bytes can also end
// one).
void AssignReplacingVu(str& out, std::string_view s) {
  if (!HasUVoiced(s)) {
    out.assign(s);
    return;
  }
  out.clear();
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
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of each byte as a hexadecimal digit, or -1.
constexpr auto kHexDigits = [] {
  std::array<int8_t, 256> digits{};
  for (int8_t& d : digits) d = -1;
  for (int c = 0; c < 10; ++c) digits['0' + c] = static_cast<int8_t>(c);
  for (int c = 0; c < 6; ++c) {
    digits['a' + c] = static_cast<int8_t>(10 + c);
    digits['A' + c] = static_cast<int8_t>(10 + c);
  }
  return digits;
}();

int HexDigit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }

// The field when it is exactly eight hexadecimal digits, as every saved list writes it
// (ReadHex32 reads the same value); -1 otherwise.
int64_t EightHexDigits(std::string_view f) {
  if (f.size() != 8) return -1;
  uint32_t value = 0;
  for (char c : f) {
    const int d = HexDigit(c);
    if (d < 0) return -1;
    value = value << 4 | static_cast<uint32_t>(d);
  }
  return value;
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

// The first eight bytes of a text as a number that orders like them, zero padded.
uint64_t Prefix(const str& t) {
  uint64_t prefix = 0;
  if (t.size() >= 8) {
    std::memcpy(&prefix, t.data(), 8);
    return std::endian::native == std::endian::little ? ByteSwap64(prefix) : prefix;
  }
  for (size_t i = 0; i < t.size(); ++i) prefix = (prefix << 8) | static_cast<unsigned char>(t[i]);
  return t.empty() ? 0 : prefix << (8 * (8 - t.size()));
}

// a.text < b.text for texts whose prefixes are equal: zero padding makes texts of up to
// eight bytes differ only in length there.
bool TailLess(const str& a, const str& b) {
  if (a.size() <= 8 || b.size() <= 8) return a.size() < b.size();
  return std::string_view(a).substr(8) < std::string_view(b).substr(8);
}

// std::is_sorted(words), comparing prefixes first: a list read from its file is nearly
// always in order, and this check runs on every load.
bool InOrder(const std::vector<CWord>& words) {
  if (words.empty()) return true;
  uint64_t before = Prefix(words[0].text);
  for (size_t i = 1; i < words.size(); ++i) {
    const uint64_t here = Prefix(words[i].text);
    if (here < before || (here == before && TailLess(words[i].text, words[i - 1].text)))
      return false;
    before = here;
  }
  return true;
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
  for (size_t i = 0; i < n; ++i) keys[i] = {Prefix(words[i].text), static_cast<uint32_t>(i)};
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
    return TailLess(words[a.index].text, words[b.index].text);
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
    if (i + kAhead < n) UCHIKO_PREFETCH(&words[keys[i + kAhead].index]);
    sorted.push_back(std::move(words[keys[i].index]));
  }
  words = std::move(sorted);
}

// The words of the lines in order, with the loading progress from 80 to 100.
template <typename Lines>
std::vector<CWord> ParseWords(const Lines& lines, int flags, TLoadInfo& info) {
  std::vector<CWord> words;
  words.reserve(lines.size());
  const bool progress = flags & ShowProgress;
  const size_t n = lines.size();
  for (size_t i = 0; i < n; ++i) {
    if (progress && i % 256 == 0) ReportLoading(static_cast<int>(80 + 20 * i / n));
    // Parsed in place; a line that is no word gives its slot back.
    if (ParseWordLine(lines[i], words.emplace_back(), &info) != kWordLine) words.pop_back();
  }
  if (progress) ReportLoading(100);
  if (!InOrder(words)) SortWords(words);
  return words;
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
  AssignReplacingVu(word.text, line.substr(0, tab));
  word.clearCount = 0;
  if (tab == std::string_view::npos) return kWordLine;
  if (const int64_t value = EightHexDigits(line.substr(tab + 1)); value >= 0) {
    if ((value >> 24) == 0x80) word.clearCount = static_cast<int32_t>(value & 0xFFFFFF);
    return kWordLine;
  }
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
  std::vector<CWord> words = ParseWords(lines, flags, info);
  return TakeLoaded(words, info, flags);
}

bool CWordStage::LoadViews(std::span<const std::string_view> lines, int flags) {
  TLoadInfo info;
  std::vector<CWord> words = ParseWords(lines, flags, info);
  return TakeLoaded(words, info, flags);
}

bool CWordStage::TakeLoaded(std::vector<CWord>& words, const TLoadInfo& info, int flags) {
  if (words.empty()) return false;
  words_ = std::move(words);
  added_.clear();
  ShowLoadInfo(info, flags);
  return true;
}

void CWordStage::MergeAdded() const {
  if (added_.empty()) return;
  std::vector<CWord> merged;
  merged.reserve(words_.size() + added_.size());
  std::merge(std::make_move_iterator(words_.begin()), std::make_move_iterator(words_.end()),
             std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()),
             std::back_inserter(merged));
  words_ = std::move(merged);
  added_.clear();
}

const std::vector<CWord>& CWordStage::Words() const {
  MergeAdded();
  return words_;
}

str CWordStage::WordText(int index) const {
  MergeAdded();
  return index >= 0 && static_cast<size_t>(index) < words_.size() ? words_[index].text : str();
}

bool CWordStage::OnlyEmptyWords() const {
  MergeAdded();
  // The empty text sorts first, so the last word is empty only when all are.
  return !words_.empty() && words_.back().text.empty();
}

bool CWordStage::Generate(strs& out, unsigned length) {
  MergeAdded();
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
  const auto before = [](const CWord& w, const str& text) { return w.text < text; };
  const auto change = [delta](CWord& w) {
    const int64_t count = static_cast<int64_t>(w.clearCount) + delta;
    w.clearCount = static_cast<int32_t>(std::clamp<int64_t>(count, 0, kMaxClearCount));
  };
  auto it = std::lower_bound(words_.begin(), words_.end(), word, before);
  if (it != words_.end() && it->text == word) {
    change(*it);
    return;
  }
  auto at = std::lower_bound(added_.begin(), added_.end(), word, before);
  if (at != added_.end() && at->text == word) {
    change(*at);
    return;
  }
  added_.insert(at, CWord(word, 0));
  // Keeps each insertion short however many new words come before the next reader.
  if (added_.size() >= kMaxAddedWords) MergeAdded();
}

strs CWordStage::TakeOvercome() {
  MergeAdded();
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
  constexpr std::string_view kHeader = "\t<TYPE WEAK>\r\n";
  // Each line is the text, a tab, eight hexadecimal digits and CR LF.
  constexpr size_t kFieldBytes = 11;
  size_t bytes = kHeader.size();
  for (const CWord& w : words_) bytes += w.text.size() + kFieldBytes;
  for (const CWord& w : added_) bytes += w.text.size() + kFieldBytes;
  str text(bytes, '\0');
  char* out = text.data();
  out = std::copy(kHeader.begin(), kHeader.end(), out);
  // The added words are written in their places without merging them in: the list is
  // usually thrown away right after the save.
  const size_t n = words_.size(), m = added_.size();
  for (size_t i = 0, j = 0; i < n || j < m;) {
    const bool takeAdded = j < m && (i == n || added_[j] < words_[i]);
    const CWord& w = takeAdded ? added_[j++] : words_[i++];
    out = std::copy(w.text.begin(), w.text.end(), out);
    // "%08x" of 0x80000000 + clear count: printf per line would cost more than the file.
    uint32_t v = 0x80000000u + static_cast<uint32_t>(w.clearCount);
    out[0] = '\t';
    for (size_t d = 8; d >= 1; --d, v >>= 4) out[d] = "0123456789abcdef"[v & 15];
    out[9] = '\r';
    out[10] = '\n';
    out += kFieldBytes;
  }
  return text;
}

bool CWordStage::SaveWeak(const str& path, std::string* error) {
  return WriteFileAtomic(path, WeakListText(), error);
}

bool CWeakStage::Generate(strs& out, unsigned length) {
  MergeAdded();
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
