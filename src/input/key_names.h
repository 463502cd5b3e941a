// Key names: the key-name file "ローマ字\keydef.txt" gives each key (and each lock pseudo code)
// a name, one "NAME CODE" pair a line, "#" starting a comment. Key-definition files and the
// tool name keys through it.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "support/text.h"

namespace uchiko {

class CKeyNames {
public:
  using CodeMap = std::map<str, uint32_t, std::less<>>;  // upper-case name -> code
  using NameMap = std::map<uint32_t, str>;               // code -> its first name

  // Adds the pairs of the lines; a name or code seen before keeps its first value. Lines
  // without a code are ignored.
  void Load(const strs& lines);
  // Reads the file at the program path; false (and nothing added) when it cannot be read.
  bool LoadFile(std::string_view path);

  // The code of a name (spaces and TABs around it ignored, letters in any case); 0 when
  // unknown.
  uint32_t Code(std::string_view name) const;
  // The first name (upper case) given to a code; empty when none.
  str Name(uint32_t code) const;

  const CodeMap& Codes() const { return codes_; }
  const NameMap& Names() const { return names_; }

private:
  CodeMap codes_;
  NameMap names_;
};

// The program path of the key-name file.
const str& KeyNameFilePath();
// The program's key names, read from the key-name file at the first call and never again
// (a missing file leaves every name unknown).
const CKeyNames& ProgramKeyNames();

}  // namespace uchiko
