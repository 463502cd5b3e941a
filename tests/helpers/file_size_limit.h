// Makes writes fail, for tests of failed saves: as on a full disk (POSIX), or as when another
// program holds the file (Windows).
#pragma once

#include <cstdint>
#include <string_view>

#ifdef _WIN32
#include "platform/file_system.h"
#include "platform/wide_text_win.h"
#else
#include <signal.h>
#include <sys/resource.h>
#endif

namespace uchiko::test {

#ifndef _WIN32
// Sets a file size limit and restores it: writes beyond it fail as on a full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit old_{};
  sighandler_t previous_;
};
#endif

// While it lives, saving the existing file at `programPath` fails and leaves it whole. On
// POSIX the file size limit stops writes past `bytes`; Windows has no such limit, so there the
// file is held open without leave to replace it, as a virus scanner or an editor may hold it.
class FailingSaves {
public:
  FailingSaves(std::string_view programPath, uint64_t bytes)
#ifdef _WIN32
      : held_(CreateFileW(win::WidePath(NativePath(programPath)).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)) {
  }
  ~FailingSaves() {
    if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
  }
#else
      : limit_(static_cast<rlim_t>(bytes)) {
  }
#endif
  FailingSaves(const FailingSaves&) = delete;
  FailingSaves& operator=(const FailingSaves&) = delete;

private:
#ifdef _WIN32
  HANDLE held_;
#else
  FileSizeLimit limit_;
#endif
};

}  // namespace uchiko::test
