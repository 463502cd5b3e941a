/*
 * Unit tests of CAutoTest, each driving the driver from a CManualClock so that every wait is timed
 * to the millisecond. Scripts never read the clock; they depend only on the generator seeded with
 * 1. That is what lets the tests pin the exact queues the first scripts produce and compare two
 * drivers screen by screen. Queues are read back through the public Front and Pop pair. Playback
 * is checked one idle pass at a time, through NextKey at clock times set by each test.
 */
#include "flow/auto_test.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace uchiko {
namespace {

// Stops at the first message of kind kAutoNone, which Front also returns when the queue is empty
// or the mode is 0. In mode 0 the result is therefore empty, and a queued message of kind 0 would
// end the drain early.
std::vector<TAutoTestMsg> Drain(CAutoTest& driver) {
  std::vector<TAutoTestMsg> out;
  for (; driver.Front().kind != kAutoNone; driver.Pop()) out.push_back(driver.Front());
  return out;
}

// The expected queue has a wait before each Right press and before the final Space, the same
// wait-then-key pairs that PushKey queues.
std::vector<TAutoTestMsg> Script(const std::vector<uint32_t>& arrowWaits, uint32_t spaceWait) {
  std::vector<TAutoTestMsg> q;
  for (uint32_t w : arrowWaits) {
    q.push_back({kAutoWait, w, 0, 0});
    q.push_back({kAutoKey, kAutoVkRight, kAutoKeyDown, 0});
  }
  q.push_back({kAutoWait, spaceWait, 0, 0});
  q.push_back({kAutoKey, kAutoVkSpace, kAutoKeyDown, 0});
  return q;
}

TEST(AutoTest, FirstScriptsOfSeedOne) {
  // Seed 1 draws 3556162021, 4012392791, 221657543, 586320575, 3355844478, 1469533884,
  // 3503894243, 3772467657, 1024111506, then 4234686931, 2003713837, 639910069, 1916656860,
  // 437926361, 4163019806, 3712400597: title 1 % 3 -> arrows, 2 % 3 -> six of them, six waits
  // of x % 20 + 10, then 6 % 10 x 20 + 100; result 1 -> arrows, 1 -> four, then 17 + 1000.
  CManualClock clock;
  CAutoTest driver(clock);
  driver.StartEndurance();
  driver.TitleScript();
  EXPECT_EQ(Drain(driver), Script({13, 25, 28, 14, 13, 27}, 220));
  driver.ResultScript();
  EXPECT_EQ(Drain(driver), Script({19, 10, 11, 16}, 1017));
}

TEST(AutoTest, SameScreensQueueTheSameKeysInEveryRun) {
  CManualClock clock;
  // Both drivers share one clock, which is harmless because scripts draw only from each driver's
  // own generator. Equal seeds must therefore keep giving equal queues, screen after screen.
  CAutoTest first(clock), second(clock);
  first.StartEndurance();
  second.StartEndurance();
  for (int screen = 0; screen < 40; ++screen) {
    const bool result = screen % 2 == 1;
    for (CAutoTest* d : {&first, &second}) result ? d->ResultScript() : d->TitleScript();
    ASSERT_EQ(Drain(first), Drain(second)) << "screen " << screen;
  }
}

TEST(AutoTest, ScriptShapes) {
  CManualClock clock;
  CAutoTest driver(clock);
  driver.StartEndurance();
  std::set<size_t> arrowCounts;
  std::set<uint32_t> titleWaits, resultWaits;
  // 400 screens alternate title and result, making it very likely that every arrow count and every
  // wait value is drawn at least once. The set comparisons at the end need all of them.
  for (int screen = 0; screen < 400; ++screen) {
    const bool result = screen % 2 == 1;
    // A script replaces whatever was left in the queue.
    driver.Push(kAutoKey, 'x', 0);
    result ? driver.ResultScript() : driver.TitleScript();
    const std::vector<TAutoTestMsg> q = Drain(driver);
    ASSERT_GE(q.size(), 2u) << screen;
    ASSERT_EQ(q.size() % 2, 0u) << screen;
    // The bound `i + 2 < size` stops before the last pair, the Space and its wait, which are
    // checked on their own below.
    for (size_t i = 0; i + 2 < q.size(); i += 2) {
      EXPECT_EQ(q[i].kind, kAutoWait) << screen << " " << i;
      EXPECT_GE(q[i].param1, 10u) << screen << " " << i;
      EXPECT_LE(q[i].param1, 29u) << screen << " " << i;
      EXPECT_EQ(q[i + 1], (TAutoTestMsg{kAutoKey, kAutoVkRight, kAutoKeyDown, 0})) << screen << " " << i;
    }
    // The number of pairs minus the Space's pair gives the arrow count: 14 messages give 7 pairs,
    // so 6 arrows.
    arrowCounts.insert(q.size() / 2 - 1);
    const TAutoTestMsg& wait = q[q.size() - 2];
    EXPECT_EQ(wait.kind, kAutoWait) << screen;
    (result ? resultWaits : titleWaits).insert(wait.param1);
    // The Space must reach the state as a key: the window drops character messages.
    EXPECT_EQ(q.back(), (TAutoTestMsg{kAutoKey, kAutoVkSpace, kAutoKeyDown, 0})) << screen;
  }
  EXPECT_EQ(arrowCounts, (std::set<size_t>{0, 2, 4, 6}));
  // A title wait is Random(10) * 20 + 100, which gives exactly ten values: 100 to 280 in steps of
  // 20.
  EXPECT_EQ(titleWaits, (std::set<uint32_t>{100, 120, 140, 160, 180, 200, 220, 240, 260, 280}));
  std::set<uint32_t> expected;
  for (uint32_t w = 1000; w < 1020; ++w) expected.insert(w);
  EXPECT_EQ(resultWaits, expected);
}

TEST(AutoTest, ModeZeroDoesNothing) {
  CManualClock clock;
  CAutoTest driver(clock);
  EXPECT_EQ(driver.Mode(), 0);
  driver.Push(kAutoKey, 65, kAutoKeyDown);
  driver.PushKey(10, kAutoKey, 66, kAutoKeyDown);
  driver.TitleScript();
  driver.ResultScript();
  EXPECT_EQ(driver.Size(), 0u);
  EXPECT_EQ(driver.Front(), TAutoTestMsg{});

  // Scripts in mode 0 draw nothing: the first script of mode 1 is still seed 1's first.
  CAutoTest fresh(clock);
  for (CAutoTest* d : {&driver, &fresh}) {
    d->StartEndurance();
    d->TitleScript();
  }
  EXPECT_EQ(Drain(driver), Drain(fresh));

  // Esc: the queue stays but is neither shown, removed nor played.
  driver.PushKey(0, kAutoKey, 65, kAutoKeyDown);
  driver.SetMode(0);
  // Pop and TitleScript are ignored in mode 0, so the wait and key pushed above both stay, and
  // Size is 2 below.
  driver.Pop();
  driver.TitleScript();
  TAutoTestMsg key;
  // In mode 0, Tick gets only the all-zero message from Front. No wait starts and no key comes
  // out, however many passes run.
  for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(driver.NextKey(key)) << pass;
  EXPECT_EQ(driver.Front(), TAutoTestMsg{});
  EXPECT_EQ(driver.Size(), 2u);
  // The debug command again starts from an empty queue.
  driver.StartEndurance();
  EXPECT_EQ(driver.Mode(), 1);
  EXPECT_EQ(driver.Size(), 0u);
}

TEST(AutoTest, WaitsThenDeliversOneKeyPerPass) {
  struct Pass {
    uint32_t atMs;
    uint32_t key;  // delivered virtual key, 0 for none
  };
  struct Case {
    const char* name;
    uint32_t startMs;
    std::vector<Pass> passes;
  } cases[] = {
      // The wait starts on the first pass that sees it, not when it was queued.
      {"100 ms then a key", 1000,
       {{1000, 0}, {1050, 0}, {1099, 0}, {1100, 'A'}, {1100, 'B'}, {1100, 0}, {9000, 0}}},
      {"a late pass delivers at once", 1000, {{1000, 0}, {5000, 'A'}, {5000, 'B'}}},
      // The tick count wraps at 2^32 during the wait.
      {"across the wrap", 0xFFFFFFC0u, {{0xFFFFFFC0u, 0}, {0xFFFFFFFFu, 0}, {35, 0}, {36, 'A'}}},
  };
  // Each case queues a 100 ms wait, key A, then key B with no wait. In the first case, the pass at
  // 1000 starts the wait until 1100, and 1099 is still one short. At 1100 one pass removes the
  // wait and delivers A, the next pass delivers B, and then the queue is empty. In the wrap case,
  // 0xFFFFFFC0 + 100 wraps to 36, so at 35 the signed difference is -1 and at 36 it is 0.
  for (const auto& c : cases) {
    CManualClock clock(c.startMs);
    CAutoTest driver(clock);
    driver.StartEndurance();
    driver.PushKey(100, kAutoKey, 'A', kAutoKeyDown);
    driver.Push(kAutoKey, 'B', kAutoKeyDown);  // no wait: the next pass
    for (size_t i = 0; i < c.passes.size(); ++i) {
      clock.Set(c.passes[i].atMs);
      TAutoTestMsg key;
      const bool got = driver.NextKey(key);
      // param1 of a key message is the virtual key; 0 stands for no delivery.
      EXPECT_EQ(got ? key.param1 : 0u, c.passes[i].key) << c.name << ", pass " << i;
      if (got) {
        EXPECT_EQ(key.param2, kAutoKeyDown) << c.name << ", pass " << i;
      }
    }
  }
}

TEST(AutoTest, ClearForgetsTheWaitBeingTimed) {
  CManualClock clock(1000);
  CAutoTest driver(clock);
  driver.StartEndurance();
  driver.PushKey(100, kAutoKey, 'A', kAutoKeyDown);
  driver.Tick();  // the wait runs until 1100
  clock.Set(1050);
  driver.TitleScript();  // a new screen replaces the queue
  // TitleScript called Clear, so no wait is being timed now. firstWait is the new script's first
  // wait: an arrow's 10..29 ms, or the Space's 100..280 ms when there are no arrows.
  const uint32_t firstWait = driver.Front().param1;
  TAutoTestMsg key;
  clock.Set(1100);
  // This pass starts the new wait, running until 1100 + firstWait, rather than removing it as the
  // old 1100 deadline would have.
  EXPECT_FALSE(driver.NextKey(key)) << "the old wait must not cut the new one short";
  clock.Set(1100 + firstWait - 1);
  EXPECT_FALSE(driver.NextKey(key));
  clock.Set(1100 + firstWait);
  EXPECT_TRUE(driver.NextKey(key));
}

}  // namespace
}  // namespace uchiko

