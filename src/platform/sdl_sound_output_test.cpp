#include "platform/sound_output.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace uchiko {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- WAV images

enum class ESampleType { kU8, kS16, kS24, kF32 };

struct SWavShape {
  int rate = 22050;
  int channels = 1;
  ESampleType type = ESampleType::kS16;
};

void PutLE(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

int BytesPerSample(ESampleType type) {
  switch (type) {
    case ESampleType::kU8: return 1;
    case ESampleType::kS16: return 2;
    case ESampleType::kS24: return 3;
    case ESampleType::kF32: return 4;
  }
  return 0;
}

// A RIFF/WAVE image: "fmt " chunk then "data" chunk, every channel carrying the same samples.
std::string WavImage(const SWavShape& shape, const std::vector<double>& samples) {
  const int sampleBytes = BytesPerSample(shape.type);
  std::string data;
  for (double v : samples) {
    for (int c = 0; c < shape.channels; ++c) {
      switch (shape.type) {
        case ESampleType::kU8:
          PutLE(data, static_cast<uint32_t>(std::lround(128 + v * 127)), 1);
          break;
        case ESampleType::kS16:
          PutLE(data, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 32767))), 2);
          break;
        case ESampleType::kS24:
          PutLE(data, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 8388607))), 3);
          break;
        case ESampleType::kF32: {
          float f = static_cast<float>(v);
          uint32_t bits;
          std::memcpy(&bits, &f, 4);
          PutLE(data, bits, 4);
          break;
        }
      }
    }
  }
  std::string wav = "RIFF";
  PutLE(wav, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()), 4);
  wav += "WAVEfmt ";
  PutLE(wav, 16, 4);
  PutLE(wav, shape.type == ESampleType::kF32 ? 3 : 1, 2);  // PCM or IEEE float
  PutLE(wav, static_cast<uint32_t>(shape.channels), 2);
  PutLE(wav, static_cast<uint32_t>(shape.rate), 4);
  PutLE(wav, static_cast<uint32_t>(shape.rate * shape.channels * sampleBytes), 4);
  PutLE(wav, static_cast<uint32_t>(shape.channels * sampleBytes), 2);
  PutLE(wav, static_cast<uint32_t>(sampleBytes * 8), 2);
  wav += "data";
  PutLE(wav, static_cast<uint32_t>(data.size()), 4);
  return wav + data;
}

std::vector<double> Sine(double hz, int ms, int rate, double amplitude = 0.5) {
  std::vector<double> out(static_cast<size_t>(rate) * ms / 1000);
  for (size_t i = 0; i < out.size(); ++i) out[i] = amplitude * std::sin(2 * kPi * hz * i / rate);
  return out;
}

std::string SineWav(double hz, int ms, const SWavShape& shape = {}) {
  return WavImage(shape, Sine(hz, ms, shape.rate));
}

// ---------------------------------------------------------------- environment

// Sets environment variables for one test and puts the old values back.
class CEnv {
public:
  ~CEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The disk driver writes what the device plays to a scratch file: S16 mono at the device
// rate, silence included.
class CDiskDevice {
public:
  // `msPerBuffer` paces the writer; SDL's default is real time (about 12 ms per buffer).
  explicit CDiskDevice(std::optional<int> msPerBuffer = std::nullopt) {
    static int serial = 0;
    path_ = fs::temp_directory_path() /
            ("uchiko-sound-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) +
             ".raw");
    env_.Set("SDL_AUDIODRIVER", "disk");
    env_.Set("SDL_DISKAUDIOFILE", path_.string());
    if (msPerBuffer) env_.Set("SDL_DISKAUDIODELAY", std::to_string(*msPerBuffer));
    // The disk driver announces itself as critical on every open.
    SDL_LogGetOutputFunction(&previousLog_, &previousLogData_);
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  }
  ~CDiskDevice() {
    SDL_LogSetOutputFunction(previousLog_, previousLogData_);
    std::error_code ec;
    fs::remove(path_, ec);
  }

