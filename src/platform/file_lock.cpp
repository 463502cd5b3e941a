// The lock's calls that are the same everywhere; file_lock_posix.cpp and file_lock_win.cpp
// take and release it.
#include "platform/file_lock.h"

namespace uchiko {

CFileLock::~CFileLock() { Unlock(); }

bool CFileLock::Lock(std::string_view path, std::string* error) {
  return Take(path, true, error);
}

bool CFileLock::TryLock(std::string_view path, std::string* error) {
  return Take(path, false, error);
}

}  // namespace uchiko
