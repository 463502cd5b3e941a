#include "flow/game_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "flow/timing_test_util.h"

namespace uchiko {
namespace {

using test::CCalibrationScope;
using test::CFakeClocks;

constexpr uint64_t kMsPerDay = 86400000u;

TEST(GameTimer, TicksToMsIsExactAndDoesNotOverflow) {
  struct Case {
    uint64_t ticks, ticksPerSecond, ms;
  } cases[] = {
      {0, 3000000000u, 0},
      {2999999, 3000000000u, 0},
      {3000000, 3000000000u, 1},
      // 5 hours and 1 ms: single precision would land on an even millisecond here.
      {18000001ull * 2893412, 2893412000u, 18000001},
      {2893412344u, 2893412345u, 999},  // one tick short of a second is not yet a second
      // Ten years at 4 GHz: ticks x 1000 would not fit in 64 bits.
      {3650 * kMsPerDay * 4000000, 4000000000u, 3650 * kMsPerDay},
      {UINT64_MAX, 1000000000u, 18446744073709u},
      {UINT64_MAX, 1000u, UINT64_MAX},
      {12345, 0, 0},  // nothing calibrated
  };
  for (const auto& c : cases)
    EXPECT_EQ(TicksToMs(c.ticks, c.ticksPerSecond), c.ms) << c.ticks << " at " << c.ticksPerSecond;
}

TEST(GameTimer, ChooseRateTakesTheFinerMeasurementOnlyWhenBothAgree) {
  struct Case {
    uint64_t r1, r2, rate;
  } cases[] = {
      {0, 1000, 1000},  // no performance counter
      {995, 1000, 1000},  // the bounds themselves are outside
      {996, 1000, 996},
      {1000, 1000, 1000},
      {1004, 1000, 1004},
      {1005, 1000, 1000},
      {1989, 1999, 1999},  // 1999 x 995 / 1000 truncates to 1989
      {1990, 1999, 1990},
      {2008, 1999, 1999},  // 1999 x 1005 / 1000 truncates to 2008
      {2007, 1999, 2007},
      {3010000000u, 3000000000u, 3010000000u},
      {2980000000u, 3000000000u, 3000000000u},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseRate(c.r1, c.r2), c.rate) << c.r1 << " vs " << c.r2;
}

TEST(GameTimer, MeasurementAgainstFakeClocks) {
  constexpr uint64_t kHz = 2893412000u;
  struct Case {
    const char* name;
    uint64_t perfFrequency, perfTrueHz;
    double expected;  // in units of kHz
  } cases[] = {
      {"no performance counter: millisecond timer", 0, 10000000, 1.0},
      {"both agree", 10000000, 10000000, 1.0},
      // The performance counter runs off its published rate: R1 is taken while it is
      // within half a percent of R2.
      {"0.3 % slow: R1", 10000000, 9970000, 10000000.0 / 9970000},
      {"0.3 % fast: R1", 10000000, 10030000, 10000000.0 / 10030000},
      {"1 % slow: R2", 10000000, 9900000, 1.0},
      {"0.6 % fast: R2", 10000000, 10060000, 1.0},
  };
  for (uint32_t ms : {100u, 500u}) {
    for (const auto& c : cases) {
      CFakeClocks clocks;
      clocks.stepNs = 1000;
      clocks.counterHz = kHz;
      clocks.perfFrequency = c.perfFrequency;
      clocks.perfTrueHz = c.perfTrueHz;
      const double rate = static_cast<double>(MeasureTicksPerSecond(ms, clocks));
      // One read step per span end is 10 ppm of 100 ms; the cases differ by 0.3 % or more.
      EXPECT_NEAR(rate / kHz, c.expected, 5e-5) << c.name << " over " << ms;
      EXPECT_EQ(clocks.priorityRaised, 0) << c.name;
      EXPECT_EQ(clocks.fineResolution, 0) << c.name;
    }
  }
}

TEST(GameTimer, CalibrateMeasuresOnlyWhenItShould) {
  constexpr uint64_t kFirstHz = 3000000000u, kSecondHz = 2000000000u;
  struct Case {
    const char* name;
    uint32_t before;  // 0: nothing calibrated beforehand
    uint32_t arg;
    uint64_t perfFrequency;
    uint64_t rate;
    uint64_t spanMs;  // simulated time the call takes; 0 when it measures nothing
  } cases[] = {
      {"0 with nothing calibrated measures 200", 0, 0, 10000000, kSecondHz, 2 * 200 + 10},
      {"0 keeps a 500 ms measurement", 500, 0, 10000000, kFirstHz, 0},
      {"a non-zero argument always measures again", 500, 100, 10000000, kSecondHz, 2 * 100 + 10},
      {"without a performance counter only one span", 0, 300, 0, kSecondHz, 300 + 10},
  };
  for (const auto& c : cases) {
    CCalibrationScope scope;
    ClearCalibration();
    if (c.before != 0) {
      CFakeClocks first;
      first.stepNs = 1000;
      first.counterHz = kFirstHz;
      Calibrate(c.before, first);
    }
    CFakeClocks second;
    second.stepNs = 1000;
    second.counterHz = kSecondHz;
    second.perfFrequency = c.perfFrequency;
    const uint64_t start = second.nowNs;
    Calibrate(c.arg, second);

    const TCalibration& cal = Calibration();
    EXPECT_TRUE(cal.calibrated) << c.name;
    EXPECT_NEAR(double(cal.ticksPerSecond) / c.rate, 1.0, 5e-5) << c.name;
    EXPECT_EQ(cal.ticksPerMs, cal.ticksPerSecond / 1000) << c.name;
    // Up to one millisecond goes to finding the edge of the millisecond timer.
    const uint64_t span = second.ElapsedMsSince(start);
    EXPECT_GE(span, c.spanMs) << c.name;
    EXPECT_LE(span, c.spanMs == 0 ? 0 : c.spanMs + 1) << c.name;
  }
}

class GameTimerTest : public ::testing::Test {
protected:
  static constexpr uint64_t kHz = 3000000000u;
  void SetUp() override {
    clocks_.counterHz = kHz;
    SetCalibration(kHz);
  }
  CCalibrationScope scope_;
  CFakeClocks clocks_;
  CGameTimer timer_{clocks_};
};

TEST_F(GameTimerTest, PauseAndResume) {
  enum Op { kStart, kPause, kResume, kRead };
  struct Step {
    uint64_t atMs;
    Op op;
    uint32_t now;  // Now after the step
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"pause once", {{0, kStart, 0}, {100, kPause, 100}, {300, kResume, 100}, {400, kRead, 200}}},
      {"pausing twice and resuming once is one pause",
       {{0, kStart, 0}, {100, kPause, 100}, {200, kPause, 100}, {300, kResume, 100}, {400, kRead, 200}}},
      {"a second resume changes nothing",
       {{0, kStart, 0}, {100, kPause, 100}, {300, kResume, 100}, {350, kResume, 150}, {400, kRead, 200}}},
      {"resuming a running clock changes nothing", {{0, kStart, 0}, {100, kResume, 100}, {250, kRead, 250}}},
      {"while paused Now stands still",
       {{0, kStart, 0}, {50, kPause, 50}, {60, kRead, 50}, {5000, kRead, 50}, {9000, kRead, 50},
        {10000, kResume, 50}, {10010, kRead, 60}}},
      {"a three-hour pause adds nothing",
       {{0, kStart, 0}, {1000, kPause, 1000}, {1000 + 3 * 3600000, kResume, 1000},
        {2000 + 3 * 3600000, kRead, 2000}}},
      {"Start reads 0 and runs even when paused",
       {{0, kStart, 0}, {100, kPause, 100}, {500, kStart, 0}, {600, kRead, 100}}},
      // Start leaves pauseStart at 0: the first pause must take its own counter value.
      {"first pause after Start", {{7000, kStart, 0}, {7040, kPause, 40}, {7100, kResume, 40}, {7101, kRead, 41}}},
  };
  for (const auto& c : cases) {
    CGameTimer timer(clocks_);
    const uint64_t originMs = 5000000;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      clocks_.SetMs(originMs + s.atMs);
      switch (s.op) {
        case kStart: timer.Start(); break;
        case kPause: timer.SetPaused(true); break;
        case kResume: timer.SetPaused(false); break;
        case kRead: break;
      }
      EXPECT_EQ(timer.Now(), s.now) << c.name << ", step " << i;
    }
  }
}

