/*
 * Implements the shared test helpers: Shift_JIS conversion that flags fixture text with no
 * lossless form, platform-specific path display, and a temporary program folder. TempProgramFolder
 * makes its folder the program folder on construction. On destruction it restores the previous one
 * and deletes the folder. Put and Get resolve paths through NativePath.
 */
#include "helpers/test_util.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/file_system.h"
#include "platform/native_fs_path.h"
#include "support/encoding.h"

namespace uchiko::test {

str SJ(std::string_view utf8) {
  bool lossless = true;
  str s = Utf8ToSjis(utf8, &lossless);
  // ADD_FAILURE records a nonfatal failure, so the test still runs with the lossy text.
  if (!lossless) ADD_FAILURE() << "fixture text has no Shift_JIS form: " << utf8;
  return s;
}

std::string U8(std::string_view sjis) { return SjisToUtf8(sjis); }

std::string AsShownHere(std::string utf8) {
#ifdef _WIN32
  std::replace(utf8.begin(), utf8.end(), '/', '\\');
#endif
  return utf8;
}

TempProgramFolder::TempProgramFolder() : previous_(ProgramFolder()) {
  // create_directory answers false for a folder that is already there, so a name is taken
  // once only, across processes too.
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  std::random_device entropy;
  // Two 32-bit draws from random_device fill the 64-bit seed.
  std::mt19937_64 random((uint64_t{entropy()} << 32) ^ entropy());
  for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
    // The modulo keeps names to nine digits at most, e.g. uchiko-test-123456789.
    const std::filesystem::path p = temp / ("uchiko-test-" + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(p)) dir_ = FromFsPath(p);
  }
  if (dir_.empty()) throw std::runtime_error("cannot make a temporary folder");
  SetProgramFolder(dir_);
}

TempProgramFolder::~TempProgramFolder() {
  SetProgramFolder(previous_);
  std::error_code ec;
  // Owner permissions are added first so remove_all can delete anything a test made read-only;
  // errors land in ec, so the destructor never throws.
  std::filesystem::permissions(FsPath(dir_), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(FsPath(dir_), ec);
}

void TempProgramFolder::Put(std::string_view programPath, std::string_view bytes) const {
  std::filesystem::path p = FsPath(NativePath(programPath));
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + FromFsPath(p));
}

std::string TempProgramFolder::Get(std::string_view programPath) const {
  std::ifstream in(FsPath(NativePath(programPath)), std::ios::binary);
  // A stream that failed to open yields an empty range, hence the empty result.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace uchiko::test