namespace uchiko {
namespace {

TEST(AutoTest, MsUntilDueSaysWhenThePlaybackHasWork) {
  CManualClock clock(1000);
  CAutoTest driver(clock);
  // Dropped, because the mode is still 0; the queue stays empty.
  driver.PushKey(100, kAutoKey, 'A', kAutoKeyDown);
  EXPECT_EQ(driver.MsUntilDue(), UINT32_MAX) << "mode 0 plays nothing";
  driver.StartEndurance();
  EXPECT_EQ(driver.MsUntilDue(), UINT32_MAX) << "empty";
  driver.PushKey(100, kAutoKey, 'A', kAutoKeyDown);
  // A wait that is queued but not yet started counts as due, since only a pass can start it.
  EXPECT_EQ(driver.MsUntilDue(), 0u) << "the wait must be started by a pass";
  TAutoTestMsg key;
  EXPECT_FALSE(driver.NextKey(key));
  // The pass at 1000 started the wait, which runs until 1100.
  EXPECT_EQ(driver.MsUntilDue(), 100u);
  clock.Advance(60);
  EXPECT_EQ(driver.MsUntilDue(), 40u);
  clock.Advance(40);
  EXPECT_EQ(driver.MsUntilDue(), 0u);
  // At 1100 one pass removes the wait and returns A, which leaves the queue empty.
  EXPECT_TRUE(driver.NextKey(key));
  EXPECT_EQ(driver.MsUntilDue(), UINT32_MAX);
}

}  // namespace
}  // namespace uchiko
