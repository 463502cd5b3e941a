// The Windows files' shared helpers: UTF-8 native paths and texts to the system's UTF-16 and
// back, and the system's error messages. Included by the *_win.cpp files only.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace uchiko::win {

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD (UTF-8 side) as the system converts it.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// A native path (UTF-8, "/") as the system's UTF-16 path with "\" separators.
std::wstring WidePath(std::string_view nativePath);

// The system's text for an error code, without the trailing line break.
std::string ErrorText(DWORD error);

// FILETIME as one number of 100 ns units since 1601.
inline uint64_t FileTimeValue(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace uchiko::win
