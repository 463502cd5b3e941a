/*
 * Tests CFileLock on lock files in a temporary program folder. The file is created and kept, and a
 * second holder, in this process or in a forked child, is kept out until release. A missing folder
 * gives an open error. Lock waits, while TryLock answers at once, which the tests use to probe who
 * holds the lock.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>

#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

using test::SJ;

TEST(FileLock, CreatesTheLockFileAndLeavesItBehind) {
  test::TempProgramFolder folder;
  folder.Put(SJ("記録\\best.ini"), "");
  // The lock file sits beside the data it guards, and it is named by a Shift_JIS program path with
  // a Japanese folder.
  const str path = SJ("記録\\best.ini.lock");
  {
    CFileLock lock;
    std::string error;
    ASSERT_TRUE(lock.Lock(path, &error)) << error;
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(FileExists(path));
  }
  // Deleting it would let a waiter lock a file that a newcomer no longer finds.
  EXPECT_TRUE(FileExists(path));
}

TEST(FileLock, KeepsOutASecondHolderUntilReleased) {
  test::TempProgramFolder folder;
  CFileLock first, second;
  ASSERT_TRUE(first.Lock("store.lock"));
  std::string error;
  // A second object is a separate holder even within the same process, so TryLock fails and
  // reports that another holder has the lock.
  EXPECT_FALSE(second.TryLock("store.lock", &error));
  EXPECT_FALSE(second.Held());
  EXPECT_NE(error.find("another holder"), std::string::npos) << error;
  first.Unlock();
  EXPECT_FALSE(first.Held());
  EXPECT_TRUE(second.TryLock("store.lock"));
  EXPECT_FALSE(first.TryLock("store.lock")) << "held by the second now";
}

TEST(FileLock, KeepsOutAnotherProcess) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork(); on Windows the lock belongs to the handle, which the "
                  "second-holder test checks within one process";
#else
  test::TempProgramFolder folder;
  CFileLock lock;
  ASSERT_TRUE(lock.Lock("store.lock"));
  int toParent[2];
  ASSERT_EQ(::pipe(toParent), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No assertions here: the child reports through its exit code and the pipe.
    ::close(toParent[0]);
    // The copied descriptor shares the parent's lock: closed, so only the parent holds it.
    lock.Unlock();
    CFileLock mine;
    char tried = mine.TryLock("store.lock") ? 'y' : 'n';
    if (::write(toParent[1], &tried, 1) != 1) ::_exit(2);
    // Waits for the parent's release.
    char got = mine.Lock("store.lock") ? 'y' : 'n';
    if (::write(toParent[1], &got, 1) != 1) ::_exit(2);
    ::_exit(0);
  }
  ::close(toParent[1]);
  char tried = 0;
  ASSERT_EQ(::read(toParent[0], &tried, 1), 1);
  EXPECT_EQ(tried, 'n') << "the parent holds it";
  // Releasing lets the child's waiting Lock return, and only then does it write its second byte,
  // which the read below waits for.
  lock.Unlock();
  char got = 0;
  EXPECT_EQ(::read(toParent[0], &got, 1), 1);
  EXPECT_EQ(got, 'y');
  ::close(toParent[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Exit code 2 means the child could not write to the pipe.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#endif
}

TEST(FileLock, FailsWhereTheFileCannotBeMade) {
  test::TempProgramFolder folder;
  CFileLock lock;
  std::string error;
  // This folder is never made, and Lock does not create folders, so opening the lock file fails.
  EXPECT_FALSE(lock.Lock(SJ("無い\\best.ini.lock"), &error));
  EXPECT_FALSE(lock.Held());
  EXPECT_NE(error.find("cannot open the lock file"), std::string::npos) << error;
}

}  // namespace
}  // namespace uchiko
