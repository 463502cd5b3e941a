// The raw clocks under the game timer, the metronome and the automated input driver: a
// monotonic high-resolution counter whose rate the game timer measures, the reference clocks
// it is measured against, sleeping and thread priority.
#pragma once

#include <cstdint>

namespace uchiko {

// A monotonic counter of unpublished rate (the game timer measures it). Never goes back and
// does not wrap within the life of a machine.
class CTickCounter {
public:
  virtual ~CTickCounter() = default;
  virtual uint64_t Ticks() = 0;
};

// The counter together with everything measuring its rate needs. Tests give fake clocks.
class CCalibrationClocks : public CTickCounter {
public:
  // A high-resolution reference counter and its published rate in counts per second; the
  // rate is 0 when the machine has no such counter.
  virtual uint64_t PerformanceCount() = 0;
  virtual uint64_t PerformanceFrequency() = 0;
  // A millisecond timer, wrapping at 2^32.
  virtual uint32_t Milliseconds() = 0;
  // Between these two calls the millisecond timer runs at its finest resolution.
  virtual void BeginFineResolution() = 0;
  virtual void EndFineResolution() = 0;
  // Blocks the calling thread for at least `ms` milliseconds.
  virtual void Sleep(uint32_t ms) = 0;
  // Between these two calls the calling thread runs at the highest priority it may take.
  virtual void RaisePriority() = 0;
  virtual void RestorePriority() = 0;
};

// The machine's clocks (one object for the process).
CCalibrationClocks& SystemClocks();

// Shorthands for SystemClocks().
uint64_t CounterTicks();
// Milliseconds of the millisecond timer, like a 32-bit tick count: only differences matter.
uint32_t MillisecondTicks();
void SleepMilliseconds(uint32_t ms);

}  // namespace uchiko
