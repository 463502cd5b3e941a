// A practice run's key handling without its screen and clock: every key event goes to the
// holder with the look-ahead of the text still to type, the way the typing state drives it
// (automatic removal of wrong input without Backspace mode, one miss per wrong position).
#pragma once

#include <cstdint>

#include "input/key_state.h"
#include "input/roma.h"
#include "support/text.h"

namespace uchiko {

class CTypingRun {
public:
  // Characters of the remaining text the holder sees at once.
  static constexpr size_t kLookAhead = 16;
  // Automatic Backspaces before one key at most, for a method that never recovers.
  static constexpr int kMaxCorrections = 1000;

  // Resets the holder. `correction`: misses must be corrected with Backspace.
  CTypingRun(CRoma& roma, str text, bool correction);

  // One key event, press or release. Returns the judgement; after the end of the run (all
  // typed, or Esc) keys are ignored and 0 is returned.
  int Key(const TKeyState& ks);

  // The look-ahead: the next characters of the remaining text, folded to hiragana.
  str Expected() const;
  // The typed input not yet completed.
  str Display() { return roma_.Display(Expected()); }

  const str& Rest() const { return rest_; }
  const str& Done() const { return done_; }  // the characters completed so far
  uint32_t Typed() const { return typed_; }
  uint32_t Target() const { return target_; }
  uint32_t Misses() const { return misses_; }
  int LastJudge() const { return lastJudge_; }
  bool Aborted() const { return aborted_; }
  bool Finished() const { return typed_ >= target_; }

private:
  CRoma& roma_;
  str rest_, done_;
  bool correction_;
  uint32_t typed_ = 0, target_ = 0, misses_ = 0;
  int lastJudge_ = 0;
  bool aborted_ = false;
};

}  // namespace uchiko