  uintmax_t Size() const {
    std::error_code ec;
    uintmax_t size = fs::file_size(path_, ec);
    return ec ? 0 : size;
  }
  // Waits (up to a generous deadline, for a loaded machine) until the file has `bytes`.
  bool WaitForSize(uintmax_t bytes) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Size() < bytes) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Everything played; read after the device is closed, so the writer has flushed.
  std::vector<int16_t> Samples() const {
    std::ifstream in(path_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
  }

private:
  fs::path path_;
  CEnv env_;
  SDL_LogOutputFunction previousLog_ = nullptr;
  void* previousLogData_ = nullptr;
};

// Device bytes of a sound of `ms` milliseconds.
uintmax_t DeviceBytes(int ms) {
  return static_cast<uintmax_t>(CSoundOutput::kRate) * ms / 1000 * 2 * CSoundOutput::kChannels;
}

// Slack on top of a sound when waiting for it: the writer's stdio buffer and a few device
// buffers of silence after it.
constexpr uintmax_t kTailBytes = 8192 + 4 * CSoundOutput::kBufferFrames * 2;

// ---------------------------------------------------------------- analysis

struct SHeard {
  size_t begin = 0, end = 0;  // the span from the first to the last sample above the floor
  size_t Frames() const { return end - begin; }
};

SHeard NonSilent(const std::vector<int16_t>& samples) {
  constexpr int kFloor = 300;  // 1% of full scale: above 8-bit quantisation noise
  SHeard heard;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > kFloor) {
      if (heard.end == 0) heard.begin = i;
      heard.end = i + 1;
    }
  }
  return heard;
}

// Amplitude (full scale 1.0) of the `hz` component over [begin, end), whatever its phase.
double Amplitude(const std::vector<int16_t>& samples, size_t begin, size_t end, double hz) {
  double s = 0, c = 0;
  for (size_t i = begin; i < end; ++i) {
    double phase = 2 * kPi * hz * static_cast<double>(i) / CSoundOutput::kRate;
    s += samples[i] * std::sin(phase);
    c += samples[i] * std::cos(phase);
  }
  const double n = static_cast<double>(end - begin);
  return n > 0 ? 2 * std::sqrt(s * s + c * c) / n / 32768.0 : 0;
}

// Plays one image on a fresh disk device and returns everything the device wrote.
std::vector<int16_t> PlayOnDisk(const std::string& wav, int ms) {
  CDiskDevice disk(3);
  {
    CSoundOutput output;
    std::string error;
    EXPECT_TRUE(output.Open(&error)) << error;
    uintmax_t before = disk.Size();
    EXPECT_TRUE(output.PlayAsync(wav));
    EXPECT_TRUE(disk.WaitForSize(before + DeviceBytes(ms) + kTailBytes));
  }
  return disk.Samples();
}

// ---------------------------------------------------------------- tests

TEST(SoundOutput, PlaysEachEncodingConvertedToTheDeviceFormat) {
  struct Case {
    const char* name;
    SWavShape shape;
    double hz;
  } cases[] = {
      // The start-up sound's own format.
      {"16-bit mono 22050", {22050, 1, ESampleType::kS16}, 440},
      {"8-bit mono 11025", {11025, 1, ESampleType::kU8}, 300},
      // Same rate as the device: only the channels change.
      {"16-bit stereo 44100", {44100, 2, ESampleType::kS16}, 1000},
      {"24-bit mono 16000", {16000, 1, ESampleType::kS24}, 500},
      {"float stereo 48000", {48000, 2, ESampleType::kF32}, 700},
  };
  constexpr int kMs = 150;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> played = PlayOnDisk(SineWav(c.hz, kMs, c.shape), kMs);
    SHeard heard = NonSilent(played);
    const double expected = kMs * CSoundOutput::kRate / 1000.0;
    // A missed rate conversion would halve or double the length and move the pitch.
    EXPECT_NEAR(static_cast<double>(heard.Frames()), expected, expected * 0.02 + 8);
    EXPECT_NEAR(Amplitude(played, heard.begin, heard.end, c.hz), 0.5, 0.05);
    EXPECT_LT(Amplitude(played, heard.begin, heard.end, c.hz * 2), 0.05);
    EXPECT_LT(Amplitude(played, heard.begin, heard.end, c.hz / 2), 0.05);
  }
}

