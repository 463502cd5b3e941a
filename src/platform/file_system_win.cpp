// The file layer on Windows: native paths (UTF-8, "/") become UTF-16 paths for the wide
// Win32 calls, so names outside the system's ANSI code page work too. Paths are limited to
// MAX_PATH characters, as the program always was.
#include "platform/file_system.h"

#include <algorithm>
#include <atomic>

#include "platform/native_path.h"
#include "platform/wide_text_win.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

// File times count 100-nanosecond units, so 600 × 10,000,000 is ten minutes, the age at which a
// temporary is taken to have no live writer.
constexpr uint64_t kStaleTemporaryTime = 600ull * 10000000ull;  // 600 s in file time units

std::string ErrorText(const char* what, const std::string& path, DWORD err) {
  return std::string(what) + " " + path + ": " + win::ErrorText(err);
}

// True only when the attribute query succeeds; on failure `data` is left unfilled and must not be
// read.
bool Attributes(std::string_view native, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return GetFileAttributesExW(win::WidePath(native).c_str(), GetFileExInfoStandard, &data) != 0;
}

uint64_t Now() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return win::FileTimeValue(ft);
}

// Length of the part of a native path that no folder can be made for: "C:/", "//server/share/"
// or "/".
size_t RootLength(const std::string& native) {
  if (native.size() >= 2 && native[1] == ':') return native.size() > 2 && native[2] == '/' ? 3 : 2;
  // For "//srv/sh/a" the share's slash is at 8, giving 9; with no share part the whole path is
  // root. "C:/x" gives 3 and the drive-relative "C:x" gives 2.
  if (native.size() >= 2 && native[0] == '/' && native[1] == '/') {
    size_t server = native.find('/', 2);
    if (server == std::string::npos) return native.size();
    size_t share = native.find('/', server + 1);
    return share == std::string::npos ? native.size() : share + 1;
  }
  return !native.empty() && native[0] == '/' ? 1 : 0;
}

// WriteFile takes a 32-bit count, so data goes out in chunks of at most 1 GiB; the first failure's
// code is left in `err`.
bool WriteAll(HANDLE h, std::string_view data, DWORD& err) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(h, p, chunk, &written, nullptr)) {
      err = GetLastError();
      return false;
    }
    // A write that succeeds yet moves nothing would loop forever, so it is reported as a full
    // disk.
    if (written == 0) {
      err = ERROR_DISK_FULL;
      return false;
    }
    p += written;
    left -= written;
  }
  return true;
}

