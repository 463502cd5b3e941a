// A writer killed at any moment must leave a store that loads whole: the old one or the new
// one, never a mixture.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "records/record_store.h"
#include "support/ini_file.h"

namespace uchiko {
namespace {

#ifdef _WIN32
TEST(RecordStoreCrash, KilledWritersLeaveAWholeStore) {
  GTEST_SKIP() << "needs fork() and SIGKILL to kill a writer at a random moment";
}
#else
using namespace store_flags;
using test::SJ;

// Each round starts one writer and kills it after a random delay of up to 18 ms.
constexpr int kKills = 200;

// Distinct times that mostly improve, so that most results are ranked and rewrite the file.
double TimeOf(uint32_t i) {
  return 2000000.0 - 150.0 * i + (i * 7919u % 4001u) * 100.0 + i / 4096.0;
}

// Sorted ascending and cut to 50, this is the ranking a correct store holds for these times, in
// the order LoadRanking returns them.
std::vector<double> Best50(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  if (times.size() > kRankingSlots) times.resize(kRankingSlots);
  return times;
}

// Stores results from `first` on and reports each stored index on `fd`, until killed.
[[noreturn]] void Writer(int fd, uint32_t first, const str& source, const TRule& rule) {
  // Each index is reported only after StoreResult has returned, so every reported result must be
  // in the store. _exit ends the child without running exit handlers inherited from the test
  // process. Its codes 3 and 4 fail the WIFSIGNALED check in the parent.
  for (uint32_t i = first;; ++i) {
    CRecord r;
    uint32_t flags = StoreResult(r, TimeOf(i), static_cast<int32_t>(i % 7), source, rule);
    if (flags & (kStoreFailed | kDataError)) _exit(3);
    if (write(fd, &i, sizeof i) != sizeof i) _exit(4);
  }
}

TEST(RecordStoreCrash, KilledWritersLeaveAWholeStore) {
  test::TempProgramFolder folder;
  SetLocalClock([] { return TLocalTime{2005, 3, 7, 12, 34, 56}; });
  const str source = SJ("問題\\e_English.mon");
  const TRule rule{400, 4, true};

  // Other problem files' rankings around it, so that each write takes a while.
  ASSERT_TRUE(CreateDirectories(DirName(RecordStorePath())));
  {
    CIniFile store(RecordStorePath());
    for (int s = 0; s < 40; ++s) {
      for (int k = 0; k < kRankingSlots; ++k) {
        CRecord r;
        r.count = 400;
        r.timeMs = 50000 + 100 * k;
        r.misses = k % 5;
        r.year = 2005;
        r.month = 3;
        r.day = 6;
        bool changed = false;
        ASSERT_FALSE(StoreResultIn(store, Format("other\\%02d.mon", s), rule, r, changed) &
                     kStoreFailed);
      }
    }
    ASSERT_TRUE(store.UpdateFile());
  }
  TRanking otherBefore;
  // This section's ranking is compared again after all kills, because writes for one problem file
  // must leave the others as they were.
  ASSERT_EQ(LoadRanking(otherBefore, "other\\17.mon", rule), 0u);

  // A fixed seed repeats the same kill delays on every run.
  std::mt19937 random(20050307);
  std::uniform_int_distribution<int> delayUs(0, 18000);
  std::vector<double> stored;
  uint32_t next = 0;
  int inFlightStored = 0, inFlightLost = 0;
  for (int round = 0; round < kKills; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Writer(fds[1], next, source, rule);
    }
    // With the parent's write end closed, the read loop below sees end of file once the killed
    // child's end is gone, instead of blocking.
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

    uint32_t index;
    while (read(fds[0], &index, sizeof index) == sizeof index) {
      // Indices arrive in order with none skipped, because the writer reports each one as it
      // finishes.
      ASSERT_EQ(index, next);
      stored.push_back(TimeOf(index));
      ++next;
    }
    close(fds[0]);
    // The index after the last reported one is the result the writer may have been storing when it
    // was killed.
    const double inFlight = TimeOf(next);

    TRanking ranking;
    ASSERT_EQ(LoadRanking(ranking, source, rule), 0u) << "after kill " << round;
    std::vector<double> times;
    for (const CRecord& r : ranking)
      if (!r.IsEmpty()) times.push_back(r.timeMs);
    std::vector<double> without = Best50(stored);
    std::vector<double> with = stored;
    with.push_back(inFlight);
    with = Best50(with);
    std::vector<CRecord> history;
    ASSERT_EQ(LoadHistory(history, source, rule), 0u) << "after kill " << round;
    const double todaysBest = history.empty() ? -1 : history.back().timeMs;
    // With the clock fixed, every result lands on the same day, so at most one daily best can
    // exist.
    ASSERT_LE(history.size(), 1u);

    // The store must fit the reported results alone, or those plus the result in flight. Ranking
    // and daily best have to agree on which, so a file that mixes old and new fails.
    const bool withoutFits =
        times == without &&
        (stored.empty() ? history.empty()
                        : todaysBest == *std::min_element(stored.begin(), stored.end()));
    const bool withFits = times == with && todaysBest == with.front();
    ASSERT_TRUE(withoutFits || withFits) << "after kill " << round << ": " << times.size()
                                         << " ranked, " << stored.size() << " reported";
    // When both fit, the result in flight changed nothing a store would write.
    if (withFits && !withoutFits) {
      stored.push_back(inFlight);
      ++inFlightStored;
    } else if (!withFits) {
      ++inFlightLost;
    }
    ++next;  // never reused: a later writer starts after it
  }
  TRanking otherAfter;
  EXPECT_EQ(LoadRanking(otherAfter, "other\\17.mon", rule), 0u);
  EXPECT_EQ(otherAfter, otherBefore);
  EXPECT_FALSE(stored.empty());

  // These are counted and printed only; the test does not fail on them.
  int leftovers = 0;
  for (const DirEntry& e : ListDirectory(DirName(RecordStorePath())))
    if (e.name != "best.ini") ++leftovers;
  std::printf("%d kills, %zu results stored, in flight: %d stored, %d lost, %d undecided; "
              "%d temporary files left by killed writes\n",
              kKills, stored.size(), inFlightStored, inFlightLost,
              kKills - inFlightStored - inFlightLost, leftovers);
  SetLocalClock(nullptr);
}
#endif  // _WIN32

}  // namespace
}  // namespace uchiko
