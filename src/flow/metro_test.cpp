/*
 * Tests the metronome against fake clocks at 1e9 ticks per second, so one millisecond is 1e6
 * ticks. The fixture puts `metro.wav` into a temporary program folder and sets the calibration
 * before any `CMetro` is built, so the constructors find the file and skip calibrating.
 * `CCalibrationScope` puts the process-wide calibration back afterwards. Stroke timing is checked
 * through a recording sound player, which captures the bytes of each stroke.
 */
#include "flow/metro.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_timer.h"
#include "flow/timing_test_util.h"
#include "helpers/test_util.h"

namespace uchiko {
namespace {

using test::CCalibrationScope;
using test::CFakeClocks;

// These are the bytes stored as `metro.wav`. The string has embedded zero bytes, so it is always
// copied with an explicit length, `sizeof kWav - 1`, which also drops the final terminator.
constexpr char kWav[] = "RIFF\x24\0\0\0WAVEfmt ";

// Keeps the bytes of each stroke, so tests can count strokes and compare them with `Sound()`.
class CStrokeRecorder : public CSoundPlayer {
public:
  void PlayAsync(const std::string& wavBytes) override { strokes.push_back(wavBytes); }
  std::vector<std::string> strokes;
};

class MetroTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.Put("metro.wav", std::string(kWav, sizeof kWav - 1));
    clocks_.counterHz = 1000000000u;  // one tick per nanosecond
    // Setting the calibration here means a metro built later does not run the 100 ms calibration.
    SetCalibration(clocks_.counterHz);
  }
  test::TempProgramFolder folder_;
  CCalibrationScope scope_;
  CFakeClocks clocks_;
  CStrokeRecorder player_;
};

TEST_F(MetroTest, IntervalOf) {
  struct Case {
    uint64_t ticksPerSecond;
    int tempo;
    uint64_t ticks;
  } cases[] = {
      {1000000000u, 120, 500000000},
      {1000000000u, 480, 125000000},
      {1000000000u, 30, 2000000000},
      {1000000000u, 6000, 10000000},
      {1000000000u, 6001, 10000000},  // above 6000 the 10 ms floor holds
      {1000000000u, 100000, 10000000},
      {1000000000u, 7, 8571428710},  // 60000 / 7 in single precision is 8571.4287109375
      {1000000000u, -5, 10000000},
      {2893412999u, 120, 500 * 2893412u},  // the rate's whole ticks per millisecond count
  };
  // Each metro is built after its case's calibration is set, since `IntervalOf` reads `ticksPerMs`
  // on every call. For the tempo 7 case, 8571.4287109375 ms times 1e6 ticks per ms is truncated to
  // 8571428710 ticks.
  for (const auto& c : cases) {
    SetCalibration(c.ticksPerSecond);
    CMetro metro(clocks_);
    EXPECT_EQ(metro.IntervalOf(c.tempo), c.ticks) << c.tempo << " at " << c.ticksPerSecond;
  }
}

TEST_F(MetroTest, Construction) {
  CMetro metro(clocks_, &player_);
  EXPECT_FALSE(metro.IsRunning());
  EXPECT_EQ(metro.GetTempo(), 120);
  EXPECT_EQ(metro.Sound(), std::string(kWav, sizeof kWav - 1));

  struct Case {
    const char* name;
    bool calibrated;
    uint64_t spanMs;
  } cases[] = {
      {"nothing calibrated: measures 100 ms", false, 2 * 100 + 10},
      {"calibrated: keeps it", true, 0},
  };
  // The uncalibrated case expects 210 to 211 ms of simulated time to pass inside the constructor.
  // The calibrated case expects less than one whole millisecond.
  for (const auto& c : cases) {
    if (c.calibrated)
      SetCalibration(1000000000u);
    else
      ClearCalibration();
    CFakeClocks clocks;
    // Each clock reading moves the simulated time on by 1 µs; without this, the calibration's
    // busy-waits would never end.
    clocks.stepNs = 1000;
    clocks.counterHz = 2500000000u;
    const uint64_t start = clocks.nowNs;
    CMetro m(clocks);
    EXPECT_TRUE(Calibration().calibrated) << c.name;
    const uint64_t span = clocks.ElapsedMsSince(start);
    EXPECT_GE(span, c.spanMs) << c.name;
    EXPECT_LE(span, c.spanMs == 0 ? 0 : c.spanMs + 1) << c.name;
  }
}

TEST_F(MetroTest, MissingSoundTicksSilently) {
  // With this empty folder in scope, the constructor is expected to find no `metro.wav`.
  test::TempProgramFolder empty;
  CMetro metro(clocks_, &player_);
  EXPECT_TRUE(metro.Sound().empty());
  clocks_.SetMs(0);
  metro.SetRunning(true);
  clocks_.SetMs(500);
  // The stroke at 500 is due and on time, but it plays nothing because there is no sound. The
  // schedule still moves on to 1000.
  metro.Tick();
  EXPECT_TRUE(player_.strokes.empty());
  clocks_.SetMs(999);
  metro.Tick();
  EXPECT_TRUE(metro.IsRunning()) << "the schedule goes on without a sound";
  clocks_.SetMs(1000);
  metro.Tick();
  EXPECT_TRUE(player_.strokes.empty());
}

