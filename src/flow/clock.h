// The milliseconds every part of the practice flow reads: run and word times, the ghost and
// the drawing interval. The program's clock is the game timer, paused while the window is
// inactive; tests and the headless tool install a clock they drive themselves.
#pragma once

#include <cstdint>

namespace uchiko {

class CClock {
public:
  virtual ~CClock() = default;
  // Milliseconds of game time; differences are taken in unsigned 32-bit arithmetic.
  virtual uint32_t Now() = 0;
};

// The clock the states read: the installed one, or the program's game timer.
CClock& GameClock();
// Installs a clock (not owned); null goes back to the game timer. Returns the previous one
// (null for the game timer).
CClock* SetGameClock(CClock* clock);

// A clock that moves only when told to.
class CManualClock : public CClock {
public:
  explicit CManualClock(uint32_t start = 1000) : now_(start) {}
  uint32_t Now() override { return now_; }
  void Set(uint32_t ms) { now_ = ms; }
  void Advance(uint32_t ms) { now_ += ms; }

private:
  uint32_t now_;
};

// Installs a clock for the lifetime of the object.
class CGameClockScope {
public:
  explicit CGameClockScope(CClock* clock) : previous_(SetGameClock(clock)) {}
  ~CGameClockScope() { SetGameClock(previous_); }
  CGameClockScope(const CGameClockScope&) = delete;
  CGameClockScope& operator=(const CGameClockScope&) = delete;

private:
  CClock* previous_;
};

}  // namespace uchiko
