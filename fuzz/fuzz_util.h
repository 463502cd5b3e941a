// Shared by the fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace uchiko::fuzz {

// A broken invariant is a finding: abort so the fuzzer keeps the input.
inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// A private scratch folder, in memory where there is such a folder: targets write files for
// every input, and a disk would make fuzzing crawl.
inline const std::string& ScratchFolder() {
  static const std::string dir = [] {
    char shm[] = "/dev/shm/uchiko-fuzz-XXXXXX";
    char tmp[] = "/tmp/uchiko-fuzz-XXXXXX";
    char* d = mkdtemp(shm);
    if (!d) d = mkdtemp(tmp);
    if (!d) std::abort();
    return std::string(d);
  }();
  return dir;
}

}  // namespace uchiko::fuzz