TEST(SoundOutput, ReturnsWithoutWaitingForTheDevice) {
  // Paced in real time, a 3-second sound takes 3 seconds to reach the file; a call that
  // waited for the device, or even for half of the sound, would see the file grow by that.
  CDiskDevice disk;
  CSoundOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(&error)) << error;
  const std::string wav = SineWav(440, 3000);
  uintmax_t before = disk.Size();
  EXPECT_TRUE(output.PlayAsync(wav));
  EXPECT_LT(disk.Size() - before, DeviceBytes(3000) / 2);
}

TEST(SoundOutput, ANewSoundCutsOffTheOneStillPlaying) {
  CDiskDevice disk;  // real time, so the long sound is surely still playing
  const std::string longLow = SineWav(300, 2000);
  const std::string shortHigh = SineWav(1200, 200);
  {
    CSoundOutput output;
    std::string error;
    ASSERT_TRUE(output.Open(&error)) << error;
    uintmax_t before = disk.Size();
    ASSERT_TRUE(output.PlayAsync(shortHigh));
    ASSERT_TRUE(output.PlayAsync(longLow));
    // Played from the cache this time.
    ASSERT_TRUE(output.PlayAsync(shortHigh));
    EXPECT_EQ(output.Decodes(), 2u);
    ASSERT_TRUE(disk.WaitForSize(before + DeviceBytes(200) + kTailBytes));
  }
  std::vector<int16_t> played = disk.Samples();
  SHeard heard = NonSilent(played);
  // What got through of the earlier sounds is what the device had taken before the call: a
  // buffer or two, more only when this thread was held up between the calls. Queued after
  // them instead, the span would be over two seconds.
  const size_t soundFrames = CSoundOutput::kRate / 5;
  ASSERT_GE(heard.Frames(), soundFrames - 8);  // the sine starts and ends near 0
  EXPECT_LT(heard.Frames(), soundFrames + CSoundOutput::kRate / 4);
  const size_t lastBegin = heard.end - soundFrames;
  EXPECT_NEAR(Amplitude(played, lastBegin, heard.end, 1200), 0.5, 0.05);
  EXPECT_LT(Amplitude(played, lastBegin, heard.end, 300), 0.05);
}

std::string Patched(std::string wav, size_t offset, uint32_t value, int bytes) {
  std::string le;
  PutLE(le, value, bytes);
  return wav.replace(offset, le.size(), le);
}

