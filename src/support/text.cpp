#include "support/text.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fstream>

#include "platform/file_system.h"
#include "platform/native_fs_path.h"
#include "support/encoding.h"

namespace uchiko {

// ---------------------------------------------------------------- strs

void strs::Insert(size_t i, str s) {
  if (i > items_.size()) i = items_.size();
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(i), std::move(s));
  if (i < values_.size()) values_.insert(values_.begin() + static_cast<ptrdiff_t>(i), 0);
}

void strs::Delete(size_t i) {
  if (i >= items_.size()) return;
  items_.erase(items_.begin() + static_cast<ptrdiff_t>(i));
  if (i < values_.size()) values_.erase(values_.begin() + static_cast<ptrdiff_t>(i));
}

ptrdiff_t strs::IndexOf(std::string_view s) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == s) return static_cast<ptrdiff_t>(i);
  return -1;
}

bool operator==(const strs& a, const strs& b) {
  if (a.items_ != b.items_) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a.Value(i) != b.Value(i)) return false;
  return true;
}

// ---------------------------------------------------------------- stepping

const char* NextChar(const char* p) {
  if (*p == 0) return p;
  if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != 0) return p + 2;
  return p + 1;
}

size_t NextCharIndex(std::string_view s, size_t i) {
  if (i + 1 < s.size() && IsLeadByte(static_cast<unsigned char>(s[i])) && s[i + 1] != 0)
    return i + 2;
  return i + 1;
}

size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i = NextCharIndex(s, i)) ++n;
  return n;
}

str SubChars(std::string_view s, size_t start, size_t count, size_t* byteOffset) {
  size_t i = 0;
  for (size_t k = 0; k < start && i < s.size(); ++k) i = NextCharIndex(s, i);
  if (i > s.size()) i = s.size();
  if (byteOffset) *byteOffset = i;
  size_t j = i;
  for (size_t k = 0; k < count && j < s.size(); ++k) j = NextCharIndex(s, j);
  if (j > s.size()) j = s.size();
  return str(s.substr(i, j - i));
}

size_t LastChar(std::string_view s) {
  size_t last = s.size();
  for (size_t i = 0; i < s.size(); i = NextCharIndex(s, i)) last = i;
  return last;
}

ptrdiff_t FindByte(std::string_view s, char c) {
  for (size_t i = 0; i < s.size();) {
    size_t next = NextCharIndex(s, i);
    if (next == i + 1 && s[i] == c) return static_cast<ptrdiff_t>(i);
    i = next;
  }
  return -1;
}

