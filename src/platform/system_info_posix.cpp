// The system values on POSIX systems (Linux first).
#include "platform/system_info.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

// The process environment as POSIX keeps it: a null-terminated array of "name=value" strings,
// declared here by hand as POSIX expects the program to do.
extern char** environ;

namespace uchiko {

namespace {

// Clamps to the largest 32-bit value: 6 GiB (6442450944 bytes) reads as 0xFFFFFFFF.
uint32_t Saturate(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

// Saturating a*b without overflowing 64 bits.
uint64_t Times(uint64_t a, uint64_t b) {
  // b > UINT64_MAX / a holds exactly when a*b would exceed UINT64_MAX; a zero factor skips the
  // test and gives 0.
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

}  // namespace

uint32_t MillisecondsSinceBoot() {
  timespec ts{};
#ifdef CLOCK_BOOTTIME
  // CLOCK_BOOTTIME keeps counting while the system is suspended; where it is missing or the call
  // fails, the monotonic clock is read instead.
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
#endif
    clock_gettime(CLOCK_MONOTONIC, &ts);
  // Wraps like the 32-bit tick count it stands in for.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

TSystemTime SystemTimeUtc() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  time_t secs = ts.tv_sec;
  gmtime_r(&secs, &t);
  TSystemTime st{};
  // tm counts years from 1900 and months from 0.
  st.year = static_cast<uint16_t>(t.tm_year + 1900);
  st.month = static_cast<uint16_t>(t.tm_mon + 1);
  st.dayOfWeek = static_cast<uint16_t>(t.tm_wday);
  st.day = static_cast<uint16_t>(t.tm_mday);
  st.hour = static_cast<uint16_t>(t.tm_hour);
  st.minute = static_cast<uint16_t>(t.tm_min);
  st.second = static_cast<uint16_t>(std::min(t.tm_sec, 59));  // a leap second reads as :59
  st.millisecond = static_cast<uint16_t>(ts.tv_nsec / 1000000);
  return st;
}

bool LocalCalendarTime(std::time_t t, std::tm& out) {
  tm local{};
  if (!localtime_r(&t, &local)) return false;
  out = local;
  return true;
}

TMemoryStatus MemoryStatus() {
  TMemoryStatus ms{};
  ms.length = sizeof(TMemoryStatus);
  struct sysinfo si {};
  if (sysinfo(&si) != 0) return ms;
  // sysinfo gives its counts in units of mem_unit bytes; a zero unit is taken as 1.
  const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
  const uint64_t totalRam = Times(si.totalram, unit);
  const uint64_t availRam = Times(uint64_t(si.freeram) + si.bufferram, unit);
  const uint64_t totalSwap = Times(si.totalswap, unit);
  const uint64_t freeSwap = Times(si.freeswap, unit);
  if (totalRam > 0) {
    const uint64_t used = totalRam > availRam ? totalRam - availRam : 0;
    // Load is used memory per hundredth of the total: a total of 8e9 and 2e9 available give 6e9 /
    // 8e7 = 75. The divisor's floor of 1 keeps a total under 100 bytes from dividing by zero.
    ms.memoryLoad = static_cast<uint32_t>(used / (totalRam / 100 ? totalRam / 100 : 1));
    ms.memoryLoad = std::min<uint32_t>(ms.memoryLoad, 100);
  }
  ms.totalPhys = Saturate(totalRam);
  ms.availPhys = Saturate(availRam);
  ms.totalPageFile = Saturate(totalRam + totalSwap);
  ms.availPageFile = Saturate(availRam + freeSwap);
  ms.totalVirtual = ms.totalPhys;
  ms.availVirtual = ms.availPhys;
  return ms;
}

TDiskFree DiskFreeSpace(const std::string& nativeDir) {
  TDiskFree df{};
  struct statvfs vs {};
  if (nativeDir.empty() || statvfs(nativeDir.c_str(), &vs) != 0) return df;
  // statvfs block counts are in fragment-size units, so the cluster is f_frsize, or f_bsize when
  // that is 0.
  const uint64_t cluster = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
  if (cluster == 0) return df;
  // A 4096-byte cluster gives 512-byte sectors and 8 sectors per cluster; a cluster under 512
  // bytes is one sector of its own size.
  const uint64_t sector = std::min<uint64_t>(512, cluster);
  df.bytesPerSector = static_cast<uint32_t>(sector);
  df.sectorsPerCluster = Saturate(cluster / sector);
  df.freeClusters = Saturate(vs.f_bavail);
  df.totalClusters = Saturate(vs.f_blocks);
  return df;
}

TUserName UserName() {
  TUserName un{};
  std::string name;
  char buf[4096];
  passwd pw{};
  passwd* found = nullptr;
  // buf holds the strings the entry points into; found stays null when the user id has no entry.
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
    name = found->pw_name;
  if (name.empty())
    if (const char* env = std::getenv("USER")) name = env;
  if (name.empty()) return un;
  // Longer names are cut so that the reported length never runs past the buffer.
  const size_t n = std::min(name.size(), sizeof un.buffer - 1);
  std::memcpy(un.buffer, name.data(), n);
  un.buffer[n] = '\0';
  un.length = static_cast<uint32_t>(n + 1);
  return un;
}

std::vector<TEnvVar> EnvironmentVariables() {
  std::vector<TEnvVar> vars;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    const size_t eq = entry.find('=');
    // An entry without "=" becomes a name with an empty value.
    if (eq == std::string::npos)
      vars.push_back({entry, std::string()});
    else
      vars.push_back({entry.substr(0, eq), entry.substr(eq + 1)});
  }
  return vars;
}

}  // namespace uchiko