TEST_F(MetroTest, Strokes) {
  enum Op { kTick, kRun, kStop, kTempo };
  struct Step {
    uint64_t atMs;
    Op op;
    int arg = 0;        // kTempo: the tempo; kTick: how many calls
    int result = 0;     // kTempo: what SetTempo returns
    size_t strokes = 0;  // played so far, after the step
    bool running = true;
  };
  // In "on time and late", the stroke due at 1000 is 99 ms late at 1099 and plays, and the next
  // one falls due at 1500. At 1600 it is 100 ms late, so it stays silent and the next falls due at
  // 2000. In the stall case, five ticks at 3050 use up the strokes due from 500 to 2500, each 550
  // ms late or more. The sixth plays the stroke due at 3000, and the later ticks wait for 3500. A
  // tempo of 240 set at 400 gives 250 ms intervals, so the next stroke falls due at 650.
  struct Case {
    const char* name;
    std::vector<Step> steps;  // at tempo 120 (500 ms)
  } cases[] = {
      {"on time and late",
       {{0, kRun},
        {499, kTick, 1, 0, 0},
        {500, kTick, 1, 0, 1},
        {500, kTick, 1, 0, 1},
        {1099, kTick, 1, 0, 2},  // 99 ms late still plays
        {1600, kTick, 1, 0, 2},  // 100 ms late stays silent but is used up
        {1600, kTick, 1, 0, 2},
        {2000, kTick, 1, 0, 3}}},
      {"a stall catches up one interval per tick without a burst",
       {{0, kRun},
        {3050, kTick, 5, 0, 0},  // 500 .. 2500 pass silently
        {3050, kTick, 1, 0, 1},  // 3000 is only 50 ms late
        {3050, kTick, 4, 0, 1},
        {3499, kTick, 1, 0, 1},
        {3500, kTick, 1, 0, 2}}},
      {"SetRunning(false) stops at once",
       {{0, kRun}, {600, kStop, 0, 0, 0, false}, {600, kTick, 1, 0, 0, false}, {5000, kTick, 3, 0, 0, false}}},
      {"SetTempo(0) stops",
       {{0, kRun}, {100, kTempo, 0, 0, 0, false}, {600, kTick, 1, 0, 0, false}}},
      {"a new tempo restarts the interval from now",
       {{0, kRun},
        {400, kTempo, 240, 120},
        {500, kTick, 1, 0, 0},
        {649, kTick, 1, 0, 0},
        {650, kTick, 1, 0, 1},
        {900, kTick, 1, 0, 2}}},
      {"a tempo set while stopped does not start it",
       {{0, kTempo, 240, 120, 0, false},
        {1000, kTick, 1, 0, 0, false},
        {1000, kRun},
        {1249, kTick, 1, 0, 0},
        {1250, kTick, 1, 0, 1}}},
      {"starting again restarts the interval",
       {{0, kRun}, {300, kRun}, {500, kTick, 1, 0, 0}, {800, kTick, 1, 0, 1}}},
  };
  for (const auto& c : cases) {
    CStrokeRecorder player;
    // Each case gets a fresh metro at the default tempo of 120, with a new recorder.
    CMetro metro(clocks_, &player);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      // The clock is set before each operation, because `SetRunning` and `SetTempo` also read it
      // to schedule from now.
      clocks_.SetMs(s.atMs);
      switch (s.op) {
        case kTick:
          for (int n = 0; n < s.arg; ++n) metro.Tick();
          break;
        case kRun: metro.SetRunning(true); break;
        case kStop: metro.SetRunning(false); break;
        case kTempo: EXPECT_EQ(metro.SetTempo(s.arg), s.result) << c.name << ", step " << i; break;
      }
      EXPECT_EQ(player.strokes.size(), s.strokes) << c.name << ", step " << i;
      EXPECT_EQ(metro.IsRunning(), s.running) << c.name << ", step " << i;
    }
    // Each recorded stroke must carry exactly the bytes read from the file.
    for (const std::string& stroke : player.strokes) EXPECT_EQ(stroke, metro.Sound()) << c.name;
  }
}

}  // namespace
}  // namespace uchiko

namespace uchiko {
namespace {

TEST_F(MetroTest, MsUntilStrokeRoundsUpAndStopsAtZero) {
  CMetro metro(clocks_, &player_);
  EXPECT_EQ(metro.MsUntilStroke(), UINT32_MAX) << "stopped";
  clocks_.SetMs(0);
  // The metronome starts at 0, so the first stroke is due at 500.
  metro.SetRunning(true);  // due at 500
  struct Case {
    uint64_t atNs;
    uint32_t ms;
  } cases[] = {
      {0, 500},
      {499'000'001, 1},  // part of a millisecond still waits a whole one
      {499'999'999, 1},
      {500'000'000, 0},
      {900'000'000, 0},  // late: due now, never a wrap-around
  };
  for (const auto& c : cases) {
    // `nowNs` is set directly, to get times finer than a millisecond.
    clocks_.nowNs = c.atNs;
    EXPECT_EQ(metro.MsUntilStroke(), c.ms) << c.atNs;
  }
  metro.Tick();  // plays the one at 500, next at 1000
  // After that tick the next stroke is due at 1000, so 100 ms remain at 900.
  clocks_.nowNs = 900'000'000;
  EXPECT_EQ(metro.MsUntilStroke(), 100u);
}

}  // namespace
}  // namespace uchiko