// Six letters or digits, different on every call of the process and between processes.
std::wstring TemporarySuffix() {
  // The counter separates calls within one clock tick, and the process id shifted into the high
  // bits separates processes started at the same moment.
  static std::atomic<uint64_t> counter{0};
  uint64_t x = Now() ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^ (counter++ * 0x9E3779B97F4A7C15ull);
  static const wchar_t kDigits[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring out;
  for (int i = 0; i < 6; ++i) {
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    out += kDigits[x % 62];
  }
  return out;
}

// A writer killed between creating its temporary file and the rename leaves the file behind.
// Once a write has gone through, temporaries of the same target that are old enough to belong
// to no live writer are removed.
void RemoveStaleTemporaries(const std::wstring& dir, const std::wstring& name, const std::wstring& keep) {
  // The same ".name.tmp-" prefix that WriteFileAtomic gives its temporaries.
  const std::wstring prefix = L"." + name + L".tmp-";
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((dir + L"\\" + prefix + L"*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  const uint64_t now = Now();
  do {
    const std::wstring entry = fd.cFileName;
    // The wildcard also matches names of other lengths, so only the prefix followed by exactly six
    // characters counts.
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) continue;
    if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::wstring full = dir + L"\\" + entry;
    if (full == keep) continue;
    const uint64_t written = win::FileTimeValue(fd.ftLastWriteTime);
    // A write time later than now is skipped rather than underflowing the unsigned subtraction.
    if (now > written && now - written >= kStaleTemporaryTime) DeleteFileW(full.c_str());
  } while (FindNextFileW(find, &fd));
  FindClose(find);
}

}  // namespace

namespace native {

std::string GenericPath(std::string_view nativePath) {
  std::string p(nativePath);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

}  // namespace native

std::string ExecutablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    // A truncated name fills the whole buffer, so only n below the buffer size means a complete
    // name; otherwise the buffer doubles, 260 then 520 and so on.
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  return native::GenericPath(win::Utf8(buf));
}

bool FileExists(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  return Attributes(NativePath(path), d) && !(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  return Attributes(NativePath(path), d) && (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDirectories(std::string_view path) {
  const std::string native = NativePath(path);
  // Components are created from the root onward: "C:/a/b" starts at 3 and makes "C:/a", then
  // "C:/a/b"; empty components are skipped.
  size_t pos = RootLength(native);
  while (pos <= native.size()) {
    size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    if (slash > pos) {
      const std::wstring partial = win::WidePath(native.substr(0, slash));
      const DWORD attrs = GetFileAttributesW(partial.c_str());
      if (attrs == INVALID_FILE_ATTRIBUTES) {
        // ERROR_ALREADY_EXISTS is accepted because the folder may appear between the check and the
        // call.
        if (!CreateDirectoryW(partial.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
      } else if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        // A file standing where a folder belongs fails the whole call.
        return false;
      }
    }
    pos = slash + 1;
  }
  WIN32_FILE_ATTRIBUTE_DATA d;
  // The final check also answers for a path that is only a root, where the loop creates nothing.
  return Attributes(native, d) && (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(std::string_view path) { return DeleteFileW(win::WidePath(NativePath(path)).c_str()) != 0; }

int64_t FileSize(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  // -1 for a missing path or a directory; the size joins the two 32-bit halves.
  if (!Attributes(NativePath(path), d) || (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
}

uint64_t LastWriteTime(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!Attributes(NativePath(path), d)) return 0;
  return win::FileTimeValue(d.ftLastWriteTime);
}

bool ListDirectory(std::string_view path, std::vector<DirEntry>& out, int* error) {
  // `out` is emptied first, so a missing folder yields an empty list with true, and `error` is
  // written only for other failures.
  out.clear();
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((win::WidePath(NativePath(path)) + L"\\*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // Missing, or a file where the folder should be.
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_DIRECTORY ||
        err == ERROR_INVALID_NAME)
      return true;
    if (error) *error = static_cast<int>(err);
    return false;
  }
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const int64_t size = dir ? 0 : static_cast<int64_t>((static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
    // Names go from UTF-16 to UTF-8 and then through Utf8ToSjis; folders get size 0.
    out.push_back(DirEntry{Utf8ToSjis(win::Utf8(name)), dir, size, win::FileTimeValue(fd.ftLastWriteTime)});
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  // Sorted by the converted bytes, so the order does not depend on how the file system enumerates.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return true;
}

bool ReadFile(std::string_view path, std::string& data) {
  // Sharing read, write and delete lets other handles keep the file open and change it while it is
  // read.
  HANDLE h = CreateFileW(win::WidePath(NativePath(path)).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    return false;
  }
  std::string buf;
  // The buffer starts at the reported size and reads continue until one returns 0 bytes.
  buf.resize(static_cast<size_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow));
  size_t got = 0;
  for (;;) {
    // A 100-byte file reads 100 bytes, grows to 65,636, reads 0 and is cut back to 100; an empty
    // file grows at once.
    if (got == buf.size()) buf.resize(buf.size() + 65536);  // the file may have grown
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(buf.size() - got, 1u << 30));
    if (!::ReadFile(h, buf.data() + got, want, &n, nullptr)) {
      CloseHandle(h);
      return false;
    }
    if (n == 0) break;
    got += n;
  }
  CloseHandle(h);
  buf.resize(got);
  data.swap(buf);
  return true;
}

bool WriteFileAtomic(std::string_view path, std::string_view data, std::string* error) {
  const std::string native = NativePath(path);
  const size_t slash = native.rfind('/');
  // "a.txt" gives ".", "/a.txt" gives "/" and "C:/a.txt" gives "C:/", so a drive never stands
  // alone as its current folder.
  std::string dir = slash == std::string::npos ? std::string(".") : native.substr(0, slash);
  if (dir.empty() || (dir.size() == 2 && dir[1] == ':')) dir += '/';
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };

  const std::wstring target = win::WidePath(native);
  const DWORD attrs = GetFileAttributesW(target.c_str());
  // An existing folder at the target cannot be replaced by a file, so it is refused before any
  // temporary is made.
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
    return fail(ErrorText("cannot replace", native, ERROR_ACCESS_DENIED));

  std::wstring wdir = win::WidePath(dir);
  // A trailing backslash is dropped so the joins below do not double it.
  if (!wdir.empty() && wdir.back() == L'\\') wdir.pop_back();
  const std::wstring wname = win::Wide(name);
  std::wstring tmp;
  HANDLE h = INVALID_HANDLE_VALUE;
  // CREATE_NEW fails on an existing name; only such a collision is retried with a new suffix, up
  // to 100 times, and any other error ends the call.
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    tmp = wdir + L"\\." + wname + L".tmp-" + TemporarySuffix();
    h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      return fail(ErrorText("cannot create a file in", dir, GetLastError()));
  }
  if (h == INVALID_HANDLE_VALUE) return fail(ErrorText("cannot create a file in", dir, ERROR_FILE_EXISTS));

  DWORD err = 0;
  bool ok = WriteAll(h, data, err);
  // Data is flushed before the rename so the target never names unwritten contents; a failed close
  // also counts as a failed write.
  if (ok && !FlushFileBuffers(h)) {
    ok = false;
    err = GetLastError();
  }
  if (!CloseHandle(h) && ok) {
    ok = false;
    err = GetLastError();
  }
  if (!ok) {
    DeleteFileW(tmp.c_str());
    return fail(ErrorText("cannot write", native, err));
  }
  // Write-through returns only once the rename itself is on the disk.
  if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    err = GetLastError();
    DeleteFileW(tmp.c_str());
    return fail(ErrorText("cannot replace", native, err));
  }
  RemoveStaleTemporaries(wdir, wname, tmp);
  return true;
}

bool AppendFile(std::string_view path, std::string_view data) {
  // OPEN_ALWAYS creates a missing file, and with only FILE_APPEND_DATA access each write lands at
  // the end of the file.
  HANDLE h = CreateFileW(win::WidePath(NativePath(path)).c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD err = 0;
  const bool ok = WriteAll(h, data, err);
  // False when the write or the close fails; the write's error code is dropped.
  return CloseHandle(h) && ok;
}

std::FILE* OpenNativeFile(const std::string& nativePath, const char* mode) {
  return _wfopen(win::WidePath(nativePath).c_str(), win::Wide(mode).c_str());
}

}  // namespace uchiko
