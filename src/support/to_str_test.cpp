/*
 * Tests the text conversions the settings file depends on. Every value CToStrDefault writes must
 * come back whole through FromStr of the same type. The default and replaced printf formats must
 * give fixed texts. FromStr must keep its base, clamping, truth-word and special-float rules, and
 * CValueReader must step through separated values. Samples supplies the values for each type, and
 * ExpectReads runs tables of texts. Each case checks the returned flag, the count of characters
 * used and the value left in the target.
 */
#include "support/to_str.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace uchiko {
namespace {

// Picks the values each type's round trip is tried on: both bools, every nonzero byte for one-byte
// integers, the range ends and small values near 8 and 256 for wider integers, and for floating
// types both zeros, exact binary fractions, limits, infinities and NaN.
template <class T>
std::vector<T> Samples() {
  using L = std::numeric_limits<T>;
  std::vector<T> v;
  // bool is an integral type too, so it has to be caught first or it would fall into one of the
  // integer branches.
  if constexpr (std::is_same_v<T, bool>) {
    v = {false, true};
  } else if constexpr (std::is_integral_v<T> && sizeof(T) == 1) {
    // Every byte; 0 is written as the empty text and has its own test.
    for (int i = L::min(); i <= L::max(); ++i)
      if (i != 0) v.push_back(static_cast<T>(i));
  } else if constexpr (std::is_integral_v<T>) {
    // The casts are needed because L::min() + 1 and L::max() - 1 promote to int for narrow types.
    // For unsigned types min is 0, so min + 1 repeats the sample 1, which does no harm.
    v = {L::min(), static_cast<T>(L::min() + 1), 0, 1, 7, 8, 9, 10, 255, 256,
         static_cast<T>(L::max() - 1), L::max()};
    // Negatives are added only where they fit; -12345 is still inside short's range down to
    // -32768.
    if constexpr (std::is_signed_v<T>) {
      v.push_back(-1);
      v.push_back(-8);
      v.push_back(-12345);
    }
  } else {
    // "%f" keeps six decimals, so only values that need no more than that come back whole
    // (-min is "-0.000000"); the writer's special texts cover max and min.
    v = {0,        -T(0),    T(0.5),        T(-2.25),       T(123456.5),     T(3.141592),
         T(1e6),   T(1e30),  T(-1e30),      L::max(),       L::min(),        L::lowest(),
         T(16777216),        L::infinity(), -L::infinity(), L::quiet_NaN()};
    // These values only fit a double exactly: 9007199254740992 is 2^53, 1e300 gives a long run of
    // integer digits under "%f", and 0.1 prints as "0.100000" and reads back to the same nearest
    // double.
    if constexpr (std::is_same_v<T, double>) {
      v.push_back(9007199254740992.0);
      v.push_back(1e300);
      v.push_back(0.1);
    }
  }
  return v;
}

// The fixture is empty; it only carries TypeParam into each typed test.
template <class T>
class ToStrRoundTrip : public ::testing::Test {};

using AllTypes = ::testing::Types<char, signed char, short, int, long, long long, unsigned char,
                                  unsigned short, unsigned int, unsigned long,
                                  unsigned long long, bool, float, double>;
// char, signed char and unsigned char are three distinct types, so each is run through its own
// ToStr and FromStr overloads.
TYPED_TEST_SUITE(ToStrRoundTrip, AllTypes);

// Whatever the writer produces, the reader of the same type must give the value back: the
// text is all that survives in the settings file.
TYPED_TEST(ToStrRoundTrip, EveryWrittenTextReadsBack) {
  using T = TypeParam;
  for (T v : Samples<T>()) {
    str text = DefaultToStr().ToStr(v);
    T back{};
    // The value 99 is a sentinel: a FromStr that never sets the count fails the check below.
    size_t used = 99;
    ASSERT_TRUE(FromStr(text, back, &used)) << "text '" << text << "'";
    // The whole text must be consumed, so any trailing character the writer adds is caught here.
    EXPECT_EQ(used, text.size()) << "text '" << text << "'";
    if constexpr (std::is_floating_point_v<T>) {
      // NaN never compares equal, so only its NaN-ness is checked and the equality below is
      // skipped.
      if (std::isnan(v)) {
        EXPECT_TRUE(std::isnan(back)) << text;
        continue;
      }
      // -0.0 must stay negative: "-0.000000".
      EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
    }
    // 0.0 == -0.0 passes, which is why the sign is compared separately above. DBL_MAX passes here
    // through its "FLT_MAX" text.
    EXPECT_EQ(back, v) << "text '" << text << "'";
  }
}

TEST(ToStrDefault, WritesTheFileForms) {
  // One shared instance, so these are the formats a fresh process writes with.
  const CToStrDefault& c = DefaultToStr();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    str got;
    str want;
  } cases[] = {
      {"0.5", c.ToStr(0.5), "0.500000"},
      {"DBL_MAX", c.ToStr(DBL_MAX), "FLT_MAX"},
      {"DBL_MIN", c.ToStr(DBL_MIN), "FLT_MIN"},
      {"FLT_MAX", c.ToStr(FLT_MAX), "FLT_MAX"},
      {"FLT_MIN", c.ToStr(FLT_MIN), "FLT_MIN"},
      {"float NaN", c.ToStr(std::numeric_limits<float>::quiet_NaN()), "FLT_NAN"},
      // Only the reading type's own limits are special.
      {"FLT_MIN as double", c.ToStr(static_cast<double>(FLT_MIN)), "0.000000"},
      {"FLT_MAX as double", c.ToStr(static_cast<double>(FLT_MAX)),
       "340282346638528859811704183484516925440.000000"},
      {"inf", c.ToStr(inf), "inf"},
      {"-inf", c.ToStr(-inf), "-inf"},
      {"true", c.ToStr(true), "1"},
      {"false", c.ToStr(false), "0"},
      {"int", c.ToStr(-5), "-5"},
      {"short", c.ToStr(static_cast<short>(-32768)), "-32768"},
      {"unsigned", c.ToStr(4294967295u), "4294967295"},
      {"long long", c.ToStr(std::numeric_limits<long long>::min()), "-9223372036854775808"},
      {"unsigned long long", c.ToStr(std::numeric_limits<unsigned long long>::max()),
       "18446744073709551615"},
      {"char", c.ToStr('A'), "A"},
      {"unsigned char", c.ToStr(static_cast<unsigned char>(0x82)), "\x82"},
      {"char 0", c.ToStr('\0'), ""},
  };
  // Each text was produced when the table was built; the loop only compares.
  for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
}

