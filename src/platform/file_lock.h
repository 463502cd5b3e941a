// An exclusive lock between processes, held on a lock file beside the data it guards. The
// record store takes it around its read-modify-write so that two running copies of the
// program do not drop each other's results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace uchiko {

class CFileLock {
public:
  CFileLock() = default;
  // Releases the lock when held.
  ~CFileLock();
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;

  // Opens the lock file at the program path `path` (created when missing, never deleted, so
  // every process locks the same file) and waits until no other holder is left. True when
  // held; false (nothing held) when the file cannot be opened or locked, and `error` (when
  // given) says why. The folder must exist. A lock already held by this object is released
  // first.
  bool Lock(std::string_view path, std::string* error = nullptr);
  // The same without waiting: false also when another holder has it.
  bool TryLock(std::string_view path, std::string* error = nullptr);
  // Releases the lock (the file stays). Nothing happens when none is held.
  void Unlock();
  bool Held() const { return handle_ != kNone; }

private:
  bool Take(std::string_view path, bool wait, std::string* error);

  // A file descriptor here; a HANDLE on Windows.
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;
};

}  // namespace uchiko
