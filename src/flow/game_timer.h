// The game timer: milliseconds of the monotonic counter, paused while the window is inactive
// or hidden. The main window starts and pauses it; the start-up screen and the metronome
// measure the counter's rate, which the metronome also uses with the raw counter.
#pragma once

#include <cstdint>

#include "flow/clock.h"
#include "platform/monotonic_counter.h"

namespace uchiko {

// The counter's measured rate, one set for the process.
struct TCalibration {
  bool calibrated = false;
  uint64_t ticksPerSecond = 0;
  uint64_t ticksPerMs = 0;  // ticksPerSecond / 1000
};

const TCalibration& Calibration();
// Installs a known rate (calibrated from then on), or forgets the calibration. For tests and
// callers that already know the rate.
void SetCalibration(uint64_t ticksPerSecond);
void ClearCalibration();

// Measures the counter's rate over `ms` milliseconds and installs it. 0 keeps an existing
// calibration and otherwise measures over 200; any other value measures again. Blocks for
// about twice `ms` plus 10 (only `ms` plus 10 without a performance counter).
void Calibrate(uint32_t ms, CCalibrationClocks& clocks = SystemClocks());

// The measurement alone (`ms` > 0): counts the counter against the performance counter (R1,
// 0 without one) and against the millisecond timer (R2) and returns ChooseRate(R1, R2).
uint64_t MeasureTicksPerSecond(uint32_t ms, CCalibrationClocks& clocks);
// R1 when R2 x 995/1000 < R1 < R2 x 1005/1000 (bounds truncated to integers), otherwise R2:
// the performance counter is the finer reference, the millisecond timer the safer one.
uint64_t ChooseRate(uint64_t r1, uint64_t r2);

// floor(ticks x 1000 / ticksPerSecond), exact and without overflow for any tick count when
// ticksPerSecond is at least 1000 and below 2^54; 0 when ticksPerSecond is 0.
uint64_t TicksToMs(uint64_t ticks, uint64_t ticksPerSecond);

class CGameTimer final : public CClock {
public:
  explicit CGameTimer(CCalibrationClocks& clocks = SystemClocks()) : clocks_(clocks) {}

  // Calibrate(0); the clock reads 0 now and runs.
  void Start();
  // Counter ticks since Start without the paused spans. While paused it stays put: the pause
  // is caught up on every call, so resuming later adds no paused time.
  uint64_t ElapsedTicks();
  // ElapsedTicks in whole milliseconds at the calibrated rate; 0 while nothing is calibrated.
  uint64_t ElapsedMs();
  // ElapsedMs wrapped to 32 bits: the states only take differences.
  uint32_t Now() override { return static_cast<uint32_t>(ElapsedMs()); }
  // Only a change acts: pausing twice and resuming once is one pause.
  void SetPaused(bool paused);
  bool IsPaused() const { return paused_; }

private:
  CCalibrationClocks& clocks_;
  uint64_t base_ = 0;        // counter value of clock time 0
  bool paused_ = false;
  uint64_t pauseStart_ = 0;  // counter value when the pause began or was last caught up
};

// The program's game timer, on the system clocks; not started until the window starts it.
CGameTimer& GameTimer();

}  // namespace uchiko
