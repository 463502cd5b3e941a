// The problem source model: the word record, the source interface every kind of problem
// file implements, and the façade `CStage` that the rest of the program holds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace uchiko {

// One problem unit: the text to type and its weak-word clear count.
struct CWord {
  str text;
  int32_t clearCount = 0;

  CWord() = default;
  explicit CWord(str t, int32_t count = 0) : text(std::move(t)), clearCount(count) {}
};

// Ordered by text bytes as unsigned values, the shorter of two prefixes first (std::string's
// own comparison); words with equal texts are equivalent.
inline bool operator<(const CWord& a, const CWord& b) { return a.text < b.text; }

// What a loader collects besides the words.
struct TLoadInfo {
  str title;        // from a "\t*" line
  str description;  // the "\t-" lines, each followed by "\n"
};

// Load flags, passed to CStage::Open and CStageBase::Load.
enum TLoadFlags : int {
  ShowInfo = 1,      // show a non-empty description after a successful load
  ShowProgress = 2,  // report loading progress to the loading display
};

// A problem source. Defaults are what a source without that ability answers.
class CStageBase {
public:
  virtual ~CStageBase() = default;
  // Builds the source from the lines of its file (line 0 is the file's first line).
  virtual bool Load(const strs& lines, int flags) = 0;
  // The same from views of the lines. By default a copy of them goes to Load; a source that
  // reads lines of 100,000-word files overrides it to skip that copy.
  virtual bool LoadViews(std::span<const std::string_view> lines, int flags);
  // True for sources that keep a clear count per word.
  virtual bool SupportsWeak() const { return false; }
  // Writes the words as a weak-word list file. error, when given, may receive why it failed.
  virtual bool SaveWeak(const str& path, std::string* error = nullptr) { return false; }
  // Appends pieces until their CharCounts add up to at least length. False when the source
  // cannot produce text.
  virtual bool Generate(strs& out, unsigned length) = 0;
  virtual void UpdateWeak(const str& word, int delta) {}
  virtual strs TakeOvercome() { return strs(); }
  virtual bool IsEmpty() const = 0;
  virtual int Count() const { return 0; }
  virtual str WordText(int index) const { return str(); }
};

// The kinds of source a problem file can open as.
enum class TStageClass { Word, Weak, Gene, Const, Gpl, Dll };

// The class a text problem file opens as, from its first line (the licence title, or the
// "\t<TYPE name>" header in any letter case anywhere on the line).
TStageClass ChooseStageClass(std::string_view firstLine);
// "CWordStage", "CGeneStage", ...
const char* StageClassName(TStageClass kind);

// Line kinds of problem files: 0 for an empty line; for a line that begins with a tab, the
// code of the character after it ('*' title, '-' description, '%' grammar section, ...),
// after applying the title or description rule to info when given; 256 for a word line,
// after filling word (text = field 1 with "う゛" as "ヴ", clear count from a 0x80xxxxxx
// field).
constexpr int kWordLine = 256;
int ParseWordLine(std::string_view line, CWord& word, TLoadInfo* info);

// With ShowInfo and a non-empty description: the description in a message box captioned with
// the title (OK only).
void ShowLoadInfo(const TLoadInfo& info, int flags);

// The loading display (the main window binds it): takes a percentage 0..100; the program is
// busy loading while the last value is below 100. Returns the previous display.
using LoadingDisplay = std::function<void(int percent)>;
LoadingDisplay SetLoadingDisplay(LoadingDisplay display);
void ReportLoading(int percent);

// The overcome threshold of the weak-word lists (the practice context keeps it in step with
// the settings). Default 5.
int OvercomeThreshold();
void SetOvercomeThreshold(int threshold);

// The messages of the grammar expansion of the last sentence; the grammar generator fills it,
// the generation test reads it.
strs& GrammarErrors();

// Pattern text for the expression engine: katakana folded to hiragana, "う゛" as "ヴ", every
// two-byte character as the escapes "\xHH\xHH".
str EscapePattern(std::string_view pattern);

// Lines as views into the text of the files they came from, which the object keeps: the views
// stay valid as long as it lives. Not copyable, since copies of the views would not follow.
class CProblemLines {
public:
  CProblemLines() = default;
  CProblemLines(const CProblemLines&) = delete;
  CProblemLines& operator=(const CProblemLines&) = delete;

  const std::vector<std::string_view>& Lines() const { return lines_; }
  // Keeps the text (never moved again) and returns a view of it.
  std::string_view Keep(std::string text);
  void Add(std::string_view line) { lines_.push_back(line); }
  // Replaces the lines.
  void SetLines(std::vector<std::string_view> lines) { lines_ = std::move(lines); }
  void Clear();

private:
  std::deque<std::string> texts_;
  std::vector<std::string_view> lines_;
};

// Reads a problem file's lines with its include lines resolved (and filtered). A pattern that
// does not compile shows its message and ends the reading with the lines collected so far.
strs ReadProblemLines(const str& path, int flags);
// The same lines without a string each: out is cleared and filled.
void ReadProblemLines(const str& path, int flags, CProblemLines& out);
// What the last ReadProblemLines skipped without a message (included files that could not be
// read), one note per line, for tools that explain a file.
const strs& LoadNotes();
// The text of a pattern compile error code of the POSIX interface ("unbalanced ()" for 11).
const char* PatternErrorText(int code);

// The façade the program holds: opens a problem file and forwards to its source.
class CStage {
public:
  CStage();
  virtual ~CStage();
  CStage(const CStage&) = delete;
  CStage& operator=(const CStage&) = delete;

  // Opens a problem file (a program path). False when it is missing, has no lines or cannot
  // be used; the previous source then stays.
  bool Open(const str& path, int flags);
  const str& FileName() const { return fileName_; }
  void SetFileName(const str& path) { fileName_ = path; }
  bool IsModified() const { return modified_; }

  bool SupportsWeak() const;
  // "" writes to the open file. error, when given, may receive why it failed.
  bool SaveWeak(const str& path, std::string* error = nullptr);
  // Seeds the generator before the first generation of the process.
  bool Generate(strs& out, unsigned length);
  void UpdateWeak(const str& word, int delta);
  strs TakeOvercome();
  bool IsEmpty() const;

  // The current source and the kind it was opened as (for tools and the window).
  const CStageBase& Source() const { return *source_; }
  TStageClass SourceClass() const { return class_; }

private:
  str fileName_;
  std::unique_ptr<CStageBase> source_;
  bool modified_ = false;
  TStageClass class_ = TStageClass::Word;
};

// Factories of the sources built elsewhere (grammar generator, plug-in library).
std::unique_ptr<CStageBase> MakeGeneStage();
std::unique_ptr<CStageBase> MakeDllStage();

// The path made absolute against the current (program) folder: "\" separators, leading "\".
str AbsoluteStagePath(std::string_view path);

}  // namespace uchiko
