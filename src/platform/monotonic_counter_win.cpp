// The clocks on Windows: the performance counter, the multimedia timer and thread priority.
#include "platform/monotonic_counter.h"

#include "platform/wide_text_win.h"

#include <mmsystem.h>

namespace uchiko {

namespace {

class CWindowsClocks final : public CCalibrationClocks {
public:
  // The performance counter is the system's invariant counter (the time-stamp counter where
  // that is invariant), so it serves as the raw counter too.
  uint64_t Ticks() override { return PerformanceCount(); }

  uint64_t PerformanceCount() override {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<uint64_t>(c.QuadPart);
  }
  uint64_t PerformanceFrequency() override {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<uint64_t>(f.QuadPart) : 0;
  }

  uint32_t Milliseconds() override { return timeGetTime(); }

  // The multimedia timer ticks every 10 to 16 ms unless asked for 1 ms.
  void BeginFineResolution() override { timeBeginPeriod(1); }
  void EndFineResolution() override { timeEndPeriod(1); }

  void Sleep(uint32_t ms) override { ::Sleep(ms); }

  void RaisePriority() override {
    saved_ = GetThreadPriority(GetCurrentThread());
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  }
  void RestorePriority() override {
    if (saved_ != THREAD_PRIORITY_ERROR_RETURN) SetThreadPriority(GetCurrentThread(), saved_);
    saved_ = THREAD_PRIORITY_ERROR_RETURN;
  }

private:
  int saved_ = THREAD_PRIORITY_ERROR_RETURN;
};

}  // namespace

CCalibrationClocks& SystemClocks() {
  static CWindowsClocks clocks;
  return clocks;
}

}  // namespace uchiko
