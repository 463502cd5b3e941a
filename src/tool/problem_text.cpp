#include "tool/problem_text.h"

#include <pcre2posix.h>

#include "platform/file_system.h"

namespace uchiko::tool {

namespace {

// Whether an include's filter keeps a line; the reader's own rule: the escaped pattern
// matched on the folded line, no flags. A pattern that does not compile keeps nothing (the
// program stops reading there and shows why; `check` shows that message already).
class CFilter {
public:
  explicit CFilter(const str& pattern) {
    ok_ = regcomp(&re_, EscapePattern(pattern).c_str(), 0) == 0;
  }
  ~CFilter() {
    if (ok_) regfree(&re_);
  }
  CFilter(const CFilter&) = delete;
  CFilter& operator=(const CFilter&) = delete;
  bool Compiled() const { return ok_; }
  bool Matches(const str& line) const {
    return ok_ && regexec(&re_, ToHiragana(line).c_str(), 0, nullptr, 0) == 0;
  }

private:
  regex_t re_{};
  bool ok_ = false;
};

}  // namespace

std::vector<TNumberedLine> ReadNumberedLines(const str& path) {
  std::vector<TNumberedLine> out;
  strs lines;
  if (ReadLines(lines, path) != 0) return out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const str& line = lines[i];
    if (line.size() < 2 || line[0] != '\t' || line[1] != '@') {
      out.push_back({i + 1, line});
      continue;
    }
    strs fields;
    Split(fields, std::string_view(line).substr(2), "\t", true);
    strs included;
    if (fields.empty() || ReadLines(included, JoinPath(DirName(path), fields[0])) != 0) continue;
    if (fields.size() < 2) {
      for (const str& l : included) out.push_back({i + 1, l});
      continue;
    }
    CFilter filter(fields[1]);
    std::unique_ptr<CFilter> exclusion;
    if (fields.size() >= 3) exclusion = std::make_unique<CFilter>(fields[2]);
    if (!filter.Compiled() || (exclusion && !exclusion->Compiled())) break;
    for (const str& l : included)
      if (filter.Matches(l) && !(exclusion && exclusion->Matches(l))) out.push_back({i + 1, l});
  }
  return out;
}

namespace {

// The literal text of a grammar alternative: escapes resolved, groups left out.
str GrammarLiteral(const str& text) {
  str out;
  for (size_t i = 0; i < text.size();) {
    size_t next = std::min(NextCharIndex(text, i), text.size());
    if (next - i == 1 && text[i] == '\\') {
      i = next;
      if (i < text.size()) {
        next = std::min(NextCharIndex(text, i), text.size());
        out.append(text, i, next - i);
      }
    } else if (next - i == 1 && text[i] == '<') {
      // A double-byte character is never a '>'.
      while (next < text.size() && text[next] != '>')
        next = std::min(NextCharIndex(text, next), text.size());
      next = std::min(next + 1, text.size());
    } else {
      out.append(text, i, next - i);
    }
    i = next;
  }
  return out;
}

// A licence text line as its source keeps it: trimmed, form feeds dropped, a run of white
// space down to its first character.
str LicenceLine(const str& line) {
  const str trimmed = Trim(line, " \t");
  str out;
  bool space = false;
  for (size_t i = 0; i < trimmed.size();) {
    const size_t next = std::min(NextCharIndex(trimmed, i), trimmed.size());
    const char c = trimmed[i];
    const bool white =
        next - i == 1 && (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r');
    if (!(next - i == 1 && c == '\f') && !(white && space)) out.append(trimmed, i, next - i);
    if (!(next - i == 1 && c == '\f')) space = white;
    i = next;
  }
  return out;
}

}  // namespace

std::vector<TNumberedLine> TypedText(TStageClass kind, const std::vector<TNumberedLine>& lines) {
  std::vector<TNumberedLine> out;
  CWord word;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TNumberedLine& line = lines[i];
    switch (kind) {
      case TStageClass::Dll:
        return out;
      case TStageClass::Gpl:
        out.push_back({line.number, LicenceLine(line.text)});
        break;
      case TStageClass::Gene:
        // The header line is never grammar.
        if (i > 0 && ParseWordLine(line.text, word, nullptr) == kWordLine)
          out.push_back({line.number, GrammarLiteral(word.text)});
        break;
      default:
        if (ParseWordLine(line.text, word, nullptr) == kWordLine)
          out.push_back({line.number, word.text});
        break;
    }
  }
  return out;
}

const char* CharKind(uint32_t code) {
  if (code < 0x20 || code == 0x7F) return "control character";
  if (code < 0x80) return "ASCII character";
  if (code >= 0xA1 && code <= 0xDF) return "half-width katakana";
  if (code < 0x100) return "undefined byte";
  const uint32_t lead = code >> 8;
  if (lead == 0x82) return code < 0x829F ? "full-width letter or digit" : "hiragana";
  if (lead == 0x83) return code < 0x839F ? "katakana" : "Greek letter";
  if (lead == 0x84 && code < 0x849F) return "Cyrillic letter";
  if (lead >= 0xF0 && lead <= 0xF9) return "user-defined character";
  if (lead >= 0x88) return "kanji";
  return "symbol";
}

}  // namespace uchiko::tool
