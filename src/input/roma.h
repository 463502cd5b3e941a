// The input method holder: loads a method file, owns the method it describes and judges key
// events against the expected text. The typing state talks only to this.
#pragma once

#include <memory>

#include "input/key_method.h"
#include "input/key_state.h"
#include "support/text.h"

namespace uchiko {

class CRoma {
public:
  // Bytes the direct-character buffer keeps at most.
  static constexpr size_t kDirectMax = 20;

  CRoma() = default;
  CRoma(CRoma&&) = default;
  CRoma& operator=(CRoma&&) = default;

  // Reads the file at the program path and installs the method it describes. On failure
  // (no file, no lines, the method refuses them) the holder stays as it was.
  bool LoadFile(const str& path);
  // The same from lines already read; `path` becomes the file name on success.
  bool LoadLines(const strs& lines, const str& path);
  const str& FileName() const { return fileName_; }

  void Reset();
  void Clear();
  // Records one key event; the expected text is the typing state's look-ahead.
  int Feed(const TKeyState& ks, const str& expected);
  int Judge(const str& expected, bool correction);
  str Display(const str& expected);

  CKeyMethodBase* Method() const { return method_.get(); }
  const str& Direct() const { return direct_; }

  // A copy with its own method in the same state; null when the method cannot be copied.
  std::unique_ptr<CRoma> Clone() const;

  // The first line that marks a key-definition file: a TAB and "<romtype mayu>".
  static bool IsKeyDefinitionHeader(const str& line);

private:
  std::unique_ptr<CKeyMethodBase> method_;
  str fileName_;
  str direct_;
};

}  // namespace uchiko
