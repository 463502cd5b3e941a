#include "platform/monotonic_counter.h"

#include <gtest/gtest.h>

namespace uchiko {
namespace {

TEST(MonotonicCounter, NeverGoesBack) {
  CCalibrationClocks& clocks = SystemClocks();
  uint64_t ticks = clocks.Ticks();
  uint64_t perf = clocks.PerformanceCount();
  for (int i = 0; i < 100000; ++i) {
    const uint64_t t = clocks.Ticks();
    const uint64_t p = clocks.PerformanceCount();
    ASSERT_GE(t, ticks) << "read " << i;
    ASSERT_GE(p, perf) << "read " << i;
    ticks = t;
    perf = p;
  }
  EXPECT_GT(CounterTicks(), ticks);
}

// Each reference clock's interval encloses the other's in one of the two orders, so these
// bounds hold however the thread is scheduled; they fail only if the published frequency or
// the millisecond unit is wrong.
TEST(MonotonicCounter, ReferenceClocksAgreeAndSleepLastsItsTime) {
  CCalibrationClocks& clocks = SystemClocks();
  const uint64_t f = clocks.PerformanceFrequency();
  ASSERT_GT(f, 0u) << "every supported system has a high-resolution counter";
  constexpr uint32_t kSleep = 30;

  {  // performance interval outside the millisecond interval
    const uint64_t p0 = clocks.PerformanceCount();
    const uint32_t m0 = clocks.Milliseconds();
    clocks.Sleep(kSleep);
    const uint32_t m1 = clocks.Milliseconds();
    const uint64_t p1 = clocks.PerformanceCount();
    const uint64_t perfMs = (p1 - p0) * 1000 / f;
    EXPECT_GE(uint32_t(m1 - m0), kSleep);
    EXPECT_GE(perfMs + 1, uint32_t(m1 - m0));
  }
  {  // millisecond interval outside the performance interval
    const uint32_t m0 = MillisecondTicks();
    const uint64_t p0 = clocks.PerformanceCount();
    const uint64_t t0 = clocks.Ticks();
    SleepMilliseconds(kSleep);
    const uint64_t t1 = clocks.Ticks();
    const uint64_t p1 = clocks.PerformanceCount();
    const uint32_t m1 = MillisecondTicks();
    const uint64_t perfMs = (p1 - p0) * 1000 / f;
    EXPECT_GE(perfMs, kSleep);
    EXPECT_GE(uint64_t(uint32_t(m1 - m0)) + 1, perfMs);
    EXPECT_GT(t1, t0);
  }
}

}  // namespace
}  // namespace uchiko
