// Lays out the program folder from data/: text files are kept as UTF-8 in the repository and
// become Shift_JIS here; everything else is copied as it is. Files whose output is already
// up to date are left alone, so a rebuild with no change writes nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/native_fs_path.h"
#include "support/encoding.h"

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kTextExtensions = {".mon", ".rom", ".txt", ".def", ".ini", ".gra", ".csv"};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: uchiko-layout DATA_DIR PROGRAM_DIR\n");
    return 2;
  }
  fs::path from = uchiko::FsPath(argv[1]), to = uchiko::FsPath(argv[2]);
  int failures = 0;
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), from);
    if (rel == "README.md") continue;  // describes data/ itself
    fs::path out = to / rel;
    std::string bytes = Slurp(e.path());
    if (kTextExtensions.count(e.path().extension().string())) {
      bool lossless = true;
      bytes = uchiko::Utf8ToSjis(bytes, &lossless);
      if (!lossless) {
        std::fprintf(stderr, "%s: characters without a Shift_JIS form\n", uchiko::FromFsPath(e.path()).c_str());
        ++failures;
        continue;
      }
    }
    if (fs::exists(out) && Slurp(out) == bytes) continue;
    fs::create_directories(out.parent_path());
    fs::path tmp = out;
    tmp += ".tmp";
    {
      std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
      o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!o) {
        std::fprintf(stderr, "%s: cannot write\n", uchiko::FromFsPath(tmp).c_str());
        ++failures;
        continue;
      }
    }
    // Windows' C library renames onto no existing file: the old one goes first there.
    std::error_code ec;
    fs::rename(tmp, out, ec);
    if (ec) {
      fs::remove(out, ec);
      fs::rename(tmp, out);
    }
  }
  return failures ? 1 : 0;
}
