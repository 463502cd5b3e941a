// Native paths (UTF-8, "/") and std::filesystem::path, for code that uses the standard
// library's file calls: the library's narrow strings are the ANSI code page on Windows, so a
// native path must never be passed to it as a plain std::string.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace uchiko {

std::filesystem::path FsPath(std::string_view nativePath);
// Back to a native path: UTF-8 with "/" separators.
std::string FromFsPath(const std::filesystem::path& path);

}  // namespace uchiko
