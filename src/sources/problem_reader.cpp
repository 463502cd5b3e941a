// Reading a problem file: include lines pull in the lines of other files, optionally kept or
// dropped by regular expressions matched on the Shift_JIS bytes.
#include <pcre2posix.h>

#include "platform/file_system.h"
#include "sources/stage.h"
#include "support/encoding.h"
#include "support/message_box.h"

namespace uchiko {
namespace {

strs& Notes() {
  static strs notes;
  return notes;
}

bool IsIncludeLine(const str& line) { return line.size() >= 2 && line[0] == '\t' && line[1] == '@'; }

// A compiled pattern, freed with its owner.
class CPattern {
public:
  CPattern() = default;
  CPattern(const CPattern&) = delete;
  CPattern& operator=(const CPattern&) = delete;
  ~CPattern() {
    if (compiled_) regfree(&re_);
  }
  // 0, or the error code of the POSIX interface. No flags: case matters, bytes are bytes.
  int Compile(const str& pattern) {
    int rc = regcomp(&re_, pattern.c_str(), 0);
    compiled_ = rc == 0;
    return rc;
  }
  bool IsCompiled() const { return compiled_; }
  bool Matches(const str& text) const { return regexec(&re_, text.c_str(), 0, nullptr, 0) == 0; }

private:
  regex_t re_{};
  bool compiled_ = false;
};

void ShowPatternError(const str& pattern, const str& escaped, int code) {
  str text = escaped + "\n";
  for (unsigned char c : pattern) text += Format("%02X ", c);
  text += "\n";
  text += PatternErrorText(code);
  ShowMessage(text, Utf8ToSjis("メッセージ"), MsgIcon::None, MsgButtons::Ok);
}

}  // namespace

const char* PatternErrorText(int code) {
  static const char* const kTexts[] = {
      "internal error ?",       "invalid repeat counts in {}",
      "pattern error",          "? * + invalid",
      "unbalanced {}",          "unbalanced []",
      "collation error - not relevant", "bad class",
      "bad escape sequence",    "empty expression",
      "unbalanced ()",          "bad range inside []",
      "expression too big",     "failed to get memory",
      "bad back reference",     "bad argument",
      "match failed"};
  return code >= 1 && code <= 17 ? kTexts[code - 1] : "???";
}

str EscapePattern(std::string_view pattern) {
  const str folded = ToHiragana(pattern);
  str out;
  out.reserve(folded.size() * 4);
  for (size_t i = 0; i < folded.size();) {
    // う゛ -> ヴ on the way, only where a character starts.
    if (folded.compare(i, 4, "\x82\xA4\x81\x4A") == 0) {
      out += "\\x83\\x94";
      i += 4;
      continue;
    }
    size_t next = NextCharIndex(folded, i);
    if (next == i + 2 && next <= folded.size()) {
      out += Format("\\x%02X\\x%02X", static_cast<unsigned char>(folded[i]),
                    static_cast<unsigned char>(folded[i + 1]));
    } else {
      out += folded[i];
      next = i + 1;
    }
    i = next;
  }
  return out;
}

const strs& LoadNotes() { return Notes(); }

strs ReadProblemLines(const str& path, int flags) {
  Notes().Clear();
  const bool progress = flags & ShowProgress;
  ProgressFn onRead;
  if (progress)
    onRead = [](uint64_t done, uint64_t total, void*) {
      ReportLoading(total == 0 ? 30 : static_cast<int>(done * 30 / total));
    };
  strs lines;
  if (ReadLines(lines, path, onRead) != 0) return strs();

  bool anyInclude = false;
  for (const str& line : lines)
    if (IsIncludeLine(line)) {
      anyInclude = true;
      break;
    }
  if (!anyInclude) return lines;

  const str folder = DirName(path);
  strs result;
  result.Reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsIncludeLine(lines[i])) {
      result.Add(std::move(lines[i]));
      continue;
    }
    strs fields;
    Split(fields, std::string_view(lines[i]).substr(2), "\t", true);
    if (fields.empty()) continue;
    const str includePath = JoinPath(folder, fields[0]);
    strs included;
    if (ReadLines(included, includePath, onRead) != 0) {
      Notes().Add("include not found: " + fields[0]);
      continue;
    }
    if (fields.size() < 2) {
      for (size_t j = 0; j < included.size(); ++j) result.Add(std::move(included[j]));
      continue;
    }
    CPattern filter, exclusion;
    const str filterText = EscapePattern(fields[1]);
    if (int rc = filter.Compile(filterText); rc != 0) {
      ShowPatternError(fields[1], filterText, rc);
      return result;
    }
    if (fields.size() >= 3) {
      const str exclusionText = EscapePattern(fields[2]);
      if (int rc = exclusion.Compile(exclusionText); rc != 0) {
        ShowPatternError(fields[2], exclusionText, rc);
        return result;
      }
    }
    const size_t n = included.size();
    for (size_t j = 0; j < n; ++j) {
      if (progress && j % 256 == 0) ReportLoading(static_cast<int>(30 + 50 * j / n));
      const str folded = ToHiragana(included[j]);
      if (filter.Matches(folded) && !(exclusion.IsCompiled() && exclusion.Matches(folded)))
        result.Add(std::move(included[j]));
    }
  }
  return result;
}

}  // namespace uchiko
