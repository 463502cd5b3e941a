/*
 * Keeps one installed clock pointer; GameClock falls back to the game timer while it is null, and
 * SetGameClock swaps it.
 */
#include "flow/clock.h"

#include <utility>

#include "flow/game_timer.h"

namespace uchiko {

namespace {

CClock*& Installed() {
  static CClock* clock = nullptr;
  return clock;
}

}  // namespace

CClock& GameClock() {
  CClock* clock = Installed();
  return clock ? *clock : GameTimer();
}

CClock* SetGameClock(CClock* clock) { return std::exchange(Installed(), clock); }

}  // namespace uchiko
