// The text form of every number and flag the program writes to an ini file, and the readers
// that turn those texts back into values.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "support/text.h"

namespace uchiko {

// Turns one value into its text. The operations keep this order: char, signed char, short,
// int, long, long long, unsigned char, unsigned short, unsigned int, unsigned long,
// unsigned long long, bool, float, double.
class CToStr {
public:
  virtual ~CToStr() = default;

  virtual str ToStr(char v) const = 0;
  virtual str ToStr(signed char v) const = 0;
  virtual str ToStr(short v) const = 0;
  virtual str ToStr(int v) const = 0;
  virtual str ToStr(long v) const = 0;
  virtual str ToStr(long long v) const = 0;
  virtual str ToStr(unsigned char v) const = 0;
  virtual str ToStr(unsigned short v) const = 0;
  virtual str ToStr(unsigned int v) const = 0;
  virtual str ToStr(unsigned long v) const = 0;
  virtual str ToStr(unsigned long long v) const = 0;
  virtual str ToStr(bool v) const = 0;
  virtual str ToStr(float v) const = 0;
  virtual str ToStr(double v) const = 0;

  // A pointer would otherwise turn into bool and be written as "1".
  str ToStr(const char*) const = delete;
};

// The printf-style converter. Floats equal to the type's largest or smallest normal value
// are written "FLT_MAX" / "FLT_MIN" (for double too), a float NaN "FLT_NAN".
class CToStrDefault : public CToStr {
public:
  enum Slot : int {
    kSignedChar,    // char, signed char: "%c"
    kUnsignedChar,  // unsigned char: "%c"
    kSigned,        // short, int, long, bool: "%d"
    kUnsigned,      // unsigned short, unsigned int, unsigned long: "%u"
    kSigned64,      // long long: "%Ld"
    kUnsigned64,    // unsigned long long: "%Lu"
    kFloat,         // float, double: "%f"
    kSlotCount
  };
  static constexpr size_t kMaxFormat = 15;

  CToStrDefault();

  // Cuts `format` to 15 characters and takes it when it has exactly one conversion that fits
  // the slot (integer slots: d i u o x X c; the float slot: f F e E g G a A; no "*").
  // Otherwise returns false and keeps the old format: a wrong one would make printf read
  // an argument that is not there.
  bool SetFormat(Slot slot, std::string_view format);
  const str& GetFormat(Slot slot) const { return formats_[slot]; }

  str ToStr(char v) const override;
  str ToStr(signed char v) const override;
  str ToStr(short v) const override;
  str ToStr(int v) const override;
  str ToStr(long v) const override;
  str ToStr(long long v) const override;
  str ToStr(unsigned char v) const override;
  str ToStr(unsigned short v) const override;
  str ToStr(unsigned int v) const override;
  str ToStr(unsigned long v) const override;
  str ToStr(unsigned long long v) const override;
  str ToStr(bool v) const override;
  str ToStr(float v) const override;
  str ToStr(double v) const override;
  using CToStr::ToStr;

private:
  std::array<str, kSlotCount> formats_;
};

// The program's one converter.
CToStrDefault& DefaultToStr();

// Readers: each reads one value from the start of `text`, always assigns `value` (0, false or
// empty when nothing could be read), returns whether a value was read and puts the number of
// bytes used into `used`.
//  - integers: strtol / strtoul style with automatic base (decimal, "0x" hex, leading-0
//    octal), leading white space skipped; values outside the type are clamped, and a negative
//    text read as unsigned wraps within the type's width as strtoul does for its own width.
//  - bool: a number as for unsigned (non-zero is true); otherwise a word starting with "T" or
//    "F" in any case, which uses the whole word "True" / "False" when it is there.
//  - float, double: strtod style, plus "FLT_MAX", "FLT_MIN" (the reading type's largest and
//    smallest normal value) and "FLT_NAN", optionally signed, in any case.
//  - characters: the first byte.  str: the whole text (not read when it is empty).
// Numbers are read and written in the "C" locale whatever the process locale is.
bool FromStr(std::string_view text, char& value, size_t* used = nullptr);
bool FromStr(std::string_view text, signed char& value, size_t* used = nullptr);
bool FromStr(std::string_view text, short& value, size_t* used = nullptr);
bool FromStr(std::string_view text, int& value, size_t* used = nullptr);
bool FromStr(std::string_view text, long& value, size_t* used = nullptr);
bool FromStr(std::string_view text, long long& value, size_t* used = nullptr);
bool FromStr(std::string_view text, unsigned char& value, size_t* used = nullptr);
bool FromStr(std::string_view text, unsigned short& value, size_t* used = nullptr);
bool FromStr(std::string_view text, unsigned int& value, size_t* used = nullptr);
bool FromStr(std::string_view text, unsigned long& value, size_t* used = nullptr);
bool FromStr(std::string_view text, unsigned long long& value, size_t* used = nullptr);
bool FromStr(std::string_view text, bool& value, size_t* used = nullptr);
bool FromStr(std::string_view text, float& value, size_t* used = nullptr);
bool FromStr(std::string_view text, double& value, size_t* used = nullptr);
bool FromStr(std::string_view text, str& value, size_t* used = nullptr);

// Reads values one after another from a text such as "200,10,1". After each value it skips
// everything that cannot belong to a number (all but digits, "+", "-", ".", "E", "e"); before
// a truth value it also stops at "T"/"F" in any case, so that "200,10,True" reads the word
// instead of skipping into it. Nothing is skipped before the first value.
class CValueReader {
public:
  explicit CValueReader(std::string_view text) : text_(text) {}

  // False when no value could be read here; the position then stays where it was.
  template <class T>
  bool Read(T& value) {
    size_t start = skipPending_ ? SkipSeparators(std::is_same_v<T, bool>) : pos_;
    size_t used = 0;
    if (!FromStr(text_.substr(start), value, &used)) return false;
    pos_ = start + used;
    skipPending_ = true;
    return true;
  }

  // Byte offset just after the last value read.
  size_t Position() const { return pos_; }

private:
  // Where the next value starts after skipping from pos_.
  size_t SkipSeparators(bool beforeTruth) const;

  std::string_view text_;
  size_t pos_ = 0;
  bool skipPending_ = false;
};

}  // namespace uchiko
