// Weak words: after every run each word typed with a miss or clearly slower than the run's
// own pace is weak. Ordinary runs collect weak words in two weak-word lists and feed the
// sequence statistics; runs of a weak-word list earn and lose clear counts until a word is
// overcome. The typing state calls WeakNext as words end and AfterRun once a run is over.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/text.h"

namespace uchiko {

class CStage;
class CStatis;

// Time slot values of a run's words (the per-entry values of TWeakRun::words).
constexpr uint32_t kSlotNoTime = 0;
constexpr uint32_t kSlotMiss = 0x8FFFFFF;         // had a miss: always weak
constexpr uint32_t kSlotUnfinished = 0x10000000;  // left unfinished: never judged

// What the bookkeeping reads of a run (the typing state holds one). Times are game-clock
// milliseconds.
struct TWeakRun {
  strs words;              // the run's pieces of text in order; values are time slots
  uint32_t wordIndex = 0;  // the current word
  uint32_t wordTyped = 0;  // characters of the current word typed so far
  uint32_t wordFlags = 0;  // bit 0: the current word had a miss
  uint32_t wordStart = 0;  // when the current word began; 0 before the run's first key event
  uint32_t startTime = 0, endTime = 0;
  uint32_t typed = 0;
};

// "問題\9_苦手\ew_苦手_Eng.mon" and "問題\9_苦手\jw_苦手_日本語.mon", and their folder
// "問題\9_苦手" (program paths).
str WeakListEnglishPath();
str WeakListJapanesePath();
str WeakFolderPath();

enum class TWordScript { Japanese, English, Mixed };
struct TWordClass {
  bool single = false;  // at most one character: such words never take part
  TWordScript script = TWordScript::Mixed;
};
TWordClass ClassifyWord(std::string_view word);

// The current word ends (finished, or the run ended): stores its time slot and moves on.
void WeakNext(TWeakRun& run, uint32_t now);

struct TWeakTime {
  double mean = 0;    // milliseconds per character of the whole run
  double margin = 0;  // mean x criterion
};
TWeakTime GetWeakTime(const TWeakRun& run, double criterion);
// -1 weak, +1 typed well, 0 not judged.
int JudgeWord(const TWeakRun& run, size_t index, const TWeakTime& time);

// What the after-run bookkeeping works on: the program's live objects.
struct TWeakContext {
  CStage& stage;  // the open problem source
  CStatis& english;
  CStatis& japanese;
  double criterion = 3.0;  // the weak-word criterion; the overcome threshold is the sources'
  strs& resultLines;       // the report is appended here
};

// Ordinary source: judge, update both lists and the statistics, save what changed.
void UpdateWeakWords(const TWeakRun& run, TWeakContext& context);
// A weak-word list practised: clear counts up and down, overcome words removed, list saved.
void UpdateWeakPractice(const TWeakRun& run, TWeakContext& context);
// After every ended run: UpdateWeakPractice when the open source is one of the two weak-word
// lists, UpdateWeakWords otherwise.
void AfterRun(const TWeakRun& run, TWeakContext& context);

}  // namespace uchiko
