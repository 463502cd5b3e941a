#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>

#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "records/record_store.h"
#include "support/debug_output.h"

namespace uchiko {
namespace {

using namespace store_flags;
using test::SJ;

#ifndef _WIN32
constexpr int kResultsPerProcess = 40;  // below the 50 slots, so none is pushed out

// Stores the process's results, 1000 ms + i each; returns how many failed.
int StoreMany(const str& source, const TRule& rule) {
  int failed = 0;
  for (int i = 0; i < kResultsPerProcess; ++i) {
    CRecord r;
    if (StoreResult(r, 1000.0 + i, 0, source, rule) & kStoreFailed) ++failed;
  }
  return failed;
}

// Every stored time of the section, or the reason one is missing.
::testing::AssertionResult HoldsAll(const str& source, const TRule& rule) {
  TRanking ranking;
  LoadRanking(ranking, source, rule);
  for (int i = 0; i < kResultsPerProcess; ++i) {
    const double want = 1000.0 + i;
    if (ranking[static_cast<size_t>(i)].timeMs != want)
      return ::testing::AssertionFailure()
             << test::U8(source) << ": slot " << i << " holds "
             << ranking[static_cast<size_t>(i)].timeMs << ", not " << want;
  }
  return ::testing::AssertionSuccess();
}
#endif

TEST(RecordStoreLock, TwoProcessesStoringAtOnceKeepEachOthersResults) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork(); the lock itself is checked between two handles in platform_tests";
#else
  const TRule rule{100, 100, false};
  const str mine = SJ("問題\\親.mon");
  const str theirs = SJ("問題\\子.mon");
  // Each exchange is a race; a few of them make a lost result near certain without the lock.
  for (int round = 0; round < 4; ++round) {
    test::TempProgramFolder folder;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // No assertions in the child: it answers through its exit code.
      ::_exit(StoreMany(theirs, rule) == 0 ? 0 : 1);
    }
    const int failed = StoreMany(mine, rule);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(failed, 0) << "round " << round;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "round " << round << ": the child failed to store, status " << status;
    EXPECT_TRUE(HoldsAll(mine, rule)) << "round " << round;
    EXPECT_TRUE(HoldsAll(theirs, rule)) << "round " << round;
    if (HasFailure()) break;
  }
#endif
}

TEST(RecordStoreLock, AResultIsStoredEvenWhenTheLockCannotBeHad) {
  test::TempProgramFolder folder;
  // A folder where the lock file belongs: it cannot be opened as a file.
  ASSERT_TRUE(CreateDirectories(RecordStorePath() + ".lock"));
  str seen;
  Cdprintf::Sink old = Cdprintf::SetSink([&seen](const str& t) { seen += t; });
  CRecord r;
  const str source = SJ("問題\\e_English.mon");
  const TRule rule{400, 100, false};
  const uint32_t flags = StoreResult(r, 12345.5, 2, source, rule);
  Cdprintf::SetSink(old);
  EXPECT_EQ(flags, kRanked | kTodaysBest);
  TRanking ranking;
  LoadRanking(ranking, source, rule);
  EXPECT_EQ(ranking[0].timeMs, 12345.5);
  EXPECT_NE(seen.find("record store: storing without the lock ("), str::npos) << seen;
}

}  // namespace
}  // namespace uchiko
