// The clocks on POSIX systems: clock_gettime's monotonic clocks and nanosleep.
#include "platform/monotonic_counter.h"

#include <cerrno>
#include <ctime>

namespace uchiko {

namespace {

uint64_t Nanoseconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

class CPosixClocks final : public CCalibrationClocks {
public:
  // The raw clock is not slewed by time synchronisation, so its rate holds still like a
  // hardware counter's; the calibration ties it to the adjusted clock below.
  uint64_t Ticks() override { return Nanoseconds(CLOCK_MONOTONIC_RAW); }

  uint64_t PerformanceCount() override { return Nanoseconds(CLOCK_MONOTONIC); }
  uint64_t PerformanceFrequency() override { return 1000000000u; }

  uint32_t Milliseconds() override {
    return static_cast<uint32_t>(Nanoseconds(CLOCK_MONOTONIC) / 1000000u);
  }

  // The monotonic clock already has nanosecond resolution: there is no period to request.
  void BeginFineResolution() override {}
  void EndFineResolution() override {}

  void Sleep(uint32_t ms) override {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  // An unprivileged process may lower its priority but not raise it again, and a real-time
  // policy would let the calibration's busy-wait starve the desktop. The measurement reads a
  // nanosecond clock on both sides, so a preemption costs it little: left as it is.
  void RaisePriority() override {}
  void RestorePriority() override {}
};

}  // namespace

CCalibrationClocks& SystemClocks() {
  static CPosixClocks clocks;
  return clocks;
}

}  // namespace uchiko