TEST(SoundOutput, RejectsWhatItCannotDecodeAndKeepsPlaying) {
  const std::string good = SineWav(440, 100);
  // Offsets in the image: 20 format tag, 22 channels, 34 bits per sample, 40 data size.
  struct Case {
    const char* name;
    std::string wav;
  } cases[] = {
      {"empty", ""},
      {"only the RIFF tag", "RIFF"},
      {"header cut inside the format chunk", good.substr(0, 30)},
      {"no data chunk", good.substr(0, 36)},
      {"not RIFF at all", "This is a text file, not a sound." + std::string(64, ' ')},
      {"RIFF but not WAVE", std::string(good).replace(8, 4, "AVI ")},
      {"MPEG layer 3 data", Patched(good, 20, 0x55, 2)},
      {"unknown format tag", Patched(good, 20, 0x1234, 2)},
      {"no channels", Patched(good, 22, 0, 2)},
      {"12-bit PCM", Patched(good, 34, 12, 2)},
      {"data chunk without samples",
       Patched(Patched(good.substr(0, 44), 4, 36, 4), 40, 0, 4)},
  };
  CDiskDevice disk(3);
  const std::string tone = SineWav(440, 200);
  {
    CSoundOutput output;
    std::string error;
    ASSERT_TRUE(output.Open(&error)) << error;
    uintmax_t before = disk.Size();
    ASSERT_TRUE(output.PlayAsync(tone));
    for (const auto& c : cases) EXPECT_FALSE(output.PlayAsync(c.wav)) << c.name;
    // Rejections are remembered too: asking again decodes nothing.
    const size_t decodes = output.Decodes();
    EXPECT_FALSE(output.PlayAsync(std::end(cases)[-1].wav));
    EXPECT_EQ(output.Decodes(), decodes);
    ASSERT_TRUE(disk.WaitForSize(before + DeviceBytes(200) + kTailBytes));
  }
  // The tone plays on, whole and alone.
  std::vector<int16_t> played = disk.Samples();
  SHeard heard = NonSilent(played);
  EXPECT_NEAR(static_cast<double>(heard.Frames()), CSoundOutput::kRate / 5, 16);
  EXPECT_NEAR(Amplitude(played, heard.begin, heard.end, 440), 0.5, 0.05);
}

// ---------------------------------------------------------------- without sound

TEST(SoundOutput, DummyDeviceOpensAndPlays) {
  CEnv env;
  env.Set("SDL_AUDIODRIVER", "dummy");
  {
    CSoundOutput output;
    EXPECT_FALSE(output.IsOpen());
    EXPECT_FALSE(output.PlayAsync(SineWav(440, 50))) << "not open yet";
    EXPECT_EQ(output.Decodes(), 0u);
    struct sigaction before {};
    ::sigaction(SIGINT, nullptr, &before);
    std::string error;
    ASSERT_TRUE(output.Open(&error)) << error;
    EXPECT_TRUE(output.IsOpen());
    EXPECT_TRUE(output.Open()) << "already open";
    EXPECT_TRUE(output.PlayAsync(SineWav(440, 50)));
    // Ctrl+C stays the program's: SDL would turn it into an event nobody reads.
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the destructor releases the audio system";
}

TEST(SoundOutput, RestsAfterAQuietSpellAndWakesToPlay) {
  CEnv env;
  env.Set("SDL_AUDIODRIVER", "dummy");
  CSoundOutput output;
  ASSERT_TRUE(output.Open());
  const std::string tone = SineWav(440, 50);
  ASSERT_TRUE(output.PlayAsync(tone));
  const uint64_t played = CSoundOutput::NowMs();
  EXPECT_FALSE(output.Rest(played)) << "still playing";
  // Let the device take the whole sound.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(output.Rest(played + 50 + CSoundOutput::kRestMs - 10)) << "not quiet long enough";
  EXPECT_TRUE(output.Rest(played + 50 + CSoundOutput::kRestMs + 1000));
  EXPECT_FALSE(output.Rest(played + 50 + CSoundOutput::kRestMs + 2000)) << "already resting";
  EXPECT_TRUE(output.IsOpen()) << "resting is not closed";
  EXPECT_TRUE(output.PlayAsync(tone)) << "a sound wakes the device";
  EXPECT_FALSE(output.Rest(CSoundOutput::NowMs()));
}

TEST(SoundOutput, CachesTheMostRecentImages) {
  CEnv env;
  env.Set("SDL_AUDIODRIVER", "dummy");
  CSoundOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(&error)) << error;
  std::vector<std::string> images;
  for (size_t i = 0; i <= CSoundOutput::kCacheSize; ++i) {
    images.push_back(SineWav(200 + 50.0 * i, 20));
  }
  const std::string& a = images[0];
  const std::string& b = images[1];

  ASSERT_TRUE(output.PlayAsync(a));
  ASSERT_TRUE(output.PlayAsync(a));
  ASSERT_TRUE(output.PlayAsync(b));
  ASSERT_TRUE(output.PlayAsync(a));
  EXPECT_EQ(output.Decodes(), 2u);
  // Equal bytes in another string are the same image.
  ASSERT_TRUE(output.PlayAsync(std::string(a)));
  EXPECT_EQ(output.Decodes(), 2u);

  // Filling the cache with the others pushes out the least recently played: b, then a.
  for (size_t i = 2; i < images.size(); ++i) ASSERT_TRUE(output.PlayAsync(images[i]));
  EXPECT_EQ(output.Decodes(), images.size());
  ASSERT_TRUE(output.PlayAsync(images.back()));
  EXPECT_EQ(output.Decodes(), images.size()) << "still cached";
  ASSERT_TRUE(output.PlayAsync(b));
  EXPECT_EQ(output.Decodes(), images.size() + 1) << "pushed out first";
  ASSERT_TRUE(output.PlayAsync(images[2]));
  EXPECT_EQ(output.Decodes(), images.size() + 1) << "a went, played longer ago";
  ASSERT_TRUE(output.PlayAsync(a));
  EXPECT_EQ(output.Decodes(), images.size() + 2);
}

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TEST(SoundOutput, TracesThePlaysWhileTracing) {
  CEnv env;
  env.Set("SDL_AUDIODRIVER", "dummy");
  CSoundOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(&error)) << error;
  const std::string tone = SineWav(440, 20);
  ASSERT_TRUE(output.PlayAsync(tone));
  EXPECT_TRUE(output.Trace().empty()) << "off until asked for";

  output.SetTrace(true);
  const uint64_t first = NowMs();
  ASSERT_TRUE(output.PlayAsync(tone));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const uint64_t middle = NowMs();
  EXPECT_FALSE(output.PlayAsync("RIFF")) << "rejected plays are not traced";
  ASSERT_TRUE(output.PlayAsync(tone));
  const uint64_t last = NowMs();
  ASSERT_EQ(output.Trace().size(), 2u);
  EXPECT_GE(output.Trace()[0], first);
  EXPECT_LE(output.Trace()[0], middle);
  EXPECT_GE(output.Trace()[1], middle);
  EXPECT_LE(output.Trace()[1], last);

  output.SetTrace(false);
  ASSERT_TRUE(output.PlayAsync(tone));
  EXPECT_EQ(output.Trace().size(), 2u) << "kept for reading once off";
  output.SetTrace(true);
  EXPECT_TRUE(output.Trace().empty()) << "a fresh trace";
}

