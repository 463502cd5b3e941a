// Fake clocks and calibration for the tests of the game timer, the metronome and the
// automated input driver.
#pragma once

#include <cstdint>

#include "flow/game_timer.h"
#include "platform/monotonic_counter.h"

namespace uchiko::test {

// One simulated time drives every clock. With `stepNs` > 0 each reading moves it on, so the
// calibration's busy-waits end; with 0 it moves only when a test sets it.
class CFakeClocks : public CCalibrationClocks {
public:
  static constexpr uint64_t kNsPerSecond = 1000000000u;

  uint64_t nowNs = 1000 * kNsPerSecond;
  uint64_t stepNs = 0;
  uint64_t counterHz = 1000000000u;  // the counter under test
  uint64_t perfFrequency = 10000000u;  // published; 0 = no performance counter
  uint64_t perfTrueHz = 10000000u;     // how fast it really runs
  // Calls in flight, to see that each Raise/Begin is undone.
  int priorityRaised = 0;
  int fineResolution = 0;

  void SetMs(uint64_t ms) { nowNs = ms * 1000000u; }
  uint64_t ElapsedMsSince(uint64_t startNs) const { return (nowNs - startNs) / 1000000u; }

  uint64_t Ticks() override { return Scale(Read(), counterHz); }
  uint64_t PerformanceCount() override { return Scale(Read(), perfTrueHz); }
  uint64_t PerformanceFrequency() override { return perfFrequency; }
  uint32_t Milliseconds() override { return static_cast<uint32_t>(Read() / 1000000u); }
  void BeginFineResolution() override { ++fineResolution; }
  void EndFineResolution() override { --fineResolution; }
  void Sleep(uint32_t ms) override { nowNs += uint64_t(ms) * 1000000u; }
  void RaisePriority() override { ++priorityRaised; }
  void RestorePriority() override { --priorityRaised; }

private:
  uint64_t Read() {
    const uint64_t ns = nowNs;
    nowNs += stepNs;
    return ns;
  }
  // ns x hz / 1e9 without a 128-bit product.
  static uint64_t Scale(uint64_t ns, uint64_t hz) {
    return (ns / kNsPerSecond) * hz + (ns % kNsPerSecond) * hz / kNsPerSecond;
  }
};

// Keeps the process-wide calibration of the surrounding tests: restores it at the end.
class CCalibrationScope {
public:
  CCalibrationScope() : saved_(Calibration()) {}
  ~CCalibrationScope() {
    if (saved_.calibrated)
      SetCalibration(saved_.ticksPerSecond);
    else
      ClearCalibration();
  }
  CCalibrationScope(const CCalibrationScope&) = delete;
  CCalibrationScope& operator=(const CCalibrationScope&) = delete;

private:
  TCalibration saved_;
};

}  // namespace uchiko::test
