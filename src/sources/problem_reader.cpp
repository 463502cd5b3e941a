// Reading a problem file: include lines pull in the lines of other files, optionally kept or
// dropped by regular expressions matched on the Shift_JIS bytes.
#include <pcre2posix.h>

#include <algorithm>

#include "platform/file_system.h"
#include "sources/stage.h"
#include "support/encoding.h"
#include "support/message_box.h"

namespace uchiko {
namespace {

// A process-wide list of include problems. It is cleared at the start of each ReadProblemLines and
// returned by LoadNotes.
strs& Notes() {
  static strs notes;
  return notes;
}

// An include line is a tab, then '@', then tab-separated fields: the path, an optional filter
// pattern and an optional exclusion pattern.
bool IsIncludeLine(std::string_view line) {
  return line.size() >= 2 && line[0] == '\t' && line[1] == '@';
}

// A compiled pattern, freed with its owner.
class CPattern {
public:
  CPattern() = default;
  CPattern(const CPattern&) = delete;
  CPattern& operator=(const CPattern&) = delete;
  // Only a successful Compile is freed; a default or failed pattern holds nothing to release.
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

// The body shows the escaped pattern, then the original bytes in hex (for "ab": "61 62 "), then
// the error text.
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
  // Folding the pattern with the same ToHiragana that is applied to each line keeps the two
  // comparable.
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
    // A two-byte character becomes two \xHH escapes, so a second byte equal to an ASCII
    // metacharacter is matched literally. A single byte, or a lead byte cut off at the end of the
    // text, is copied as it is.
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

// The returned view, and any line views split from it, point into the kept text. They are meant to
// be used only until Clear.
std::string_view CProblemLines::Keep(std::string text) {
  texts_.push_back(std::move(text));
  return texts_.back();
}

void CProblemLines::Clear() {
  lines_.clear();
  texts_.clear();
}

void ReadProblemLines(const str& path, int flags, CProblemLines& out) {
  out.Clear();
  Notes().Clear();
  // Progress runs from 0 to 30 while files are read and from 30 to 80 while included lines are
  // filtered.
  const bool progress = flags & ShowProgress;
  ProgressFn onRead;
  if (progress)
    onRead = [](uint64_t done, uint64_t total, void*) {
      // A total of 0 reports 30 directly, with no division. Reading 512 of 1024 bytes reports 15.
      ReportLoading(total == 0 ? 30 : static_cast<int>(done * 30 / total));
    };
  std::string data;
  // If the main file cannot be read, out and the notes are both left empty.
  if (ReadText(data, path, onRead) != 0) return;
  std::vector<std::string_view> lines;
  SplitLineViews(lines, out.Keep(std::move(data)));
  // Without include lines, the views are moved in whole instead of being added one by one.
  if (std::none_of(lines.begin(), lines.end(), IsIncludeLine)) {
    out.SetLines(std::move(lines));
    return;
  }

  // Include paths are taken relative to the main file's folder.
  const str folder = DirName(path);
  std::vector<std::string_view> included;
  for (std::string_view line : lines) {
    if (!IsIncludeLine(line)) {
      out.Add(line);
      continue;
    }
    strs fields;
    Split(fields, line.substr(2), "\t", true);
    if (fields.empty()) continue;
    const str includePath = JoinPath(folder, fields[0]);
    // A missing include is noted and skipped, and reading goes on with the next line.
    if (ReadText(data, includePath, onRead) != 0) {
      Notes().Add("include not found: " + fields[0]);
      continue;
    }
    included.clear();
    SplitLineViews(included, out.Keep(std::move(data)));
    if (fields.size() < 2) {
      for (std::string_view l : included) out.Add(l);
      continue;
    }
    CPattern filter, exclusion;
    const str filterText = EscapePattern(fields[1]);
    // A bad pattern shows its error and ends the whole read, but the lines gathered so far stay in
    // out.
    if (int rc = filter.Compile(filterText); rc != 0) {
      ShowPatternError(fields[1], filterText, rc);
      return;
    }
    if (fields.size() >= 3) {
      const str exclusionText = EscapePattern(fields[2]);
      if (int rc = exclusion.Compile(exclusionText); rc != 0) {
        ShowPatternError(fields[2], exclusionText, rc);
        return;
      }
    }
    const size_t n = included.size();
    for (size_t j = 0; j < n; ++j) {
      // For example, j = 256 with n = 1024 reports 30 + 12 = 42.
      if (progress && j % 256 == 0) ReportLoading(static_cast<int>(30 + 50 * j / n));
      const str folded = ToHiragana(included[j]);
      // The folded text is only used for matching; the original line is what gets kept.
      if (filter.Matches(folded) && !(exclusion.IsCompiled() && exclusion.Matches(folded)))
        out.Add(included[j]);
    }
  }
}

// This overload copies the lines into owned strings, because the views die with read.
strs ReadProblemLines(const str& path, int flags) {
  CProblemLines read;
  ReadProblemLines(path, flags, read);
  strs lines;
  lines.Reserve(read.Lines().size());
  for (std::string_view line : read.Lines()) lines.Add(str(line));
  return lines;
}

}  // namespace uchiko