// On a 64-bit long the maximum is 2^63 - 1, which a 32-bit conversion could not show.
TEST(ToStrDefault, LongUsesItsFullWidth) {
  // "%d" with a 64-bit long must not print a truncated or garbage value.
  long big = std::numeric_limits<long>::max();
  str text = DefaultToStr().ToStr(big);
  long back = 0;
  ASSERT_TRUE(FromStr(text, back));
  EXPECT_EQ(back, big);
}

TEST(ToStrDefault, CharZeroReadsAsNothing) {
  char c = 'x';
  size_t used = 9;
  // Character 0 is written as the empty text, and reading the empty text fails.
  EXPECT_FALSE(FromStr(DefaultToStr().ToStr('\0'), c, &used));
  // A failed read still writes the target: 'x' becomes '\0' and the count becomes 0.
  EXPECT_EQ(c, '\0');
  EXPECT_EQ(used, 0u);
}

TEST(ToStrDefault, SetFormatTakesOnlyFormatsThatFitTheSlot) {
  using S = CToStrDefault;
  // A cut-to-15 example: "aaaaaaaaaaaaaa%d" has 14 a's plus "%d", 16 characters in all. Cut to 15
  // it ends in a bare "%" with no conversion, so it is refused and the default "%d" stays. "%c" of
  // 42 gives "*".
  struct Case {
    S::Slot slot;
    const char* format;
    bool taken;
    const char* want;  // ToStr of the slot's sample (255 / 42 / 0.5) after the call
  } cases[] = {
      {S::kUnsigned, "%08X", true, "000000FF"},
      {S::kUnsigned, "%#x", true, "0xff"},
      {S::kSigned, "%5d", true, "   42"},
      {S::kSigned, "100%% %d", true, "100% 42"},
      {S::kSigned, "%c", true, "*"},
      {S::kSigned, "%ld", true, "42"},
      {S::kFloat, "%.2f", true, "0.50"},
      {S::kFloat, "%g", true, "0.5"},
      {S::kFloat, "%Lf", true, "0.500000"},
      // Cut to 15 characters first.
      {S::kSigned, "%dabcdefghijklmnop", true, "42abcdefghijklm"},
      {S::kSigned, "aaaaaaaaaaaaaa%d", false, "42"},
      {S::kSigned, "%s", false, "42"},
      {S::kSigned, "%d%d", false, "42"},
      {S::kSigned, "%*d", false, "42"},
      {S::kSigned, "plain", false, "42"},
      {S::kSigned, "%f", false, "42"},
      {S::kFloat, "%d", false, "0.500000"},
      {S::kFloat, "%n", false, "0.500000"},
  };
  for (const Case& k : cases) {
    // A fresh instance for each case, so a refused format shows the untouched default and no
    // earlier case leaks in.
    CToStrDefault c;
    EXPECT_EQ(c.SetFormat(k.slot, k.format), k.taken) << k.format;
    str got = k.slot == S::kUnsigned ? c.ToStr(255u)
              : k.slot == S::kFloat  ? c.ToStr(0.5)
                                     : c.ToStr(42);
    EXPECT_EQ(got, k.want) << k.format;
    // The long types must share the slot of their int counterparts, so they follow the same
    // format.
    if (k.slot == S::kUnsigned) {
      EXPECT_EQ(c.ToStr(255ul), k.want) << k.format;
    }
    if (k.slot == S::kSigned) {
      EXPECT_EQ(c.ToStr(42L), k.want) << k.format;
    }
  }
}

