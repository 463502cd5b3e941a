// The metronome: plays "metro.wav" a chosen number of times per minute. The main window ticks
// it on every idle pass while the program is active; the metronome dialog turns it on and off
// and sets the tempo. It counts the raw counter, so the game timer's pause does not touch it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/monotonic_counter.h"

namespace uchiko {

// Plays a sound; the window implements it.
class CSoundPlayer {
public:
  virtual ~CSoundPlayer() = default;
  // Starts playing a WAV image held in memory and returns at once.
  virtual void PlayAsync(const std::string& wavBytes) = 0;
};

class CMetro {
public:
  static constexpr int kDefaultTempo = 120;
  static constexpr uint32_t kMinIntervalMs = 10;
  // A stroke this late or later stays silent.
  static constexpr uint32_t kLateLimitMs = 100;

  // Calibrates the counter (100 ms) when nothing is calibrated yet and reads "metro.wav"
  // from the program folder (silent strokes when it cannot be read). Stopped, tempo 120.
  explicit CMetro(CCalibrationClocks& clocks = SystemClocks(), CSoundPlayer* player = nullptr);

  // Where strokes are played (not owned); null ticks silently.
  void SetSoundPlayer(CSoundPlayer* player) { player_ = player; }
  // The bytes of "metro.wav", empty when it could not be read.
  const std::string& Sound() const { return sound_; }

  bool IsRunning() const { return nextTick_ != 0; }
  // True: the first stroke comes one interval from now. False: stops at once.
  void SetRunning(bool running);
  int GetTempo() const { return tempo_; }
  // Strokes per minute. 0 stops the metronome and returns 0; otherwise returns the old tempo
  // and, when running, restarts the interval from now.
  int SetTempo(int tempo);
  // Counter ticks between strokes at `tempo`: 60000 / tempo milliseconds (single precision),
  // at least 10. A tempo of 0 or below gets the 10 ms floor.
  uint64_t IntervalOf(int tempo) const;
  // Plays the stroke that is due, unless it is 100 ms late or more, and moves on by one
  // interval. After a stall it catches up silently, one interval per call.
  void Tick();
  // Whole milliseconds until the next stroke is due (0: due now), or UINT32_MAX when stopped.
  uint32_t MsUntilStroke() const;
  // Counter value the next stroke is due at (0 when stopped); while a stroke plays, its own.
  uint64_t NextTick() const { return nextTick_; }

private:
  CCalibrationClocks& clocks_;
  CSoundPlayer* player_;
  std::string sound_;
  int tempo_ = 0;
  uint64_t interval_ = 0;
  uint64_t nextTick_ = 0;  // counter value of the next stroke; 0 = stopped
};

// The program's metronome, made on first use (which may calibrate: about 210 ms).
CMetro& Metro();

}  // namespace uchiko