namespace {

template <typename Fold>
str FoldAscii(std::string_view s, Fold fold) {
  str out(s);
  for (size_t i = 0; i < out.size();) {
    size_t next = NextCharIndex(out, i);
    if (next == i + 1) out[i] = fold(out[i]);
    i = next;
  }
  return out;
}

bool InSet(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

}  // namespace

str ToUpper(std::string_view s) {
  return FoldAscii(s, [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
}

str ToLower(std::string_view s) {
  return FoldAscii(s, [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
}

str Trim(std::string_view s, std::string_view set, unsigned mode) {
  const bool all = mode & kTrimAll;
  size_t begin = 0;
  if (mode & kTrimLeft) {
    while (begin < s.size() && InSet(set, s[begin]) && !IsLeadByte(static_cast<unsigned char>(s[begin]))) {
      ++begin;
      if (!all) break;
    }
  }
  size_t end = s.size();
  if (mode & kTrimRight) {
    // Only whole one-byte characters may go: a second byte can look like a set member.
    size_t keepEnd = begin;   // end of the last character that stays (all mode)
    size_t lastStart = s.size();
    size_t lastEnd = begin;
    for (size_t i = begin; i < s.size();) {
      size_t next = NextCharIndex(s, i);
      bool member = next == i + 1 && InSet(set, s[i]);
      if (!member) keepEnd = next;
      lastStart = i;
      lastEnd = next;
      i = next;
    }
    if (all) {
      end = keepEnd;
    } else if (lastStart < s.size() && lastEnd == lastStart + 1 && InSet(set, s[lastStart])) {
      end = lastStart;
    }
    if (end > s.size()) end = s.size();
  }
  if (end < begin) end = begin;
  return str(s.substr(begin, end - begin));
}

void Split(strs& list, std::string_view s, std::string_view delimiters, bool skipEmpty) {
  if (s.empty()) return;
  size_t fieldStart = 0;
  auto emit = [&](size_t end) {
    if (!skipEmpty || end > fieldStart) list.Add(str(s.substr(fieldStart, end - fieldStart)));
  };
  for (size_t i = 0; i < s.size();) {
    size_t next = NextCharIndex(s, i);
    if (next > s.size()) next = s.size();
    if (next == i + 1 && InSet(delimiters, s[i])) {
      emit(i);
      fieldStart = next;
    }
    i = next;
  }
  emit(s.size());
}

str ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return str(s);
  str out;
  out.reserve(s.size());
  size_t pos = 0;
  for (;;) {
    size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

str ToHiragana(std::string_view s, bool withVu) {
  str out(s);
  // ァ (0x8340) .. ン (0x8393) map in code order onto ぁ (0x829F) .. ん (0x82F1); 0x837F is no
  // character. Folding happens only where a character starts at an even offset, so a second
  // byte 0x83 is never mistaken for a katakana lead.
  for (size_t i = 0; i + 1 < out.size();) {
    size_t next = NextCharIndex(out, i);
    if ((i & 1) == 0 && next == i + 2 && static_cast<unsigned char>(out[i]) == 0x83) {
      unsigned trail = static_cast<unsigned char>(out[i + 1]);
      if (trail >= 0x40 && trail <= 0x93 && trail != 0x7F) {
        unsigned index = trail - 0x40 - (trail > 0x7F ? 1 : 0);
        unsigned hira = 0x829F + index;
        out[i] = static_cast<char>(hira >> 8);
        out[i + 1] = static_cast<char>(hira & 0xFF);
      }
    }
    i = next;
  }
  if (withVu) out = ReplaceAll(out, "\x83\x94", "\x82\xA4\x81\x4A");
  return out;
}

uint32_t CharCode(const char* p) {
  unsigned char c = static_cast<unsigned char>(*p);
  if (c == 0) return 0;
  if (IsLeadByte(c) && p[1] != 0) return c * 256u + static_cast<unsigned char>(p[1]);
  return c;
}

uint32_t CharCodeAt(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (NextCharIndex(s, i) == i + 2) return c * 256u + static_cast<unsigned char>(s[i + 1]);
  return c;
}

str CodeToText(uint32_t code) {
  if ((code >= 0x20 && code <= 0x7E) || (code >= 0xA1 && code <= 0xDF))
    return str(1, static_cast<char>(code));
  unsigned lead = code >> 8;
  if (code <= 0xFFFF && ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF)) &&
      IsDefinedDoubleByte(code)) {
    str out(2, '\0');
    out[0] = static_cast<char>(lead);
    out[1] = static_cast<char>(code & 0xFF);
    return out;
  }
  return str();
}

str VFormat(const char* format, va_list args) {
  if (!format || !*format) return str();
  va_list copy;
  va_copy(copy, args);
  char buf[256];
  int n = std::vsnprintf(buf, sizeof buf, format, copy);
  va_end(copy);
  if (n < 0) return str();
  str out;
  if (static_cast<size_t>(n) < sizeof buf) {
    out.assign(buf, static_cast<size_t>(n));
  } else {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  // A "%c" of 0 writes a zero byte; the text ends there, as it would for a C string.
  if (size_t zero = out.find('\0'); zero != str::npos) out.resize(zero);
  return out;
}

str Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  str out = VFormat(format, args);
  va_end(args);
  return out;
}

int Compare(std::string_view a, std::string_view b, uint32_t flags) {
  if (flags == kCompareBytes || flags == kCompareIgnoreCase) {
    str x = flags == kCompareIgnoreCase ? ToUpper(a) : str(a);
    str y = flags == kCompareIgnoreCase ? ToUpper(b) : str(b);
    int r = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
    if (r != 0) return r;
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
  }
  // Locale collation of the Unicode text; flag bit 0 ignores case as the platform's does.
  auto wide = [&](std::string_view s) {
    std::string u = SjisToUtf8(s);
    std::wstring w;
    std::mbstate_t st{};
    const char* p = u.c_str();
    const char* end = p + u.size();
    while (p < end) {
      wchar_t wc;
      size_t n = std::mbrtowc(&wc, p, static_cast<size_t>(end - p), &st);
      if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
        wc = static_cast<unsigned char>(*p);
        n = 1;
        st = {};
      }
      if (flags & 1) wc = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wc)));
      w += wc;
      p += n;
    }
    return w;
  };
  int r = std::wcscoll(wide(a).c_str(), wide(b).c_str());
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// ---------------------------------------------------------------- lines

namespace {

bool IsBreakByte(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// The high bit of each of the eight bytes at p that is a CR, LF or zero byte, in memory
// order from the lowest bit (little-endian only).
uint64_t BreakBytes(const char* p) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  // Exact for every byte: nothing carries from one byte into the next.
  const auto zeroBytes = [](uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
  uint64_t v;
  std::memcpy(&v, p, 8);
  return zeroBytes(v) | zeroBytes(v ^ (kOnes * '\r')) | zeroBytes(v ^ (kOnes * '\n'));
}

// Index after the line break that starts with the break byte at i: CR LF is one break, and
// a zero right after a break belongs to it.
size_t BreakEnd(std::string_view d, size_t i) {
  if (d[i] == '\r' && i + 1 < d.size() && d[i + 1] == '\n') ++i;
  ++i;
  if (i < d.size() && d[i] == '\0') ++i;
  return i;
}

constexpr char kEndOfFile = '\x1A';  // DOS end-of-file mark, Ctrl-Z

// d without a final end-of-file mark: one that is the last byte, or that only one line break
// follows, ends the text there. Any other Ctrl-Z is text.
std::string_view WithoutEndOfFile(std::string_view d) {
  const size_t n = d.size();
  // A break is at most three bytes (CR LF and a zero).
  for (size_t tail = 0; tail <= 3 && tail < n; ++tail) {
    const size_t mark = n - 1 - tail;
    if (d[mark] != kEndOfFile) continue;
    if (tail == 0 || (IsBreakByte(d[mark + 1]) && BreakEnd(d, mark + 1) == n))
      return d.substr(0, mark);
  }
  return d;
}

}  // namespace

size_t FindLineBreak(std::string_view d, size_t i) {
  const size_t n = d.size();
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8)
      if (uint64_t hits = BreakBytes(d.data() + i))
        return i + static_cast<size_t>(std::countr_zero(hits)) / 8;
  }
  for (; i < n; ++i)
    if (IsBreakByte(d[i])) return i;
  return n;
}