TEST(ToStrDefault, StartsWithTheFileFormats) {
  CToStrDefault c;
  EXPECT_EQ(c.GetFormat(CToStrDefault::kSignedChar), "%c");
  EXPECT_EQ(c.GetFormat(CToStrDefault::kUnsignedChar), "%c");
  EXPECT_EQ(c.GetFormat(CToStrDefault::kSigned), "%d");
  EXPECT_EQ(c.GetFormat(CToStrDefault::kUnsigned), "%u");
  EXPECT_EQ(c.GetFormat(CToStrDefault::kSigned64), "%Ld");
  EXPECT_EQ(c.GetFormat(CToStrDefault::kUnsigned64), "%Lu");
  EXPECT_EQ(c.GetFormat(CToStrDefault::kFloat), "%f");
}

// One expectation for ExpectReads: whether FromStr returns true, how many characters it reports
// used, and the target's value afterwards.
template <class T>
struct ReadCase {
  const char* text;
  bool read;
  size_t used;
  T value;
};

template <class T>
void ExpectReads(const std::vector<ReadCase<T>>& cases) {
  for (const auto& k : cases) {
    T v{};
    // The seed 77 is not 0, so a case expecting 0 after a failed read proves that the read reset
    // the target. str has no such constructor and keeps its empty default.
    if constexpr (!std::is_same_v<T, str>) v = T(77);  // must be overwritten
    size_t used = 99;
    EXPECT_EQ(FromStr(k.text, v, &used), k.read) << "'" << k.text << "'";
    EXPECT_EQ(used, k.used) << "'" << k.text << "'";
    EXPECT_EQ(v, k.value) << "'" << k.text << "'";
  }
}

// A leading 0x selects hex and a leading 0 selects octal, so "017" is 15 and "08" stops after the
// "0" with 1 character used. Leading blanks count as used: "  -17,5" uses 5. Values past the range
// clamp to the type's limits.
TEST(FromStr, SignedIntegersUseTheAutomaticBase) {
  ExpectReads<int>({
      {"42", true, 2, 42},
      {"  -17,5", true, 5, -17},
      {"+7", true, 2, 7},
      {"0x1F", true, 4, 31},
      {"0X1f", true, 4, 31},
      {"017", true, 3, 15},
      {"08", true, 1, 0},
      {"99999999999", true, 11, 2147483647},
      {"-99999999999", true, 12, -2147483647 - 1},
      {"", false, 0, 0},
      {"-", false, 0, 0},
      {"x1", false, 0, 0},
      {"\x82\xa0", false, 0, 0},
  });
  // Clamping follows the target's own width: 70000 becomes short's 32767, not int's limit.
  ExpectReads<short>({{"70000", true, 5, 32767}, {"-70000", true, 6, -32768}});
  ExpectReads<long long>({{"-9223372036854775809", true, 20, std::numeric_limits<long long>::min()}});
}

