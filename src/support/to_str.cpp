/*
 * Turns values into ini-file text and reads them back, with numbers always in the "C" locale. On
 * the writing side, CToStrDefault keeps one printf format per slot, and Render uses FindConversion
 * to locate that format's single conversion and splice in the length modifier matching the
 * argument. FormatC then formats it inside a CLocaleScope. On the reading side, the FromStr
 * overloads pass to ReadSigned, ReadUnsigned, ReadFloat or ReadChar. The numeric readers copy only
 * the parsable prefix through CNumberText, run strto* under CLocaleScope, clamp to the target type
 * and report the bytes used. The "FLT_MAX", "FLT_MIN" and "FLT_NAN" words written by ToStr are
 * read back by ReadSpecialFloat, and CValueReader calls FromStr repeatedly, using SkipSeparators
 * between values.
 */
#include "support/to_str.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include <clocale>
#if !defined(_WIN32)
#include <locale.h>
#endif

namespace uchiko {
namespace {

// The GUI toolkit switches the process to the user's locale, where printf and strtod would
// use a decimal comma; ini files must read the same everywhere, so numbers go through "C".
class CLocaleScope {
public:
#if defined(_WIN32)
  // Windows has no uselocale: the thread takes a locale of its own for the moment.
  CLocaleScope() : mode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
    // setlocale may return null; previous_ then stays empty and the destructor leaves LC_NUMERIC
    // as "C". The name is copied because the returned pointer may be overwritten by the next
    // setlocale call.
    if (const char* current = std::setlocale(LC_NUMERIC, nullptr)) previous_ = current;
    std::setlocale(LC_NUMERIC, "C");
  }
  // Undoes the constructor in reverse order: the locale name first, then the per-thread mode,
  // unless _configthreadlocale reported failure with -1.
  ~CLocaleScope() {
    if (!previous_.empty()) std::setlocale(LC_NUMERIC, previous_.c_str());
    if (mode_ != -1) _configthreadlocale(mode_);
  }

private:
  int mode_;
  std::string previous_;
#else
  CLocaleScope() {
    // Created once and shared by every scope. If newlocale fails it is zero, and the scope then
    // changes nothing.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // uselocale returns the thread's previous locale, which the destructor puts back.
    if (c) previous_ = uselocale(c);
  }
  ~CLocaleScope() {
    if (previous_) uselocale(previous_);
  }

private:
  locale_t previous_ = static_cast<locale_t>(0);
#endif
  // A copy would restore the saved locale a second time.
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;
};

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtol and strtod need a terminated string: copy only the part they could consume (leading
// white space, then signs, digits, letters, "." "_" "(" ")"), so a long value is not copied.
class CNumberText {
public:
  // Example: for "  12,3" the scan takes the two spaces and "12", then stops at ",", so n = 4.
  // Letters are kept so that "0x1F", exponents and words like "inf" still reach strto*.
  explicit CNumberText(std::string_view text) {
    size_t n = 0;
    while (n < text.size() && IsCSpace(text[n])) ++n;
    while (n < text.size() && MayBelong(static_cast<unsigned char>(text[n]))) ++n;
    // Prefixes of up to 95 bytes use the inline buffer; longer ones go to big_. p_ points at
    // whichever of the two holds the copy.
    if (n < sizeof(small_)) {
      std::memcpy(small_, text.data(), n);
      small_[n] = '\0';
      p_ = small_;
    } else {
      big_.assign(text.data(), n);
      p_ = big_.c_str();
    }
  }
  const char* c_str() const { return p_; }

private:
  static bool MayBelong(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c == '+' || c == '-' || c == '.' || c == '_' || c == '(' || c == ')';
  }
  char small_[96];
  std::string big_;
  const char* p_;
};

void SetUsed(size_t* used, size_t n) {
  if (used) *used = n;
}

template <class T>
bool ReadSigned(std::string_view text, T& value, size_t* used) {
  CNumberText t(text);
  char* end = nullptr;
  long long r;
  {
    CLocaleScope c;
    // Base 0 picks decimal, "0x" hex or leading-0 octal. Because the copy starts at text[0], end -
    // c_str() is also the byte count in the caller's text.
    r = std::strtoll(t.c_str(), &end, 0);
  }
  size_t n = static_cast<size_t>(end - t.c_str());
  SetUsed(used, n);
  if (n == 0) {
    value = 0;
    return false;
  }
  // strtoll already clamps to its own range; narrower types clamp the same way.
  if (r > static_cast<long long>(std::numeric_limits<T>::max())) r = std::numeric_limits<T>::max();
  if (r < static_cast<long long>(std::numeric_limits<T>::min())) r = std::numeric_limits<T>::min();
  value = static_cast<T>(r);
  return true;
}

template <class T>
bool ReadUnsigned(std::string_view text, T& value, size_t* used) {
  CNumberText t(text);
  char* end = nullptr;
  unsigned long long r;
  int err;
  {
    CLocaleScope c;
    // Cleared so that an ERANGE seen afterwards can only come from this strtoull call.
    errno = 0;
    r = std::strtoull(t.c_str(), &end, 0);
    err = errno;
  }
  size_t n = static_cast<size_t>(end - t.c_str());
  SetUsed(used, n);
  if (n == 0) {
    value = 0;
    return false;
  }
  const unsigned long long max = std::numeric_limits<T>::max();
  // Out of range in either direction, for example a 30-digit negative text, gives the type's
  // largest value.
  if (err == ERANGE) {
    value = std::numeric_limits<T>::max();
    return true;
  }
  const char* p = t.c_str();
  while (IsCSpace(*p)) ++p;
  // Example for unsigned short: "-1" gives r = 2^64-1, so magnitude is 1 and the value is 0 - 1 =
  // 65535. "-70000" has magnitude 70000 > 65535, so the value is 65535.
  if (*p == '-') {
    // strtoul negates in its own width: "-1" is the type's largest value, and a magnitude
    // beyond the type gives the largest value, whatever width the library's long has.
    unsigned long long magnitude = 0 - r;
    value = magnitude > max ? std::numeric_limits<T>::max()
                            : static_cast<T>(T(0) - static_cast<T>(magnitude));
  } else {
    value = r > max ? std::numeric_limits<T>::max() : static_cast<T>(r);
  }
  return true;
}

// Compares ASCII letters only; any other byte must match exactly.
bool StartsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = text[i], b = word[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// The writer's special texts, so that every text it produces reads back.
template <class T>
bool ReadSpecialFloat(std::string_view text, T& value, size_t* used) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string_view rest = text.substr(i);
  T v;
  if (StartsWithNoCase(rest, "FLT_MAX")) {
    v = std::numeric_limits<T>::max();
  } else if (StartsWithNoCase(rest, "FLT_MIN")) {
    v = std::numeric_limits<T>::min();
  } else if (StartsWithNoCase(rest, "FLT_NAN")) {
    v = std::numeric_limits<T>::quiet_NaN();
  } else {
    return false;
  }
  value = negative ? -v : v;
  // All three words are seven characters long, and the count includes the skipped white space and
  // sign. Example: " -flt_max" gives used 9 and value -max.
  SetUsed(used, i + 7);
  return true;
}

template <class T>
bool ReadFloat(std::string_view text, T& value, size_t* used) {
  // Tried before strtod, which would read none of these words and report 0 bytes used.
  if (ReadSpecialFloat(text, value, used)) return true;
  CNumberText t(text);
  char* end = nullptr;
  T r;
  {
    CLocaleScope c;
    if constexpr (std::is_same_v<T, float>) {
      // strtof rounds once; strtod followed by a cast would round twice and overflow
      // the float range undefined.
      r = std::strtof(t.c_str(), &end);
    } else {
      r = std::strtod(t.c_str(), &end);
    }
  }
  size_t n = static_cast<size_t>(end - t.c_str());
  SetUsed(used, n);
  value = n == 0 ? T(0) : r;
  return n != 0;
}

template <class T>
bool ReadChar(std::string_view text, T& value, size_t* used) {
  // No white space is skipped and no digits are parsed: "7" gives the byte '7', not the number 7.
  SetUsed(used, text.empty() ? 0 : 1);
  value = text.empty() ? T(0) : static_cast<T>(text[0]);
  return !text.empty();
}

// ---------------------------------------------------------------- formats

bool IsIntegerConversion(char c) {
  // 'c' counts as an integer conversion because character slots pass their value as an int.
  return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X' || c == 'c';
}
bool IsFloatConversion(char c) {
  return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' ||
         c == 'A';
}

struct Conversion {
  size_t lengthStart;  // where the length modifier is or would be
  size_t at;           // the conversion character
};

// The one conversion of a format, if it has exactly one that fits the slot.
std::optional<Conversion> FindConversion(std::string_view format, bool floatSlot) {
  std::optional<Conversion> found;
  // The '\0' test matters because strchr would otherwise match the string's own terminator.
  auto in = [](char c, const char* set) { return c != '\0' && std::strchr(set, c); };
  for (size_t i = 0; i < format.size(); ++i) {
    // printf stops at a zero byte, so a format containing one is refused outright.
    if (format[i] == '\0') return std::nullopt;
    if (format[i] != '%') continue;
    // "%%" prints a literal percent sign and takes no argument, so it is skipped.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    // The scan goes over flags, width, precision and length. A "*" is not in any of these sets, so
    // it ends up as the conversion character and the format is refused.
    size_t j = i + 1;
    while (j < format.size() && in(format[j], "-+ #0")) ++j;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    if (j < format.size() && format[j] == '.') {
      ++j;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    }
    size_t lengthStart = j;
    while (j < format.size() && in(format[j], "hlLqjzt")) ++j;
    // A second conversion, as in "%d%d", or a specification cut off at the end of the format is
    // refused.
    if (found || j >= format.size()) return std::nullopt;
    if (floatSlot ? !IsFloatConversion(format[j]) : !IsIntegerConversion(format[j]))
      return std::nullopt;
    found = Conversion{lengthStart, j};
    i = j;
  }
  // A format with no conversion at all, such as "abc", yields nullopt here.
  return found;
}

str FormatC(const char* format, ...) {
  va_list args;
  char buffer[64];
  CLocaleScope c;
  va_start(args, format);
  // vsnprintf returns the full length needed, without the terminator, even when that exceeds the
  // 64-byte buffer.
  int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (n < 0) return str();
  // "%c" of 0 writes a zero byte; the text ends there.
  if (static_cast<size_t>(n) < sizeof(buffer)) return str(buffer, strnlen(buffer, n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  // The first pass used up the va_list, so it is started again for the full-size pass.
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  big.resize(strnlen(big.data(), static_cast<size_t>(n)));
  return big;
}

// One value through a slot's format, with the length modifier that matches the argument
// actually passed: "%Ld" or "%d" must never make printf read the wrong width.
template <class Arg>
str Render(const str& format, Arg arg) {
  std::optional<Conversion> c = FindConversion(format, std::is_floating_point_v<Arg>);
  if (!c) return str();  // SetFormat takes no such format
  const char* length = "";
  if constexpr (std::is_integral_v<Arg>) {
    if (format[c->at] == 'c') {
      // Any length modifier is dropped because the argument goes in as int. Example: "[%lc]"
      // becomes "[%c]".
      return FormatC((format.substr(0, c->lengthStart) + format.substr(c->at)).c_str(),
                     static_cast<int>(arg));
    }
    // Example: a long long argument with the default "%Ld" becomes "%lld". An int argument
    // formatted with "%Ld" loses the "L" and becomes "%d".
    if constexpr (sizeof(Arg) > sizeof(int)) {
      length = std::is_same_v<Arg, long> || std::is_same_v<Arg, unsigned long> ? "l" : "ll";
    }
  }
  // Floating arguments always arrive as double (ToStr(float) widens them), so any user length
  // modifier is removed: "%Lf" becomes "%f".
  return FormatC((format.substr(0, c->lengthStart) + length + format.substr(c->at)).c_str(), arg);
}

}  // namespace

// ---------------------------------------------------------------- CToStrDefault

CToStrDefault::CToStrDefault()
    : formats_{"%c", "%c", "%d", "%u", "%Ld", "%Lu", "%f"} {}

bool CToStrDefault::SetFormat(Slot slot, std::string_view format) {
  if (slot < 0 || slot >= kSlotCount) return false;
  // The format is cut before it is checked, so the check sees exactly what gets stored. A
  // conversion lying past byte 15 is therefore refused.
  str cut(format.substr(0, kMaxFormat));
  if (!FindConversion(cut, slot == kFloat)) return false;
  formats_[slot] = std::move(cut);
  return true;
}

str CToStrDefault::ToStr(char v) const {
  // Passed as an int so that "%c" reads a full vararg. If the slot's format is set to "%d", the
  // character's code is printed instead.
  return Render(formats_[kSignedChar], static_cast<int>(v));
}
str CToStrDefault::ToStr(signed char v) const {
  return Render(formats_[kSignedChar], static_cast<int>(v));
}
str CToStrDefault::ToStr(short v) const {
  return Render(formats_[kSigned], static_cast<int>(v));
}
str CToStrDefault::ToStr(int v) const { return Render(formats_[kSigned], v); }
str CToStrDefault::ToStr(long v) const { return Render(formats_[kSigned], v); }
str CToStrDefault::ToStr(long long v) const {
  return Render(formats_[kSigned64], v);
}
str CToStrDefault::ToStr(unsigned char v) const {
  return Render(formats_[kUnsignedChar], static_cast<int>(v));
}
str CToStrDefault::ToStr(unsigned short v) const {
  return Render(formats_[kUnsigned], static_cast<unsigned>(v));
}
str CToStrDefault::ToStr(unsigned int v) const {
  return Render(formats_[kUnsigned], v);
}
str CToStrDefault::ToStr(unsigned long v) const {
  return Render(formats_[kUnsigned], v);
}
str CToStrDefault::ToStr(unsigned long long v) const {
  return Render(formats_[kUnsigned64], v);
}
str CToStrDefault::ToStr(bool v) const {
  // A bool is written through the signed slot as 1 or 0; FromStr reads both back.
  return Render(formats_[kSigned], v ? 1 : 0);
}
str CToStrDefault::ToStr(float v) const {
  // NaN is tested first because it compares unequal to everything. FLT_MIN is the smallest normal
  // float, not the smallest positive one.
  if (std::isnan(v)) return "FLT_NAN";
  if (v == FLT_MIN) return "FLT_MIN";
  if (v == FLT_MAX) return "FLT_MAX";
  return Render(formats_[kFloat], static_cast<double>(v));
}
// A double NaN is not turned into a word here; it goes through the format like any other value.
str CToStrDefault::ToStr(double v) const {
  // Doubles use the same FLT_ words, and ReadSpecialFloat maps them to the reading type's own
  // limits, so a double reads back as DBL_MAX or DBL_MIN.
  if (v == DBL_MIN) return "FLT_MIN";
  if (v == DBL_MAX) return "FLT_MAX";
  return Render(formats_[kFloat], v);
}

CToStrDefault& DefaultToStr() {
  static CToStrDefault instance;
  return instance;
}

// ---------------------------------------------------------------- readers

bool FromStr(std::string_view text, char& value, size_t* used) {
  return ReadChar(text, value, used);
}
bool FromStr(std::string_view text, signed char& value, size_t* used) {
  return ReadChar(text, value, used);
}
bool FromStr(std::string_view text, unsigned char& value, size_t* used) {
  return ReadChar(text, value, used);
}
bool FromStr(std::string_view text, short& value, size_t* used) {
  return ReadSigned(text, value, used);
}
bool FromStr(std::string_view text, int& value, size_t* used) {
  return ReadSigned(text, value, used);
}
bool FromStr(std::string_view text, long& value, size_t* used) {
  return ReadSigned(text, value, used);
}
bool FromStr(std::string_view text, long long& value, size_t* used) {
  return ReadSigned(text, value, used);
}
bool FromStr(std::string_view text, unsigned short& value, size_t* used) {
  return ReadUnsigned(text, value, used);
}
bool FromStr(std::string_view text, unsigned int& value, size_t* used) {
  return ReadUnsigned(text, value, used);
}
bool FromStr(std::string_view text, unsigned long& value, size_t* used) {
  return ReadUnsigned(text, value, used);
}
bool FromStr(std::string_view text, unsigned long long& value, size_t* used) {
  return ReadUnsigned(text, value, used);
}

// A number is tried first, so "0" is false and "10" is true.
bool FromStr(std::string_view text, bool& value, size_t* used) {
  unsigned long long n = 0;
  if (ReadUnsigned(text, n, used)) {
    value = n != 0;
    return true;
  }
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  std::string_view word = text.substr(i);
  // Only the first letter decides the value. "Tx" reads as true using 1 byte, while "true" uses 4.
  if (!word.empty() && (word[0] == 'T' || word[0] == 't')) {
    value = true;
    SetUsed(used, i + (StartsWithNoCase(word, "TRUE") ? 4 : 1));
    return true;
  }
  if (!word.empty() && (word[0] == 'F' || word[0] == 'f')) {
    value = false;
    SetUsed(used, i + (StartsWithNoCase(word, "FALSE") ? 5 : 1));
    return true;
  }
  value = false;
  SetUsed(used, 0);
  return false;
}

bool FromStr(std::string_view text, float& value, size_t* used) {
  return ReadFloat(text, value, used);
}
bool FromStr(std::string_view text, double& value, size_t* used) {
  return ReadFloat(text, value, used);
}

bool FromStr(std::string_view text, str& value, size_t* used) {
  // An empty text reads nothing, so a reader loop over texts ends.
  value.assign(text.data(), text.size());
  SetUsed(used, text.size());
  return !text.empty();
}

// ---------------------------------------------------------------- CValueReader

size_t CValueReader::SkipSeparators(bool beforeTruth) const {
  // Example: for "200,10,True", after the 10 pos_ is 6. A bool read stops at "T" (index 7), while
  // an int read skips "Tru" and stops at the "e" at index 10.
  size_t i = pos_;
  while (i < text_.size()) {
    char c = text_[i];
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e')
      break;
    if (beforeTruth && (c == 'T' || c == 't' || c == 'F' || c == 'f')) break;
    ++i;
  }
  return i;
}

}  // namespace uchiko
