// Plug-in libraries through dlopen.
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace uchiko {

bool CDynamicLibrary::OpenNative(const std::string& nativePath) {
  Close();
  error_.clear();
  // A path without a slash would make dlopen search the library path instead of the file.
  std::string path = nativePath.find('/') == std::string::npos ? "./" + nativePath : nativePath;
  // Local binding: two plug-ins exporting the same entry name must not see each other's.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = ::dlerror();
    error_ = e ? e : "dlopen failed";
    return false;
  }
  return true;
}

void CDynamicLibrary::Close() {
  if (handle_) {
    ::dlclose(handle_);
    handle_ = nullptr;
  }
}

void* CDynamicLibrary::Symbol(const char* name) const {
  if (!handle_) return nullptr;
  ::dlerror();
  void* p = ::dlsym(handle_, name);
  if (!p) {
    const char* e = ::dlerror();
    error_ = e ? e : "symbol not found";
  }
  return p;
}

}  // namespace uchiko
