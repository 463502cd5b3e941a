// The lock through LockFileEx on the first byte of the lock file.
#include "platform/file_lock.h"

#include "platform/file_system.h"
#include "platform/wide_text_win.h"

namespace uchiko {

bool CFileLock::Take(std::string_view path, bool wait, std::string* error) {
  Unlock();
  const std::string native = NativePath(path);
  auto fail = [&](const char* what, DWORD err) {
    if (error) *error = std::string(what) + " " + native + ": " + win::ErrorText(err);
    return false;
  };
  // Every sharing mode, so that the lock, not the open, is what keeps a second holder out.
  HANDLE h = CreateFileW(win::WidePath(native).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail("cannot open the lock file", GetLastError());
  // The lock belongs to this handle: a second handle in this process is kept out too, and
  // closing the handle (or the process ending) releases it.
  OVERLAPPED at{};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (!LockFileEx(h, flags, 0, 1, 0, &at)) {
    const DWORD err = GetLastError();
    CloseHandle(h);
    return fail(err == ERROR_LOCK_VIOLATION ? "another holder has the lock" : "cannot lock", err);
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

void CFileLock::Unlock() {
  if (handle_ == kNone) return;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  OVERLAPPED at{};
  UnlockFileEx(h, 0, 1, 0, &at);
  CloseHandle(h);
  handle_ = kNone;
}

}  // namespace uchiko
