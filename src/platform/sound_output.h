// Plays WAV images held in memory through the audio device; the window's metronome strokes and
// start-up sound use it. Without an audio device every call does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace uchiko {

// Everything is called from one thread (the window's). Sounds are converted once to the
// device's fixed format (kRate samples per second, kChannels, signed 16 bits) and queued
// whole, so playing costs a copy into the device queue and nothing else.
class CSoundOutput {
public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 1;
  // Frames per device buffer: about 12 ms from a queued sound to the speaker.
  static constexpr int kBufferFrames = 512;

  CSoundOutput();
  // Closes the device and releases the audio system.
  ~CSoundOutput();
  CSoundOutput(const CSoundOutput&) = delete;
  CSoundOutput& operator=(const CSoundOutput&) = delete;

  // Opens the default audio device (SDL picks the driver; SDL_AUDIODRIVER overrides it) and
  // starts it playing silence. True when open, also when it already was. False when there is
  // no usable device: every later call then does nothing until Open succeeds, and `error`
  // (when given) says why. The audio library's own complaints about a missing device go
  // into `error` instead of onto stderr.
  bool Open(std::string* error = nullptr);
  bool IsOpen() const;
  // An open device keeps the audio system's thread waking for every buffer, even in silence.
  // Closes the device when nothing has played for kRestMs (true when it did); the next
  // PlayAsync opens it again. The window calls it now and then.
  bool Rest(uint64_t nowMs = NowMs());
  static constexpr uint64_t kRestMs = 3000;
  // The clock of Rest and of the trace: std::chrono::steady_clock in milliseconds.
  static uint64_t NowMs();

  // Starts playing a whole WAV file image and returns at once, without waiting for the
  // device. A sound still playing is cut off and replaced. False (nothing played, a sound
  // still playing goes on) when the device is not open or the data is not a WAV image the
  // audio system decodes (PCM of 8 to 32 bits, float, A-law, mu-law and ADPCM are; other
  // encodings, broken headers and images without samples are not). The decoded and
  // converted sound is kept per distinct image (the last kCacheSize of them, rejected ones
  // too), so replaying one costs no decoding.
  bool PlayAsync(const std::string& wavBytes);

  static constexpr size_t kCacheSize = 8;
  // Images decoded so far, accepted or rejected: cache misses, for tests.
  size_t Decodes() const { return decodes_; }

  // While tracing, each PlayAsync that played records the time of the call in milliseconds
  // of std::chrono::steady_clock, so the metronome's timing can be measured from the
  // program's own trace. Turning it on starts a fresh trace; turning it off keeps the
  // entries for reading.
  void SetTrace(bool on);
  const std::vector<uint64_t>& Trace() const { return trace_; }

private:
  struct SCached;
  const SCached& Decode(const std::string& wavBytes);
  void Close();

  bool OpenDevice(std::string* error);
  uint32_t device_ = 0;  // SDL's device id; 0 = closed or resting
  bool usable_ = false;  // opened once; a resting device opens again on demand
  uint64_t busyUntil_ = 0;  // NowMs when the last sound ends
  bool subsystem_ = false;
  std::vector<std::unique_ptr<SCached>> cache_;  // most recently played first
  size_t decodes_ = 0;
  bool tracing_ = false;
  std::vector<uint64_t> trace_;
};

}  // namespace uchiko
