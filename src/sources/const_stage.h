// Texts practised as written, from the first line every time: a constant text ("CONST"
// header) and the licence text, whose layout blanks are squeezed out.
#pragma once

#include <vector>

#include "sources/stage.h"

namespace uchiko {

// Appends lines from the first on until their characters reach length. False for no lines.
bool GenerateInOrder(const std::vector<CWord>& lines, strs& out, unsigned length);

class CConstStage : public CStageBase {
public:
  bool Load(const strs& lines, int flags) override;
  bool SaveWeak(const str& path, std::string* error = nullptr) override {
    return true;  // nothing to keep
  }
  bool Generate(strs& out, unsigned length) override { return GenerateInOrder(lines_, out, length); }
  bool IsEmpty() const override { return lines_.empty(); }

  const std::vector<CWord>& Lines() const { return lines_; }

private:
  std::vector<CWord> lines_;
};

class CGplStage : public CStageBase {
public:
  bool Load(const strs& lines, int flags) override;
  bool SaveWeak(const str& path, std::string* error = nullptr) override { return true; }
  bool Generate(strs& out, unsigned length) override { return GenerateInOrder(lines_, out, length); }
  bool IsEmpty() const override { return lines_.empty(); }

  const std::vector<CWord>& Lines() const { return lines_; }
  // One line as practised: ends trimmed, form feeds dropped, each run of white space cut to
  // its first character, one blank appended; "" for a line with nothing left.
  static str Normalise(std::string_view line);

private:
  std::vector<CWord> lines_;
};

}  // namespace uchiko