TEST(FromStr, UnsignedIntegersWrapNegativesWithinTheirWidth) {
  // A negative wraps within the type: "-1" gives the maximum and "-2" gives one less. Magnitudes
  // past the range clamp to the maximum, "-4294967296" included.
  ExpectReads<unsigned>({
      {"4294967295", true, 10, 4294967295u},
      {"4294967296", true, 10, 4294967295u},
      {"-1", true, 2, 4294967295u},
      {"-2", true, 2, 4294967294u},
      {"-4294967296", true, 11, 4294967295u},
      {"0x10", true, 4, 16u},
      {"-0", true, 2, 0u},
      {"abc", false, 0, 0u},
  });
  // The wrap is to 16 bits here: "-1" gives 65535.
  ExpectReads<unsigned short>({{"-1", true, 2, 65535}, {"70000", true, 5, 65535}});
  ExpectReads<unsigned long long>({
      {"18446744073709551615", true, 20, std::numeric_limits<unsigned long long>::max()},
      {"18446744073709551616", true, 20, std::numeric_limits<unsigned long long>::max()},
  });
}

TEST(FromStr, TruthValues) {
  // Numbers count as true when nonzero. true and false are read in any case, either as the whole
  // word or as just the first letter. "Tx" therefore uses 1 character, and " true" uses 5 with its
  // blank.
  ExpectReads<bool>({
      {"1", true, 1, true},
      {"12", true, 2, true},
      {"0", true, 1, false},
      {"0x10", true, 4, true},
      {"true", true, 4, true},
      {"TRUE", true, 4, true},
      {"T", true, 1, true},
      {"Tx", true, 1, true},
      {"False", true, 5, false},
      {"f", true, 1, false},
      {" true", true, 5, true},
      {"no", false, 0, false},
      {"", false, 0, false},
  });
}

TEST(FromStr, CharactersAndText) {
  // A char takes exactly one byte, and a str takes the whole text, blanks and '=' included. Empty
  // text fails for both.
  ExpectReads<char>({{"AB", true, 1, 'A'}, {"", false, 0, '\0'}});
  ExpectReads<unsigned char>({{"\x82\xa0", true, 1, 0x82}});
  ExpectReads<str>({{"a b=c", true, 5, "a b=c"}, {"", false, 0, ""}});
}

TEST(FromStr, FloatsReadTheWritersSpecialTexts) {
  const double inf = std::numeric_limits<double>::infinity();
  // The writer's FLT_MAX and FLT_MIN are read in any case and mean the reading type's own limits.
  // The read stops at the first character that cannot continue the number, so "FLT_MIN," uses 7. A
  // part of a special text such as "FLT_" fails with nothing used.
  ExpectReads<double>({
      {"FLT_MAX", true, 7, DBL_MAX},
      {"flt_max", true, 7, DBL_MAX},
      {"-FLT_MAX", true, 8, -DBL_MAX},
      {"FLT_MIN,", true, 7, DBL_MIN},
      {"0.500000", true, 8, 0.5},
      {" 1.5e3x", true, 6, 1500.0},
      {"0x10", true, 4, 16.0},
      {"inf", true, 3, inf},
      {"-inf", true, 4, -inf},
      {"1e400", true, 5, inf},
      {"abc", false, 0, 0.0},
      {"", false, 0, 0.0},
      {"FLT_", false, 0, 0.0},
  });
  // For a float, 3.4e39 lies past FLT_MAX and reads as infinity rather than failing.
  ExpectReads<float>({
      {"FLT_MAX", true, 7, FLT_MAX},
      {"FLT_MIN", true, 7, FLT_MIN},
      {"3.4e39", true, 6, std::numeric_limits<float>::infinity()},
  });
  for (const char* text : {"FLT_NAN", "nan", "-nan", "NAN"}) {
    float f = 0;
    double d = 0;
    EXPECT_TRUE(FromStr(text, f)) << text;
    EXPECT_TRUE(std::isnan(f)) << text;
    EXPECT_TRUE(FromStr(text, d)) << text;
    EXPECT_TRUE(std::isnan(d)) << text;
  }
}

