// Shift_JIS helpers on arbitrary bytes: no crash, and the invariants that callers rely on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/file_system.h"
#include "support/encoding.h"
#include "support/text.h"
#include "fuzz_util.h"

using namespace uchiko;

namespace {

using fuzz::Check;


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  // The first bytes steer the parameters; the rest is the text.
  uint8_t a = size > 0 ? data[0] : 0, b = size > 1 ? data[1] : 0;
  std::string_view text = size > 2 ? all.substr(2) : std::string_view();

  // Strings never hold an inner zero; the line reader is the one to see zeros.
  str s(text);
  for (char& c : s)
    if (c == 0) c = ' ';

  size_t n = CharCount(s);
  str sub = SubChars(s, a % 16, b % 16);
  Check(CharCount(sub) <= static_cast<size_t>(b % 16), "SubChars count");
  Check(s.find(sub) != str::npos, "SubChars is a substring");

  str h = ToHiragana(s);
  Check(h.size() == s.size(), "ToHiragana keeps the length");
  Check(CharCount(h) == n, "ToHiragana keeps the characters");
  ToHiragana(s, true);

  str t = Trim(s, " \t\\", a & 7);
  Check(t.size() <= s.size() && s.find(t) != str::npos, "Trim is a substring");

  strs fields;
  Split(fields, s, ",", false);
  if (!s.empty()) {
    str joined;
    for (size_t i = 0; i < fields.size(); ++i) joined += (i ? "," : "") + fields[i];
    Check(joined == s, "Split without skipping rejoins");
  }
  strs kept;
  Split(kept, s, ",\\", true);
  for (const str& f : kept) Check(!f.empty(), "Split with skipping has no empty field");

  for (size_t i = 0; i + 1 < size; i += 2) {
    uint32_t code = (uint32_t(data[i]) << 8) | data[i + 1];
    str c = CodeToText(code);
    Check(c.size() <= 2, "CodeToText size");
    if (!c.empty()) Check(CharCode(c.c_str()) == code, "CodeToText round trip");
  }
  CodeToText(a);
  SjisToUtf8(s);

  strs inMemory;
  SplitLines(inMemory, all);
  static const bool folderSet = (SetProgramFolder(fuzz::ScratchFolder()), true);
  (void)folderSet;
  RemoveFile("lines.txt");
  if (AppendFile("lines.txt", all)) {
    strs fromFile;
    Check(ReadLines(fromFile, "lines.txt") == 0, "ReadLines opens");
    Check(fromFile == inMemory, "ReadLines equals the in-memory split");
  }
  return 0;
}
