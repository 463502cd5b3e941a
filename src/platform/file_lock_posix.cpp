// The lock through flock on the lock file.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"

namespace uchiko {

bool CFileLock::Take(std::string_view path, bool wait, std::string* error) {
  Unlock();
  const std::string native = NativePath(path);
  auto fail = [&](const char* what, int err) {
    if (error) *error = std::string(what) + " " + native + ": " + std::strerror(err);
    return false;
  };
  int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return fail("cannot open the lock file", errno);
  // flock belongs to this open file, so it also keeps out a second lock in this process, and
  // closing the file (or the process ending) releases it.
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    ::close(fd);
    return fail(err == EWOULDBLOCK ? "another holder has the lock" : "cannot lock", err);
  }
  handle_ = fd;
  return true;
}

void CFileLock::Unlock() {
  if (handle_ == kNone) return;
  ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

}  // namespace uchiko
