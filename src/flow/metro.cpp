/*
 * Plays metronome strokes on the calibrated counter. `nextTick_` holds the counter value of the
 * next stroke, and 0 means stopped. `Tick`, called again and again, plays a stroke once it is due
 * and then moves the schedule on by one interval. `SetTempo` and `IntervalOf` turn strokes per
 * minute into counter ticks through `Calibration().ticksPerMs`, so calibration has to happen
 * before any interval is computed.
 */
#include "flow/metro.h"

#include "flow/game_timer.h"
#include "platform/file_system.h"

namespace uchiko {

namespace {

constexpr char kSoundFile[] = "metro.wav";
constexpr uint32_t kCalibrationMs = 100;

}  // namespace

CMetro::CMetro(CCalibrationClocks& clocks, CSoundPlayer* player) : clocks_(clocks), player_(player) {
  // This runs before `SetTempo` on purpose, since `IntervalOf` multiplies by `ticksPerMs`.
  if (!Calibration().calibrated) Calibrate(kCalibrationMs, clocks_);
  ReadFile(kSoundFile, sound_);  // a missing file leaves the metronome silent
  SetTempo(kDefaultTempo);
  SetRunning(false);
}

void CMetro::SetRunning(bool running) { nextTick_ = running ? clocks_.Ticks() + interval_ : 0; }

int CMetro::SetTempo(int tempo) {
  // `interval_` is left as it was, and the old tempo is not reported.
  if (tempo == 0) {
    SetRunning(false);
    tempo_ = 0;
    return 0;
  }
  const int old = tempo_;
  tempo_ = tempo;
  interval_ = IntervalOf(tempo);
  if (IsRunning()) nextTick_ = clocks_.Ticks() + interval_;
  return old;
}

uint64_t CMetro::IntervalOf(int tempo) const {
  // At tempo 120: 60000 / 120 = 500 ms, which at 1e6 ticks per ms gives 500000000 ticks.
  float ms = tempo > 0 ? 60000.0f / static_cast<float>(tempo) : 0.0f;
  if (ms < static_cast<float>(kMinIntervalMs)) ms = static_cast<float>(kMinIntervalMs);
  return static_cast<uint64_t>(static_cast<double>(Calibration().ticksPerMs) * ms);
}

void CMetro::Tick() {
  if (!IsRunning()) return;
  const uint64_t now = clocks_.Ticks();
  if (now < nextTick_) return;
  // A stroke is played only when it is less than `kLateLimitMs` late. Either way the schedule
  // advances, so a late stroke is used up silently.
  if (now - nextTick_ < Calibration().ticksPerMs * kLateLimitMs && player_ && !sound_.empty())
    player_->PlayAsync(sound_);
  nextTick_ += interval_;
}

uint32_t CMetro::MsUntilStroke() const {
  if (!IsRunning()) return UINT32_MAX;
  const uint64_t now = clocks_.Ticks();
  const uint64_t perMs = Calibration().ticksPerMs;
  if (now >= nextTick_ || perMs == 0) return 0;
  // This rounds up: with 999999 ticks left at 1e6 per ms, (999999 + 999999) / 1e6 = 1.
  const uint64_t ms = (nextTick_ - now + perMs - 1) / perMs;
  // `UINT32_MAX` is kept to mean stopped, so a running metronome reports at most one less.
  return ms >= UINT32_MAX ? UINT32_MAX - 1 : static_cast<uint32_t>(ms);
}

CMetro& Metro() {
  // A function-local static, built on the first call.
  static CMetro metro;
  return metro;
}

}  // namespace uchiko