void SplitLineViews(std::vector<std::string_view>& list, std::string_view d) {
  d = WithoutEndOfFile(d);
  const size_t n = d.size();
  // Room for lines of eight bytes and more: growing step by step would move (and touch
  // fresh memory for) a list of 100,000 lines again and again; room never used costs nothing.
  list.reserve(list.size() + n / 8 + 1);
  size_t start = 0;
  // Every break byte in order; those a break before took in (the LF of CR LF, a zero right
  // after a break) lie before start.
  const auto atBreak = [&](size_t i) {
    if (i < start) return;
    list.push_back(d.substr(start, i - start));
    start = BreakEnd(d, i);
  };
  size_t i = 0;
  // Eight bytes at a time: a byte-by-byte scan of a 100,000-line file takes longer than
  // reading it.
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8)
      for (uint64_t hits = BreakBytes(d.data() + i); hits != 0; hits &= hits - 1)
        atBreak(i + static_cast<size_t>(std::countr_zero(hits)) / 8);
  }
  for (; i < n; ++i)
    if (IsBreakByte(d[i])) atBreak(i);
  if (start < n) list.push_back(d.substr(start));
}

void SplitLines(strs& list, std::string_view d) {
  std::vector<std::string_view> lines;
  SplitLineViews(lines, d);
  list.Reserve(list.size() + lines.size());
  for (std::string_view line : lines) list.Add(str(line));
}

int ReadText(std::string& data, std::string_view path, const ProgressFn& progress, void* user) {
  if (!FileExists(path)) return -1;
  std::ifstream in(FsPath(NativePath(path)), std::ios::binary);
  if (!in) return -1;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  uint64_t total = size > 0 ? static_cast<uint64_t>(size) : 0;
  if (progress) progress(0, total, user);

  // Blocks go straight into place; a file that grew meanwhile is read to its end.
  std::string text(total, '\0');
  constexpr size_t kBlock = 1 << 16;
  size_t used = 0;
  while (in) {
    if (used == text.size()) {
      if (in.peek() == std::char_traits<char>::eof()) break;
      text.resize(used + kBlock);
    }
    in.read(text.data() + used, static_cast<std::streamsize>(std::min(kBlock, text.size() - used)));
    std::streamsize got = in.gcount();
    if (got <= 0) break;
    used += static_cast<size_t>(got);
    if (progress) progress(used, total, user);
  }
  text.resize(used);
  data.swap(text);
  return 0;
}

int ReadLines(strs& list, std::string_view path, const ProgressFn& progress, void* user) {
  std::string data;
  if (ReadText(data, path, progress, user) != 0) return -1;
  list.Clear();
  SplitLines(list, data);
  return 0;
}

}  // namespace uchiko
