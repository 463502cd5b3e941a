// Shared by the fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "platform/file_system.h"

namespace uchiko::fuzz {

// A broken invariant is a finding: abort so the fuzzer keeps the input.
inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// A private scratch folder, in memory where there is such a folder: targets write files for
// every input, and a disk would make fuzzing crawl. It goes when the process exits normally
// (after the last input, or at the end of a libFuzzer run); libFuzzer ends a crash or Ctrl-C
// with _Exit, which leaves it.
inline const std::string& ScratchFolder() {
  struct Folder {
    std::string path;
    pid_t owner = getpid();
    ~Folder() {
      // A forked child must not take its parent's folder.
      if (path.empty() || getpid() != owner) return;
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder = [] {
    char shm[] = "/dev/shm/uchiko-fuzz-XXXXXX";
    char tmp[] = "/tmp/uchiko-fuzz-XXXXXX";
    char* d = mkdtemp(shm);
    if (!d) d = mkdtemp(tmp);
    if (!d) std::abort();
    return Folder{std::string(d)};
  }();
  return folder.path;
}

// Plain writes of a fuzz input to a program path: the atomic writer syncs to disk, far too
// slow for a fuzzer.
inline void Put(const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen(NativePath(name).c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// One input cut into `count` parts at the bytes FE FE (missing parts are empty).
inline std::vector<std::string> SplitParts(std::string_view rest, size_t count) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    size_t cut = rest.find("\xFE\xFE");
    if (cut == std::string_view::npos) break;
    parts.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut + 2);
  }
  parts.emplace_back(rest);
  parts.resize(count);
  return parts;
}

}  // namespace uchiko::fuzz