TEST(SoundOutput, UnknownDriverFailsWithAReasonAndStaysSilent) {
  CEnv env;
  env.Set("SDL_AUDIODRIVER", "no-such-driver");
  CSoundOutput output;
  std::string error;
  EXPECT_FALSE(output.Open(&error));
  EXPECT_EQ(error.rfind("cannot start the audio system: ", 0), 0u) << error;
  EXPECT_NE(error.find("no-such-driver"), std::string::npos) << error;
  EXPECT_FALSE(output.IsOpen());
  EXPECT_FALSE(output.PlayAsync(SineWav(440, 20)));
  EXPECT_EQ(output.Decodes(), 0u) << "nothing is decoded for a missing device";
  EXPECT_FALSE(output.Open()) << "no error wanted: still fails";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nothing left running after a failure";
}

TEST(SoundOutput, MissingAlsaCardIsReportedToTheCallerNotOnStderr) {
  CEnv env;
  env.Set("SDL_AUDIODRIVER", "alsa");
  std::string error;
  bool opened;
  testing::internal::CaptureStderr();
  {
    CSoundOutput output;
    opened = output.Open(&error);
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  if (opened) GTEST_SKIP() << "this machine has an ALSA device";
  if (error.find("not available") != std::string::npos) GTEST_SKIP() << error;
  EXPECT_EQ(error.rfind("cannot open the audio device: ", 0), 0u) << error;
  EXPECT_NE(error.find("ALSA"), std::string::npos) << error;
  EXPECT_EQ(printed, "");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
}  // namespace uchiko
