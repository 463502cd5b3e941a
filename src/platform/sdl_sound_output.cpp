#include "platform/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace uchiko {

struct CSoundOutput::SCached {
  size_t hash = 0;
  std::string image;
  std::vector<uint8_t> pcm;  // device format; empty when the image was rejected
};

namespace {

std::string SdlError(const char* what) {
  const char* reason = SDL_GetError();
  return std::string(what) + ": " + (reason && *reason ? reason : "unknown reason");
}

#if defined(__linux__)
// alsa-lib prints a missing card's configuration errors on stderr, many lines at every
// start on a machine without sound. Its default handler first offers each message to a
// handler local to the calling thread, and SDL opens the device on ours, so only our own
// open is quieted; the last message goes into the caller's error instead.
class CAlsaQuiet {
public:
  CAlsaQuiet() {
    // Only when SDL has already loaded it: a machine on another driver never loads ALSA.
    lib_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!lib_) return;
    setLocal_ = reinterpret_cast<SetLocal>(dlsym(lib_, "snd_lib_error_set_local"));
    if (!setLocal_) return;
    current_ = this;
    previous_ = setLocal_(&Collect);
  }
  ~CAlsaQuiet() {
    if (setLocal_) {
      setLocal_(previous_);
      current_ = nullptr;
    }
    if (lib_) dlclose(lib_);
  }
  CAlsaQuiet(const CAlsaQuiet&) = delete;
  CAlsaQuiet& operator=(const CAlsaQuiet&) = delete;

  const std::string& Last() const { return last_; }

private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, va_list);
  using SetLocal = Handler (*)(Handler);

  static void Collect(const char* file, int line, const char* function, int err,
                      const char* fmt, va_list args) {
    if (!current_ || !fmt) return;
    char text[256];
    std::vsnprintf(text, sizeof text, fmt, args);
    current_->last_ = text;
  }

  static thread_local CAlsaQuiet* current_;
  void* lib_ = nullptr;
  SetLocal setLocal_ = nullptr;
  Handler previous_ = nullptr;
  std::string last_;
};

thread_local CAlsaQuiet* CAlsaQuiet::current_ = nullptr;
#else
class CAlsaQuiet {
public:
  std::string Last() const { return {}; }
};
#endif

uint64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The samples of a WAV image in the device format; empty when SDL cannot decode it.
std::vector<uint8_t> DecodeWav(const std::string& image) {
  std::vector<uint8_t> pcm;
  if (image.empty() || image.size() > static_cast<size_t>(INT_MAX)) return pcm;
  SDL_RWops* in = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
  if (!in) return pcm;
  SDL_AudioSpec source{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(in, 1, &source, &samples, &length)) return pcm;
  // SDL_AudioCVT converts the whole sound in one go; SDL_AudioStream (2.26) keeps back the
  // resampler's last 512 input frames even when flushed.
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq,
                                      AUDIO_S16SYS, CSoundOutput::kChannels,
                                      CSoundOutput::kRate);
  const size_t room = built < 0 ? 0 : size_t{length} * static_cast<size_t>(cvt.len_mult);
  if (length > 0 && room >= length && room <= static_cast<size_t>(INT_MAX)) {
    pcm.assign(samples, samples + length);
    if (built == 1) {
      pcm.resize(room);
      cvt.buf = pcm.data();
      cvt.len = static_cast<int>(length);
      const bool converted = SDL_ConvertAudio(&cvt) == 0 && cvt.len_cvt > 0;
      pcm.resize(converted ? static_cast<size_t>(cvt.len_cvt) : 0);
      pcm.shrink_to_fit();
    }
  }
  SDL_FreeWAV(samples);
  return pcm;
}

}  // namespace

CSoundOutput::CSoundOutput() = default;

CSoundOutput::~CSoundOutput() { Close(); }

bool CSoundOutput::Open(std::string* error) {
  if (usable_) return true;
  auto fail = [&](std::string message) {
    Close();
    if (error) *error = std::move(message);
    return false;
  };
  // SDL would otherwise take over Ctrl+C and kill signals from the window's toolkit. Default
  // priority, so an explicit setting still wins.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return fail(SdlError("cannot start the audio system"));
  }
  subsystem_ = true;
  if (!OpenDevice(error)) {
    Close();
    return false;
  }
  usable_ = true;
  return true;
}

bool CSoundOutput::OpenDevice(std::string* error) {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = nullptr;  // queued audio
  SDL_AudioSpec have{};
  std::string alsaDetail;
  {
    CAlsaQuiet quiet;
    // No changes allowed: sounds are converted once, at decoding, never per buffer.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    alsaDetail = quiet.Last();
  }
  if (!device_) {
    std::string message = SdlError("cannot open the audio device");
    if (!alsaDetail.empty()) message += " (" + alsaDetail + ")";
    if (error) *error = std::move(message);
    return false;
  }
  // Running from now on, playing silence between sounds, so a sound starts within one buffer
  // instead of waiting for the device to start.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool CSoundOutput::IsOpen() const { return usable_; }

bool CSoundOutput::Rest(uint64_t nowMs) {
  if (!device_) return false;
  if (nowMs < busyUntil_ + kRestMs || SDL_GetQueuedAudioSize(device_) != 0) return false;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  return true;
}

uint64_t CSoundOutput::NowMs() { return SteadyMilliseconds(); }

void CSoundOutput::Close() {
  usable_ = false;
  if (device_) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystem_) {
    // Also stops SDL's device-watching thread, so a machine without sound pays nothing.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

const CSoundOutput::SCached& CSoundOutput::Decode(const std::string& wavBytes) {
  const size_t hash = std::hash<std::string>{}(wavBytes);
  auto hit = std::find_if(cache_.begin(), cache_.end(), [&](const auto& entry) {
    return entry->hash == hash && entry->image == wavBytes;
  });
  if (hit != cache_.end()) {
    std::rotate(cache_.begin(), hit, hit + 1);
    return *cache_.front();
  }
  auto entry = std::make_unique<SCached>();
  entry->hash = hash;
  entry->image = wavBytes;
  entry->pcm = DecodeWav(wavBytes);
  ++decodes_;
  cache_.insert(cache_.begin(), std::move(entry));
  if (cache_.size() > kCacheSize) cache_.pop_back();
  return *cache_.front();
}

bool CSoundOutput::PlayAsync(const std::string& wavBytes) {
  if (!usable_ || wavBytes.empty()) return false;
  const uint64_t called = SteadyMilliseconds();
  const SCached& sound = Decode(wavBytes);
  if (sound.pcm.empty()) return false;
  // Resting after a quiet spell: wake the device again.
  if (!device_ && !OpenDevice(nullptr)) return false;
  // Drops what is queued of the previous sound; at most the buffer the device is playing
  // (kBufferFrames) is still heard.
  SDL_ClearQueuedAudio(device_);
  if (SDL_QueueAudio(device_, sound.pcm.data(), static_cast<Uint32>(sound.pcm.size())) != 0) {
    return false;
  }
  if (tracing_) trace_.push_back(called);
  const uint64_t frames = sound.pcm.size() / (sizeof(int16_t) * kChannels);
  busyUntil_ = called + frames * 1000 / kRate;
  return true;
}

void CSoundOutput::SetTrace(bool on) {
  if (on) trace_.clear();
  tracing_ = on;
}

}  // namespace uchiko