// A GUI toolkit may switch the process to the user's locale; the file forms must not follow.
TEST(FromStr, NumbersIgnoreTheProcessLocale) {
  // The name is copied because the text setlocale returns can be overwritten by the next call.
  std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* found = nullptr;
  // POSIX names, then Windows' names.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE",
                           "German_Germany.1252", "de-DE"}) {
    if (std::setlocale(LC_ALL, name)) {
      found = name;
      break;
    }
  }
  // A failed setlocale leaves the locale as it was, so skipping here changes nothing.
  if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
  str text = DefaultToStr().ToStr(0.5);
  double back = 0;
  size_t used = 0;
  // The file form is read with a decimal point even where the locale's separator is a comma, and
  // the whole "1.25" must be used.
  bool read = FromStr("1.25", back, &used);
  // Restored before the checks, so the tests that follow run under the previous locale whatever
  // the outcome here.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(text, "0.500000");
  EXPECT_TRUE(read);
  EXPECT_EQ(back, 1.25);
  EXPECT_EQ(used, 4u);
}

// How a rule's text "len,err,bs" is read.
struct RuleLike {
  // values counts how many of the three reads succeeded, which tells an unset field from a field
  // read as 0.
  unsigned len = 0, err = 0;
  bool bs = false;
  int values = 0;
};
// The reads run in order and stop at the first failure, so a later field is never read past a bad
// one.
RuleLike ReadRuleLike(std::string_view text) {
  RuleLike r;
  CValueReader reader(text);
  if (!reader.Read(r.len)) return r;
  ++r.values;
  if (!reader.Read(r.err)) return r;
  ++r.values;
  if (!reader.Read(r.bs)) return r;
  ++r.values;
  return r;
}

// Blanks, commas and semicolons all separate values. "200,x10" skips the x and still reads 10,
// then has nothing left for bs.
TEST(CValueReader, ReadsValuesAndSkipsWhatCannotBeANumber) {
  struct Case {
    const char* text;
    unsigned len, err;
    bool bs;
    int values;
  } cases[] = {
      {"200,10,1", 200, 10, true, 3},
      {"50,100,0", 50, 100, false, 3},
      {"abc", 0, 0, false, 0},
      {"", 0, 0, false, 0},
      {" 200 ; 10 ; True", 200, 10, true, 3},
      {"200,10,false", 200, 10, false, 3},
      {"200,x10", 200, 10, false, 2},
      {"200,err", 200, 0, false, 1},
      {"0x10 1 0", 16, 1, false, 3},
      // Nothing is skipped before the first value.
      {"x50,100,0", 0, 0, false, 0},
  };
  for (const Case& k : cases) {
    RuleLike r = ReadRuleLike(k.text);
    EXPECT_EQ(r.values, k.values) << k.text;
    EXPECT_EQ(r.len, k.len) << k.text;
    EXPECT_EQ(r.err, k.err) << k.text;
    EXPECT_EQ(r.bs, k.bs) << k.text;
  }
}

TEST(CValueReader, FailedReadKeepsThePosition) {
  CValueReader reader("1.5;-3;x");
  double d = 0;
  int i = 0;
  ASSERT_TRUE(reader.Read(d));
  EXPECT_EQ(d, 1.5);
  // The position stops at the end of "1.5", leaving the ';' for the next read to skip. After "-3"
  // it is at 6, the length of "1.5;-3".
  EXPECT_EQ(reader.Position(), 3u);
  ASSERT_TRUE(reader.Read(i));
  EXPECT_EQ(i, -3);
  EXPECT_EQ(reader.Position(), 6u);
  EXPECT_FALSE(reader.Read(i));
  // The failed read on "x" leaves the position at 6.
  EXPECT_EQ(reader.Position(), 6u);
  str rest = "x";
  EXPECT_FALSE(reader.Read(rest));
  // A failed text read empties its target rather than keeping "x".
  EXPECT_EQ(rest, "");
}

}  // namespace
}  // namespace uchiko
