#include "input/key_names.h"

#include <cstdlib>

#include "platform/file_system.h"
#include "support/encoding.h"

namespace uchiko {

namespace {

// The line before its first "#" (a "#" that is the second byte of a double-byte character
// does not count).
std::string_view CutComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); i = NextCharIndex(line, i))
    if (line[i] == '#') return line.substr(0, i);
  return line;
}

}  // namespace

void CKeyNames::Load(const strs& lines) {
  for (const str& line : lines) {
    str text = Trim(CutComment(line), " \t", 7);
    if (text.empty()) continue;
    strs fields;
    Split(fields, text, " \t", true);
    if (fields.size() < 2) continue;
    str name = ToUpper(fields[0]);
    // Automatic base: 0x hexadecimal, a leading 0 octal, otherwise decimal.
    uint32_t code = static_cast<uint32_t>(std::strtoul(fields[1].c_str(), nullptr, 0));
    codes_.emplace(name, code);
    names_.emplace(code, name);
  }
}

bool CKeyNames::LoadFile(std::string_view path) {
  strs lines;
  if (ReadLines(lines, path) != 0) return false;
  Load(lines);
  return true;
}

uint32_t CKeyNames::Code(std::string_view name) const {
  auto it = codes_.find(ToUpper(Trim(name, " \t", 7)));
  return it == codes_.end() ? 0 : it->second;
}

str CKeyNames::Name(uint32_t code) const {
  auto it = names_.find(code);
  return it == names_.end() ? str() : it->second;
}

const str& KeyNameFilePath() {
  static const str path = Utf8ToSjis("ローマ字\\keydef.txt");
  return path;
}

const CKeyNames& ProgramKeyNames() {
  // Read once per program folder: tests and the tool switch folders within one process.
  static CKeyNames names;
  static std::string folder;
  static bool loaded = false;
  if (!loaded || folder != ProgramFolder()) {
    names = CKeyNames();
    names.LoadFile(KeyNameFilePath());
    folder = ProgramFolder();
    loaded = true;
  }
  return names;
}

}  // namespace uchiko
