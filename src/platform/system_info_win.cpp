// The system values on Windows, from the calls whose records the header's types copy.
#include "platform/system_info.h"

#include <algorithm>
#include <cstring>

#include "platform/wide_text_win.h"

namespace uchiko {
namespace {

uint32_t Saturate(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

}  // namespace

uint32_t MillisecondsSinceBoot() { return GetTickCount(); }

TSystemTime SystemTimeUtc() {
  SYSTEMTIME t;
  GetSystemTime(&t);
  return TSystemTime{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

bool LocalCalendarTime(std::time_t t, std::tm& out) {
  std::tm local{};
  if (localtime_s(&local, &t) != 0) return false;
  out = local;
  return true;
}

TMemoryStatus MemoryStatus() {
  TMemoryStatus ms{};
  ms.length = sizeof(TMemoryStatus);
  MEMORYSTATUSEX m{};
  m.dwLength = sizeof m;
  if (!GlobalMemoryStatusEx(&m)) return ms;
  ms.memoryLoad = std::min<uint32_t>(m.dwMemoryLoad, 100);
  ms.totalPhys = Saturate(m.ullTotalPhys);
  ms.availPhys = Saturate(m.ullAvailPhys);
  // The commit limit counts physical memory too; the floor keeps the header's promise where a
  // system reports less.
  ms.totalPageFile = std::max(Saturate(m.ullTotalPageFile), ms.totalPhys);
  ms.availPageFile = std::min(std::max(Saturate(m.ullAvailPageFile), ms.availPhys), ms.totalPageFile);
  ms.totalVirtual = Saturate(m.ullTotalVirtual);
  ms.availVirtual = std::min(Saturate(m.ullAvailVirtual), ms.totalVirtual);
  return ms;
}

TDiskFree DiskFreeSpace(const std::string& nativeDir) {
  TDiskFree df{};
  if (nativeDir.empty()) return df;
  const std::wstring dir = win::WidePath(nativeDir);
  const DWORD attrs = GetFileAttributesW(dir.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) return df;
  // The call wants the volume's root ("C:\"), not any folder on it.
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(dir.c_str(), root, MAX_PATH + 1)) return df;
  DWORD sectors = 0, bytes = 0, freeClusters = 0, total = 0;
  if (!GetDiskFreeSpaceW(root, &sectors, &bytes, &freeClusters, &total)) return df;
  df = {sectors, bytes, freeClusters, total};
  return df;
}

TUserName UserName() {
  TUserName un{};
  wchar_t wide[257];
  DWORD n = 257;
  if (!GetUserNameW(wide, &n) || n <= 1) return un;
  const std::string name = win::Utf8(std::wstring_view(wide, n - 1));
  // Longer names are cut so that the reported length never runs past the buffer.
  const size_t len = std::min(name.size(), sizeof un.buffer - 1);
  std::memcpy(un.buffer, name.data(), len);
  un.buffer[len] = '\0';
  un.length = static_cast<uint32_t>(len + 1);
  return un;
}

std::vector<TEnvVar> EnvironmentVariables() {
  std::vector<TEnvVar> vars;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return vars;
  for (const wchar_t* e = block; *e; e += wcslen(e) + 1) {
    const std::string entry = win::Utf8(e);
    const size_t eq = entry.find('=', 1);
    if (eq == std::string::npos)
      vars.push_back({entry, std::string()});
    else
      vars.push_back({entry.substr(0, eq), entry.substr(eq + 1)});
  }
  FreeEnvironmentStringsW(block);
  return vars;
}

}  // namespace uchiko
