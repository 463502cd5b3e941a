#include "helpers/test_util.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/file_system.h"
#include "support/encoding.h"

namespace uchiko::test {

str SJ(std::string_view utf8) {
  bool lossless = true;
  str s = Utf8ToSjis(utf8, &lossless);
  if (!lossless) ADD_FAILURE() << "fixture text has no Shift_JIS form: " << utf8;
  return s;
}

std::string U8(std::string_view sjis) { return SjisToUtf8(sjis); }

TempProgramFolder::TempProgramFolder() : previous_(ProgramFolder()) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "uchiko-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  dir_ = made;
  SetProgramFolder(dir_);
}

TempProgramFolder::~TempProgramFolder() {
  SetProgramFolder(previous_);
  std::error_code ec;
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(dir_, ec);
}

void TempProgramFolder::Put(std::string_view programPath, std::string_view bytes) const {
  std::filesystem::path p = NativePath(programPath);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + p.string());
}

std::string TempProgramFolder::Get(std::string_view programPath) const {
  std::ifstream in(NativePath(programPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace uchiko::test
