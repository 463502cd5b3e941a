// Small helpers shared by the problem source tests.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>

#include "helpers/test_util.h"
#include "sources/random.h"
#include "sources/stage.h"

namespace uchiko::test {

// Seeds the shared generator, spending the first-draw seeding so it cannot replace the seed.
inline void SeedSources(uint32_t seed) {
  SeedOnFirstDraw();
  GlobalRandom().Seed(seed);
}

// Lines written as UTF-8, kept as Shift_JIS.
inline strs SjLines(std::initializer_list<std::string_view> utf8) {
  strs lines;
  for (std::string_view l : utf8) lines.Add(SJ(l));
  return lines;
}

// A file image of lines ending in CR LF.
inline str SjFile(std::initializer_list<std::string_view> utf8) {
  str file;
  for (std::string_view l : utf8) file += SJ(l) + "\r\n";
  return file;
}

inline size_t TotalChars(const strs& pieces) {
  size_t n = 0;
  for (const str& p : pieces) n += CharCount(p);
  return n;
}

inline str Joined(const strs& pieces) {
  str all;
  for (const str& p : pieces) all += p;
  return all;
}

}  // namespace uchiko::test

namespace uchiko {
// Readable failure messages for piece lists.
inline void PrintTo(const strs& list, std::ostream* os) {
  *os << "{";
  for (size_t i = 0; i < list.size(); ++i) *os << (i ? ", \"" : "\"") << test::U8(list[i]) << "\"";
  *os << "}";
}
}  // namespace uchiko