TEST_F(GameTimerTest, MillisecondsStayExactForDays) {
  struct Case {
    uint64_t ticksPerSecond, elapsedMs;
  } cases[] = {
      {3000000000u, 18000001},  // 5 h 1 ms: single precision would step by 2 ms here
      {3000000000u, 18000002},
      {2893412000u, 18000001},
      {2893412000u, 99 * kMsPerDay + 3},  // beyond 2^32 ms
      {1000000000u, 400 * kMsPerDay + 7},
  };
  for (const auto& c : cases) {
    clocks_.counterHz = c.ticksPerSecond;
    SetCalibration(c.ticksPerSecond);
    clocks_.SetMs(1000000);
    timer_.Start();
    clocks_.SetMs(1000000 + c.elapsedMs);
    EXPECT_EQ(timer_.ElapsedMs(), c.elapsedMs) << c.ticksPerSecond << " " << c.elapsedMs;
    EXPECT_EQ(timer_.Now(), static_cast<uint32_t>(c.elapsedMs)) << c.ticksPerSecond << " " << c.elapsedMs;
  }
}

TEST_F(GameTimerTest, DifferencesSurviveTheThirtyTwoBitWrap) {
  clocks_.SetMs(0);
  timer_.Start();
  clocks_.SetMs(0xFFFFFFFFull - 10);
  const uint32_t before = timer_.Now();
  clocks_.SetMs(0xFFFFFFFFull + 30);
  EXPECT_EQ(uint32_t(timer_.Now() - before), 40u);
}

TEST(GameTimerStart, CalibratesThroughItsOwnClocksWhenNeeded) {
  CCalibrationScope scope;
  ClearCalibration();
  CFakeClocks clocks;
  clocks.stepNs = 1000;
  clocks.counterHz = 2500000000u;
  CGameTimer timer(clocks);
  timer.Start();
  ASSERT_TRUE(Calibration().calibrated);
  EXPECT_NEAR(double(Calibration().ticksPerSecond) / clocks.counterHz, 1.0, 5e-5);
  // The clock starts after the measurement: it reads close to 0, not the 410 ms just spent.
  EXPECT_LT(timer.Now(), 2u);
}

}  // namespace
}  // namespace uchiko
