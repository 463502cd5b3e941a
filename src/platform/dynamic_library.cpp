// The loader's calls that are the same everywhere; dynamic_library_posix.cpp and
// dynamic_library_win.cpp load, look up and unload.
#include "platform/dynamic_library.h"

#include <utility>

#include "platform/file_system.h"

namespace uchiko {

CDynamicLibrary::CDynamicLibrary(CDynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

CDynamicLibrary& CDynamicLibrary::operator=(CDynamicLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool CDynamicLibrary::Open(std::string_view programPath) {
  return OpenNative(NativePath(programPath));
}

}  // namespace uchiko
