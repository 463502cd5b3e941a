// The thin layer over the system's dynamic-library loader (plug-in problem libraries).
#pragma once

#include <string>
#include <string_view>

namespace uchiko {

// One loaded library; unloads it when destroyed. Move-only.
class CDynamicLibrary {
public:
  CDynamicLibrary() = default;
  ~CDynamicLibrary() { Close(); }
  CDynamicLibrary(CDynamicLibrary&& other) noexcept;
  CDynamicLibrary& operator=(CDynamicLibrary&& other) noexcept;
  CDynamicLibrary(const CDynamicLibrary&) = delete;
  CDynamicLibrary& operator=(const CDynamicLibrary&) = delete;

  // Loads the library at a program path (Shift_JIS, "\" separators). Unloads any library held
  // first. False when it cannot be loaded; LastError then says why.
  bool Open(std::string_view programPath);
  // The same with a native path (UTF-8, "/").
  bool OpenNative(const std::string& nativePath);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // Address of an exported symbol, or null.
  void* Symbol(const char* name) const;
  // Typed form: Find<int (*)(char*, int)>("Entry").
  template <typename Fn>
  Fn Find(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }

  // The loader's text for the last failure of Open or Symbol ("" when none).
  const std::string& LastError() const { return error_; }

private:
  void* handle_ = nullptr;
  mutable std::string error_;
};

}  // namespace uchiko
