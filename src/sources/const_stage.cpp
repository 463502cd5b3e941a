/*
 * Holds two kinds of fixed practice text and hands each out in file order from its first line.
 * CConstStage keeps the word lines that ParseWordLine accepts and shows their header info,
 * CGplStage keeps each non-empty line after Normalise, and both generate through GenerateInOrder.
 */
#include "sources/const_stage.h"

#include <algorithm>

namespace uchiko {

bool GenerateInOrder(const std::vector<CWord>& lines, strs& out, unsigned length) {
  if (lines.empty()) return false;
  uint64_t total = 0;
  // The bound is checked before each line, so the last line may overshoot: three 10-character
  // lines and length 25 give all three.
  for (size_t i = 0; i < lines.size() && total < length; ++i) {
    out.Add(lines[i].text);
    total += CharCount(lines[i].text);
  }
  return true;
}

bool CConstStage::Load(const strs& lines, int flags) {
  TLoadInfo info;
  std::vector<CWord> kept;
  CWord word;
  for (const str& line : lines)
    if (ParseWordLine(line, word, &info) == kWordLine) kept.push_back(std::move(word));
  // A Load that finds no text returns before lines_ is touched or any info is shown.
  if (kept.empty()) return false;
  lines_ = std::move(kept);
  ShowLoadInfo(info, flags);
  return true;
}

str CGplStage::Normalise(std::string_view line) {
  str trimmed = Trim(line, " \t", kTrimAll | kTrimLeft | kTrimRight);
  str out;
  out.reserve(trimmed.size() + 1);
  bool afterSpace = false;
  for (size_t i = 0; i < trimmed.size();) {
    size_t next = std::min(NextCharIndex(trimmed, i), trimmed.size());
    char c = trimmed[i];
    // Only single-byte characters are tested, so a byte inside a double-byte character is never
    // taken for a blank.
    if (next == i + 1 && c == '\f') {
      // dropped, and it does not end a run of white space
    } else if (next == i + 1 && (c == ' ' || (c >= '\t' && c <= '\r'))) {
      if (!afterSpace) out += c;
      afterSpace = true;
    } else {
      out.append(trimmed, i, next - i);
      afterSpace = false;
    }
    i = next;
  }
  if (!out.empty()) out += ' ';
  return out;
}

bool CGplStage::Load(const strs& lines, int flags) {
  std::vector<CWord> kept;
  for (const str& line : lines) {
    str text = Normalise(line);
    if (!text.empty()) kept.emplace_back(std::move(text));
  }
  if (kept.empty()) return false;
  lines_ = std::move(kept);
  return true;
}

}  // namespace uchiko
