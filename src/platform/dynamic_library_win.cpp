// Plug-in libraries through LoadLibraryExW.
#include "platform/dynamic_library.h"

#include "platform/wide_text_win.h"

namespace uchiko {

bool CDynamicLibrary::OpenNative(const std::string& nativePath) {
  Close();
  error_.clear();
  if (nativePath.empty()) {
    error_ = "no library named";
    return false;
  }
  // A name without a folder would make the loader search the system's folders for it.
  std::string path = nativePath.find('/') == std::string::npos ? "./" + nativePath : nativePath;
  // The library's own folder is searched for what it needs, and a broken file gives an error
  // code rather than a dialog box.
  DWORD oldMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  HMODULE module = LoadLibraryExW(win::WidePath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD err = GetLastError();
  SetThreadErrorMode(oldMode, nullptr);
  if (!module) {
    // Some of the system's texts name the file as "%1".
    error_ = win::ErrorText(err);
    if (size_t at = error_.find("%1"); at != std::string::npos) error_.replace(at, 2, nativePath);
    return false;
  }
  handle_ = reinterpret_cast<void*>(module);
  return true;
}

void CDynamicLibrary::Close() {
  if (handle_) {
    FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
  }
}

void* CDynamicLibrary::Symbol(const char* name) const {
  if (!handle_) return nullptr;
  FARPROC p = GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (!p) error_ = win::ErrorText(GetLastError());
  return reinterpret_cast<void*>(p);
}

}  // namespace uchiko
