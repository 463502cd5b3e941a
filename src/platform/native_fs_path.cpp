/*
 * Converts native paths to and from std::filesystem::path through char8_t UTF-8 views, so the ANSI
 * code page is never used; the way back gives generic "/" separators.
 */
#include "platform/native_fs_path.h"

namespace uchiko {

std::filesystem::path FsPath(std::string_view nativePath) {
  const std::u8string_view u8(reinterpret_cast<const char8_t*>(nativePath.data()), nativePath.size());
  return std::filesystem::path(u8);
}

std::string FromFsPath(const std::filesystem::path& path) {
  const std::u8string u8 = path.generic_u8string();
  return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

}  // namespace uchiko
