// Shift_JIS (code page 932) text as the program keeps it: byte strings, stepped by character.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/compiler.h"

namespace uchiko {

// A Shift_JIS byte string. Never holds a zero byte in the middle.
using str = std::string;

// An ordered list of str with one unsigned 32-bit value per entry (0 until set).
class strs {
public:
  strs() = default;
  strs(std::initializer_list<str> items) : items_(items) {}

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const str& operator[](size_t i) const { return items_[i]; }
  str& operator[](size_t i) { return items_[i]; }
  const str& back() const { return items_.back(); }

  // Appends an entry; returns its index.
  size_t Add(str s) {
    items_.push_back(std::move(s));
    return items_.size() - 1;
  }
  size_t Add(str s, uint32_t value) {
    size_t i = Add(std::move(s));
    SetValue(i, value);
    return i;
  }
  void Insert(size_t i, str s);
  void Delete(size_t i);
  void Clear() {
    items_.clear();
    values_.clear();
  }
  void Reserve(size_t n) { items_.reserve(n); }

  uint32_t Value(size_t i) const { return i < values_.size() ? values_[i] : 0; }
  // Makes the value list at least i + 1 long (new values 0).
  void SetValue(size_t i, uint32_t v) {
    if (values_.size() <= i) values_.resize(i + 1, 0);
    values_[i] = v;
  }

  // Index of the first entry equal to s, or -1.
  ptrdiff_t IndexOf(std::string_view s) const;

  const std::vector<str>& Items() const { return items_; }
  std::vector<str>::const_iterator begin() const { return items_.begin(); }
  std::vector<str>::const_iterator end() const { return items_.end(); }

  friend bool operator==(const strs& a, const strs& b);

private:
  std::vector<str> items_;
  std::vector<uint32_t> values_;
};

// A byte that starts a two-byte character: 0x81-0x9F or 0xE0-0xFC.
inline bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Position after the character at p (+2 for a lead byte, +1 otherwise); stays at the
// terminating zero. A lead byte right before the zero counts as one character.
const char* NextChar(const char* p);
// The same on a bounded view: byte index after the character at byte index i (i < s.size()).
size_t NextCharIndex(std::string_view s, size_t i);

size_t CharCount(std::string_view s);

// Characters [start, start + count) of s, both clipped to the end. byteOffset, when given,
// receives the byte offset of character `start` (s.size() when it lies past the end).
str SubChars(std::string_view s, size_t start, size_t count, size_t* byteOffset = nullptr);

// Byte index of the last character of s; s.size() for an empty s.
size_t LastChar(std::string_view s);

// Byte index of the first one-byte character c (second bytes are skipped); -1 when none.
ptrdiff_t FindByte(std::string_view s, char c);

// ASCII letters to upper case; two-byte characters stay as they are.
str ToUpper(std::string_view s);
str ToLower(std::string_view s);

enum TrimMode : unsigned {
  kTrimAll = 1,    // remove every character of the set, not only one
  kTrimLeft = 2,
  kTrimRight = 4,
};
// Removes one-byte characters of `set` at the ends named by `mode`.
str Trim(std::string_view s, std::string_view set = " \t", unsigned mode = 7);

// Splits s at every one-byte delimiter and appends the fields to list.
void Split(strs& list, std::string_view s, std::string_view delimiters, bool skipEmpty);

str ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// Folds katakana ァ..ン to hiragana (two-byte characters at even offsets only); with withVu
// every ヴ then becomes う゛.
str ToHiragana(std::string_view s, bool withVu = false);

// Lead * 256 + second byte for a two-byte character, else the byte. 0 at the end of s.
uint32_t CharCode(const char* p);
uint32_t CharCodeAt(std::string_view s, size_t i);

// The character of a code: printable one-byte characters, defined two-byte characters of
// code page 932 with leads 0x81-0x9F and 0xE0-0xEF; otherwise empty.
str CodeToText(uint32_t code);

// printf-style formatting of any length; a null or empty format gives "". The result ends
// at the first zero byte written (a "%c" of 0), as a C string would.
str Format(const char* format, ...) UCHIKO_PRINTF_FORMAT(1, 2);
str VFormat(const char* format, va_list args);

// Flags of Compare.
constexpr uint32_t kCompareBytes = 0x8000000;
constexpr uint32_t kCompareIgnoreCase = 0x9000000;
// kCompareBytes: byte order (<0, 0, >0); kCompareIgnoreCase: the same ignoring ASCII case;
// other flags: the locale's collation, as -1, 0 or 1.
int Compare(std::string_view a, std::string_view b, uint32_t flags);

// Called with (bytes read so far, file size, user value) while a file is read.
using ProgressFn = std::function<void(uint64_t done, uint64_t total, void* user)>;

// Reads the text file at the program path `path` into lines (CR, LF, CR LF or a zero byte
// end a line). A DOS end-of-file mark (Ctrl-Z, 0x1A) that is the last byte, or that only one
// line break follows, ends the text there and is no line; any other Ctrl-Z is text.
// Returns 0, or -1 when the file cannot be opened (list is then untouched).
int ReadLines(strs& list, std::string_view path, const ProgressFn& progress = nullptr,
              void* user = nullptr);
// The bytes ReadLines splits, read the same way (same progress calls), end-of-file mark
// included. Returns 0, or -1 when the file cannot be opened (data is then untouched).
int ReadText(std::string& data, std::string_view path, const ProgressFn& progress = nullptr,
             void* user = nullptr);
// The line splitting of ReadLines on bytes already in memory, final Ctrl-Z rule included.
void SplitLines(strs& list, std::string_view data);
// The same lines as views into data (valid while data is), appended to list.
void SplitLineViews(std::vector<std::string_view>& list, std::string_view data);
// Index of the first CR, LF or zero byte of data at or after `from`, or data.size(). One
// forward pass, eight bytes at a time.
size_t FindLineBreak(std::string_view data, size_t from);

}  // namespace uchiko
