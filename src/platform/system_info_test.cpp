/*
 * Google Test checks of the system values against what the header promises: value ranges, record
 * sizes, and the relations between figures. The pointer test swaps process-wide hooks in and out
 * and clears them at the end. The environment test sets a variable and finds it again, comparing
 * the result with environ on POSIX and with a variable set through the Windows call on Windows.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/wide_text_win.h"
#else
#include <pwd.h>
#include <unistd.h>

extern char** environ;
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/native_fs_path.h"

namespace uchiko {
namespace {

TEST(SystemInfo, SystemTimeIsAConsistentUtcDate) {
  const TSystemTime t = SystemTimeUtc();
  EXPECT_GE(t.year, 2020);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_LE(t.hour, 23);
  EXPECT_LE(t.minute, 59);
  EXPECT_LE(t.second, 59);
  EXPECT_LE(t.millisecond, 999);
  using namespace std::chrono;
  // The three fields must form a real calendar date, and its weekday in C's encoding, with Sunday
  // as 0, must match dayOfWeek.
  const year_month_day date{year{t.year}, month{t.month}, day{t.day}};
  ASSERT_TRUE(date.ok()) << t.year << "-" << t.month << "-" << t.day;
  EXPECT_EQ(t.dayOfWeek, weekday{sys_days{date}}.c_encoding());
  // Eight 16-bit fields with no padding.
  EXPECT_EQ(sizeof(TSystemTime), 16u);
}

TEST(SystemInfo, BootClockDoesNotRunBackwards) {
  const uint32_t a = MillisecondsSinceBoot();
  const uint32_t b = MillisecondsSinceBoot();
  // Unsigned difference: a wrap at 2^32 between the two calls still gives a small number, while a
  // backwards step gives 2^31 or more.
  EXPECT_LT(b - a, 0x80000000u) << a << " then " << b;
}

TEST(SystemInfo, PointerPositionComesFromTheInstalledHook) {
  // The hook is one process-wide pointer, so this expects that no earlier test left one installed.
  EXPECT_EQ(PointerPosition().x, 0);
  EXPECT_EQ(PointerPosition().y, 0);

  // A lambda without captures converts to the plain function pointer the hook type needs.
  SetPointerPositionHook([](TPointerPos& p) {
    p = {-17, 1080};
    return true;
  });
  EXPECT_EQ(PointerPosition().x, -17);
  EXPECT_EQ(PointerPosition().y, 1080);

  // A failing hook must not leak what it half wrote.
  SetPointerPositionHook([](TPointerPos& p) {
    p = {5, 6};
    return false;
  });
  EXPECT_EQ(PointerPosition().x, 0);
  EXPECT_EQ(PointerPosition().y, 0);

  // Clearing the hook restores the default for later tests.
  SetPointerPositionHook(nullptr);
  EXPECT_EQ(PointerPosition().x, 0);
}

TEST(SystemInfo, MemoryStatusIsPlausible) {
  const TMemoryStatus m = MemoryStatus();
  EXPECT_EQ(m.length, 32u);
  EXPECT_EQ(sizeof(TMemoryStatus), 32u);
  EXPECT_LE(m.memoryLoad, 100u);
  EXPECT_GT(m.totalPhys, 0u);
  EXPECT_LE(m.availPhys, m.totalPhys);
  EXPECT_GE(m.totalPageFile, m.totalPhys);
  EXPECT_LE(m.availPageFile, m.totalPageFile);
  EXPECT_GE(m.availPageFile, m.availPhys);
  EXPECT_LE(m.availVirtual, m.totalVirtual);
}

TEST(SystemInfo, DiskFreeSpaceOfAFolder) {
  const TDiskFree d = DiskFreeSpace(FromFsPath(std::filesystem::temp_directory_path()));
  EXPECT_GT(d.bytesPerSector, 0u);
  EXPECT_LE(d.bytesPerSector, 512u);
  EXPECT_GE(d.sectorsPerCluster, 1u);
  EXPECT_GT(d.totalClusters, 0u);
  EXPECT_LE(d.freeClusters, d.totalClusters);

  for (const char* missing : {"", "/no/such/folder/for/uchiko"}) {
    // The OR is zero only when all four fields are zero.
    const TDiskFree none = DiskFreeSpace(missing);
    EXPECT_EQ(none.sectorsPerCluster | none.bytesPerSector | none.freeClusters | none.totalClusters, 0u)
        << "'" << missing << "'";
  }
}

TEST(SystemInfo, UserNameLengthCountsTheTerminatingZero) {
  const TUserName u = UserName();
#ifdef _WIN32
  const bool known = true;  // every Windows process runs as a named account
#else
  // The name counts as known when either source that UserName reads has one.
  const bool known = getpwuid(geteuid()) != nullptr || std::getenv("USER") != nullptr;
#endif
  if (known) {
    EXPECT_GT(u.length, 0u);
  }
  if (u.length == 0) return;
  // Asserted rather than expected, so the index below stays inside the buffer.
  ASSERT_LE(u.length, sizeof u.buffer);
  EXPECT_EQ(u.buffer[u.length - 1], '\0');
  EXPECT_EQ(std::strlen(u.buffer) + 1, u.length);
}

#ifdef _WIN32
// Windows' own block is read: the C library's copy may lag behind it.
TEST(SystemInfo, EnvironmentSplitsAtTheFirstEqualsSignInOrder) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"UCHIKO_SYSINFO_TEST", L"a=b=c\u8868"));
  const auto vars = EnvironmentVariables();
  size_t found = 0;
  for (const TEnvVar& v : vars) {
    ASSERT_FALSE(v.name.empty());
    // The search starts at 1 because the hidden per-drive entries begin with "=".
    EXPECT_EQ(v.name.find('=', 1), std::string::npos) << v.name;
    if (v.name == "UCHIKO_SYSINFO_TEST") {
      ++found;
      EXPECT_EQ(v.value, "a=b=c表");  // UTF-8, whatever the ANSI code page
    }
  }
  EXPECT_EQ(found, 1u);
  SetEnvironmentVariableW(L"UCHIKO_SYSINFO_TEST", nullptr);
}
#else
TEST(SystemInfo, EnvironmentSplitsAtTheFirstEqualsSignInOrder) {
  ASSERT_EQ(setenv("UCHIKO_SYSINFO_TEST", "a=b=c", 1), 0);
  const auto vars = EnvironmentVariables();

  size_t i = 0;
  bool found = false;
  // Walks environ and the result side by side: each name and value, rejoined at "=", must give
  // back the raw entry in the same position.
  for (; environ[i] && i < vars.size(); ++i) {
    EXPECT_EQ(vars[i].name.find('='), std::string::npos) << vars[i].name;
    EXPECT_EQ(vars[i].name + "=" + vars[i].value, environ[i]);
    if (vars[i].name == "UCHIKO_SYSINFO_TEST") {
      found = true;
      EXPECT_EQ(vars[i].value, "a=b=c");
    }
  }
  // Both lists must end at the same count.
  EXPECT_EQ(environ[i], nullptr);
  EXPECT_EQ(i, vars.size());
  EXPECT_TRUE(found);
  unsetenv("UCHIKO_SYSINFO_TEST");
}
#endif

}  // namespace
}  // namespace uchiko
