// A practice run: the text comes from the problem source, every key event goes to the input
// method with the next characters of the text, misses count against the rule, a ghost paced
// by the best stored result runs alongside, and the run ends finished, over the miss limit
// or with Esc.
#pragma once

#include <cstdint>

#include "flow/game_screen.h"
#include "flow/state.h"
#include "weakness/weak_words.h"

namespace uchiko {

// Characters of the remaining text the input method sees at once.
constexpr size_t kExpectedChars = 16;
// Automatic Backspaces before one key at most, for a method that never recovers.
constexpr int kMaxAutoCorrections = 1000;

enum class TRunEnd { None, Finished, GameOver, Aborted };

class CsGame : public CState {
public:
  CsGame();
  int GetFlags() override { return SF_IN_RUN; }
  TStepResult OnKey(const TKeyState& ks) override;
  TStepResult OnFrame() override;
  void Refresh() override;
  // Until the ghost's next step; kNoFrame without a ghost.
  uint32_t MsUntilFrame() override;

  // The text still to type.
  std::string_view Rest() const { return std::string_view(text_).substr(restPos_); }
  // The next characters, folded to hiragana: what the input method judges against.
  str Expected() const;
  const TWeakRun& Run() const { return run_; }
  uint32_t Target() const { return target_; }
  uint32_t Typed() const { return run_.typed; }
  uint32_t Misses() const { return misses_; }
  int LastJudge() const { return lastJudge_; }
  double GhostInterval() const { return ghostInterval_; }
  int GhostOffset() const { return ghostOffset_; }
  // How the run ended (the state is destroyed right after), and the store flags of a
  // finished run.
  TRunEnd End() const { return end_; }
  uint32_t StoreFlags() const { return storeFlags_; }
  uint32_t ElapsedMs() const { return run_.endTime - run_.startTime; }

private:
  double LoadGhost();
  TStepResult Abort();
  TStepResult GameOver();
  TStepResult Finish();
  void AfterRun();
  void DrawAll();

  TSpaceMarks marks_;
  TWeakRun run_;  // words with their time slots, the current word, start, end, typed
  str text_;      // all words; the rest to type starts at restPos_
  size_t restPos_ = 0;
  size_t restChars_ = 0;
  uint32_t target_ = 0;
  uint32_t misses_ = 0;
  int lastJudge_ = 0;
  double ghostInterval_ = 0;
  double ghostClock_ = 0;
  int ghostOffset_ = 0;
  TRunEnd end_ = TRunEnd::None;
  uint32_t storeFlags_ = 0;
};

// The game-over line for a run that reached `typed` of `target` characters.
str GameOverLine(uint32_t typed, uint32_t target, uint32_t err);
// The announcement of a finished run from the store flags and the record's display line.
str AnnouncementLine(uint32_t storeFlags, const str& displayLine);

// What the last run reported as it ended, for tools that drive whole cycles.
struct TRunReport {
  TRunEnd end = TRunEnd::None;
  str text;
  uint32_t typed = 0, target = 0, misses = 0, timeMs = 0, storeFlags = 0;
};
const TRunReport& LastRunReport();

}  // namespace uchiko
