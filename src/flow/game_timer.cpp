#include "flow/game_timer.h"

namespace uchiko {

namespace {

constexpr uint32_t kDefaultCalibrationMs = 200;
constexpr int kWarmUpRounds = 65536;

TCalibration& Values() {
  static TCalibration values;
  return values;
}

// floor(a x b / c) without a 128-bit product; exact while (c - 1) x b fits in 64 bits.
uint64_t MulDiv(uint64_t a, uint64_t b, uint64_t c) {
  return (a / c) * b + (a % c) * b / c;
}

// Busy work before each measurement, so a processor that lowers its clock when idle is back
// at speed when the counting starts.
void WarmUp() {
  volatile uint32_t sink = 1;
  for (int i = 0; i < kWarmUpRounds; ++i) sink = sink * 1103515245u + 12345u;
}

}  // namespace

const TCalibration& Calibration() { return Values(); }

void SetCalibration(uint64_t ticksPerSecond) {
  Values() = TCalibration{true, ticksPerSecond, ticksPerSecond / 1000};
}

void ClearCalibration() { Values() = TCalibration{}; }

void Calibrate(uint32_t ms, CCalibrationClocks& clocks) {
  if (ms == 0) {
    if (Values().calibrated) return;
    ms = kDefaultCalibrationMs;
  }
  SetCalibration(MeasureTicksPerSecond(ms, clocks));
}

uint64_t ChooseRate(uint64_t r1, uint64_t r2) {
  const uint64_t low = MulDiv(r2, 995, 1000);
  const uint64_t high = MulDiv(r2, 1005, 1000);
  return low < r1 && r1 < high ? r1 : r2;
}

uint64_t MeasureTicksPerSecond(uint32_t ms, CCalibrationClocks& clocks) {
  if (ms == 0) ms = kDefaultCalibrationMs;
  clocks.RaisePriority();

  WarmUp();
  uint64_t r1 = 0;
  if (const uint64_t f = clocks.PerformanceFrequency(); f != 0) {
    const uint64_t target = clocks.PerformanceCount() + MulDiv(f, ms, 1000);
    const uint64_t t0 = clocks.Ticks();
    while (clocks.PerformanceCount() < target) {
    }
    const uint64_t t1 = clocks.Ticks();
    r1 = MulDiv(t1 - t0, 1000, ms);
  }

  WarmUp();
  clocks.BeginFineResolution();
  // Start on the edge of a millisecond, so the span is whole milliseconds long.
  clocks.Sleep(10);
  const uint32_t settled = clocks.Milliseconds();
  uint32_t edge = settled;
  while (edge == settled) edge = clocks.Milliseconds();
  const uint32_t target = edge + ms;
  const uint64_t t0 = clocks.Ticks();
  // Signed difference: the timer may wrap during the span.
  while (static_cast<int32_t>(clocks.Milliseconds() - target) < 0) {
  }
  const uint64_t t1 = clocks.Ticks();
  clocks.EndFineResolution();
  const uint64_t r2 = MulDiv(t1 - t0, 1000, ms);

  clocks.RestorePriority();
  return ChooseRate(r1, r2);
}

uint64_t TicksToMs(uint64_t ticks, uint64_t ticksPerSecond) {
  if (ticksPerSecond == 0) return 0;
  return MulDiv(ticks, 1000, ticksPerSecond);
}

void CGameTimer::Start() {
  Calibrate(0, clocks_);
  base_ = clocks_.Ticks();
  paused_ = false;
  pauseStart_ = 0;
}

uint64_t CGameTimer::ElapsedTicks() {
  const uint64_t now = clocks_.Ticks();
  if (paused_) {
    base_ += now - pauseStart_;
    pauseStart_ = now;
  }
  return now - base_;
}

uint64_t CGameTimer::ElapsedMs() { return TicksToMs(ElapsedTicks(), Calibration().ticksPerSecond); }

void CGameTimer::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  const uint64_t now = clocks_.Ticks();
  if (!paused) base_ += now - pauseStart_;
  pauseStart_ = now;
}

CGameTimer& GameTimer() {
  static CGameTimer timer;
  return timer;
}

}  // namespace uchiko
