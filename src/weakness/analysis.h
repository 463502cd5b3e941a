// The weakness analysis: ranks the weak character sequences of one language, extracts the
// problem lines that hold the chosen ones into a training file, and clears all weakness
// data. The analysis dialog and uchiko-tool call these; the dialog only shows the results.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"
#include "weakness/statis.h"

namespace uchiko {

enum class TLanguage { Japanese, English };

// Program paths of one language's files.
struct TLanguageFiles {
  str source;    // the standard problem file lines are extracted from
  str training;  // the training file extraction writes
};
// Japanese: "問題\j_日本語.mon" and "問題\9_苦手\jx_特訓_日本語.mon"; English:
// "問題\e_English.mon" and "問題\9_苦手\ex_特訓_Eng.mon".
TLanguageFiles LanguageFiles(TLanguage language);

// The weight of one character code (lead * 256 + trail for a two-byte character); 0 for a
// character without weight. Single-byte letters weigh as their upper case.
int CharacterWeight(uint32_t code);
// hits x the sum of the weights of the sequence's characters.
float SequenceScore(std::string_view sequence, uint32_t hits);

struct TStatisResult {
  str sequence;
  float score = 0;
  friend bool operator==(const TStatisResult&, const TStatisResult&) = default;
};

// Most candidates one list shows.
constexpr size_t kCandidateListLength = 10;

struct TStatisLists {
  // lists[k - 1]: the best sequences of k characters, by score descending, equal scores by
  // sequence bytes ascending; at most kCandidateListLength each.
  std::array<std::vector<TStatisResult>, CStatis::kMaxSequence> lists;
  // Every entry with more than one hit and one to four characters, listed or not.
  size_t candidates = 0;
};

// The candidates of the statistics: entries with hits above 1. Entries longer than four
// characters (only a hand-edited file holds them) are left out.
TStatisLists AnalyseStatis(const CStatis& statis);

// What the user is told when nothing is a candidate: "データが不足しています。" while
// UP_COUNT is below 3, else "特に苦手な文字の並びはありませんでした。".
str NoCandidateMessage(uint32_t upCount);

// The analyse button: AnalyseStatis, and when nothing is a candidate the message box
// (captioned "Uchiko", information icon).
TStatisLists AnalyseAndReport(const CStatis& statis);

// Every listed sequence, list by list and top to bottom: what the dialog checks after an
// analysis.
std::vector<str> ListedSequences(const TStatisLists& lists);

enum class TExtractStatus {
  Done,
  NoSource,     // the source file is missing, unreadable or empty: nothing was written
  WriteFailed,  // the training file could not be written: the old one stays whole
};

struct TExtraction {
  size_t count = 0;   // lines written
  str trainingPath;   // the training file's absolute path
  str message;        // "苦手と思われる問題を ... に抽出しました。(%d個)" (Done only)
};

// Called with j * 100 / lines before line j of every block of 256 lines; the dialog moves
// its progress bar and lets the window process pending messages there.
using ExtractProgressFn = std::function<void(int percent)>;

// Takes every source line not beginning with a tab whose hiragana form holds one of the
// sequences (each folded to hiragana) as bytes, sorts them by their bytes (duplicates kept)
// and writes them, CR LF ended, to the training file, creating its folder. With no sequence
// the training file is written empty. `error` says why when the status is not Done.
TExtractStatus ExtractTraining(const std::vector<str>& sequences, const TLanguageFiles& files,
                               TExtraction& result, const ExtractProgressFn& progress = nullptr,
                               std::string* error = nullptr);

// Shows the extraction message (captioned "メッセージ", OK, no icon).
void ShowExtraction(const TExtraction& result);

// Whether the open problem file is one of the training files, so that it is reopened after
// an extraction to use the new problems.
bool ReopensAfterExtraction(std::string_view openPath);

// "問題\e_English.mon": opened when clearing removes the open problem file.
str DefaultProblemPath();

// The six files clearing removes, in order: the two weak-word lists, the two statistics
// files and the two training files (program paths).
const std::vector<str>& WeaknessFiles();

str ClearQuestion();
// Told when clearing removed the open problem file `openPath`.
str ClearReopenMessage(std::string_view openPath);

// What clearing works on: the program's live statistics and its open problem file.
struct TClearContext {
  CStatis& english;
  CStatis& japanese;
  std::function<str()> openPath;               // the open problem file's path
  std::function<void(const str& path)> reopen;  // opens a problem file (CMain::OpenSource)
};

// Asks (Yes/No, "Uchiko", question icon); on anything but Yes does nothing and returns
// false. Otherwise removes the six files (missing ones silently), reopening the default
// problem file with a message whenever the open problem file was one of them, and empties
// both statistics. A file that exists but cannot be removed is noted to the debugger output.
bool ClearWeakness(const TClearContext& context);

}  // namespace uchiko
