// The file layer. Paths inside the program are Shift_JIS with "\" separators, relative to the
// program folder unless absolute (see IsAbsolutePath); only this layer turns them into native
// paths. The path helpers are the same everywhere; file_system_posix.cpp and
// file_system_win.cpp reach the files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace uchiko {

// Native paths are UTF-8 with "/" separators on every platform ("/home/u/x", "C:/Users/u/x",
// "//server/share/x"); the Windows layer turns them into UTF-16 with "\" for the system.

// The program folder, as a native absolute path. Defaults to the executable's folder.
void SetProgramFolder(const std::string& nativeDir);
const std::string& ProgramFolder();
// The executable's own native path ("" when the system does not say).
std::string ExecutablePath();

// Whether a program path is absolute rather than relative to the program folder: a leading
// "\" or "/" (a POSIX root or a UNC path "\\server\share"), or a drive letter and colon
// ("C:\x", "C:/x"). The same on every platform, since stored paths travel between machines.
bool IsAbsolutePath(std::string_view programPath);

// Program path -> native path (UTF-8, "/" separators). Absolute program paths keep their
// root; on POSIX a drive-letter path ("C:/x") names no existing file.
std::string NativePath(std::string_view programPath);
// Native path -> program path: relative to the program folder when it lies inside it. On
// Windows a "\" in the native path separates too.
str ProgramPath(std::string_view nativePath);

// `path` relative to the folder `base` (both program paths), with ".." steps where needed.
str RelativePath(std::string_view path, std::string_view base);
// Joins two program paths with one "\".
str JoinPath(std::string_view dir, std::string_view name);
// The folder part (without the last "\"), the name part, and the extension (with its dot).
str DirName(std::string_view path);
str BaseName(std::string_view path);
str Extension(std::string_view path);

bool FileExists(std::string_view path);     // a regular file
bool DirectoryExists(std::string_view path);
// Creates the folder and its missing parents. True when it exists afterwards.
bool CreateDirectories(std::string_view path);
bool RemoveFile(std::string_view path);
// Size in bytes, or -1.
int64_t FileSize(std::string_view path);
// Last-write time as a Windows-style file time (100 ns units since 1601), 0 when missing.
uint64_t LastWriteTime(std::string_view path);

struct DirEntry {
  str name;        // program-form name, no folder
  bool directory;
  int64_t size;
  uint64_t writeTime;
};
// Entries of a folder (without "." and ".."), sorted by name bytes. Empty when missing.
std::vector<DirEntry> ListDirectory(std::string_view path);
// The same, telling a missing folder (true, empty) from one that cannot be read (false, with
// the system's error number in `error`: errno on POSIX, GetLastError() on Windows).
bool ListDirectory(std::string_view path, std::vector<DirEntry>& entries, int* error);

// Whole file into `data`. False (and data untouched) when it cannot be read.
bool ReadFile(std::string_view path, std::string& data);

// Replaces the file atomically: writes a temporary file beside it, flushes it to disk and
// renames it over the old one. On any failure the old file stays whole, the temporary file
// is removed, false is returned and `error` (when given) says what failed.
bool WriteFileAtomic(std::string_view path, std::string_view data, std::string* error = nullptr);

// Appends to a file, creating it when missing (logs only: not atomic).
bool AppendFile(std::string_view path, std::string_view data);

// std::fopen for a native path (the C library's narrow paths are not UTF-8 on Windows).
// Null when it cannot be opened.
std::FILE* OpenNativeFile(const std::string& nativePath, const char* mode);

}  // namespace uchiko
