// System values the random seed is mixed from. Each keeps the field layout of its Win32
// counterpart, so the bytes fed into the seed have the same shape on every platform.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace uchiko {

// Milliseconds since the system started, wrapping at 2^32.
uint32_t MillisecondsSinceBoot();

// Current UTC time; day of week 0 is Sunday.
struct TSystemTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, millisecond;
};
TSystemTime SystemTimeUtc();

// The local calendar time of `t`, as std::localtime gives it but without its shared buffer.
// False (and `out` untouched) when the system cannot convert it.
bool LocalCalendarTime(std::time_t t, std::tm& out);

struct TPointerPos {
  int32_t x, y;
};
// Installed by the window layer; returns false when the position is unknown.
using PointerPositionHook = bool (*)(TPointerPos& pos);
void SetPointerPositionHook(PointerPositionHook hook);  // null restores the default
// Screen position of the mouse pointer; (0, 0) without a hook or when the hook fails.
TPointerPos PointerPosition();

// Memory figures in bytes (load in percent), each saturated at 0xFFFFFFFF.
struct TMemoryStatus {
  uint32_t length;  // always 32, the size of the record as fed
  uint32_t memoryLoad;
  uint32_t totalPhys, availPhys;
  uint32_t totalPageFile, availPageFile;  // physical memory plus swap
  uint32_t totalVirtual, availVirtual;    // the process's address space; POSIX: as physical
};
TMemoryStatus MemoryStatus();

// Free space of the file system holding `nativeDir`, in 512-byte sectors and clusters of the
// file system's fragment size. All zero when it cannot be queried.
struct TDiskFree {
  uint32_t sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
};
TDiskFree DiskFreeSpace(const std::string& nativeDir);

// The login name (UTF-8 on Windows) followed by its terminating zero, as a 256-byte name
// buffer reports it: `length` counts the zero, and is 0 when no name is known.
struct TUserName {
  char buffer[256];
  uint32_t length;
};
TUserName UserName();

struct TEnvVar {
  std::string name;   // text before the first "=" (Windows: the first after the first byte)
  std::string value;  // text after it
};
// The process environment in its own order (UTF-8 on Windows). Windows keeps each drive's
// current folder in hidden entries named like "=C:"; they are listed as the system has them.
std::vector<TEnvVar> EnvironmentVariables();

}  // namespace uchiko
