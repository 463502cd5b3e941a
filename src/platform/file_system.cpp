#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "support/encoding.h"

namespace uchiko {
namespace {

constexpr time_t kStaleTemporarySeconds = 600;

std::string& ProgramFolderStore() {
  static std::string folder;
  return folder;
}

std::string ErrnoText(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::strerror(err);
}

bool StatNative(const std::string& native, struct stat& st) {
  return ::stat(native.c_str(), &st) == 0;
}

uint64_t ToFileTime(const struct timespec& ts) {
  // 100 ns units since 1601-01-01, as the settings and record files expect.
  constexpr int64_t kEpochDiff = 11644473600LL;
  int64_t secs = static_cast<int64_t>(ts.tv_sec) + kEpochDiff;
  if (secs < 0) return 0;
  return static_cast<uint64_t>(secs) * 10000000ULL + static_cast<uint64_t>(ts.tv_nsec) / 100;
}

// Program path split at one-byte "\" characters (a second byte 0x5C is no separator).
std::vector<str> PathParts(std::string_view path) {
  strs parts;
  Split(parts, path, "\\", true);
  std::vector<str> out;
  for (const str& p : parts)
    if (p != ".") out.push_back(p);
  return out;
}

bool WriteAll(int fd, std::string_view data, int& err) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) {
      err = ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// A writer killed between creating its temporary file and the rename leaves the file behind.
// Once a write has gone through, temporaries of the same target that are old enough to belong
// to no live writer are removed.
void RemoveStaleTemporaries(const std::string& dir, const std::string& name, const std::string& keep) {
  const std::string prefix = "." + name + ".tmp-";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const time_t now = ::time(nullptr);
  while (struct dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) continue;
    std::string full = dir + "/" + entry;
    struct stat st;
    if (full == keep || ::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime >= kStaleTemporarySeconds) ::unlink(full.c_str());
  }
  ::closedir(d);
}

}  // namespace

std::string ExecutablePath() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

void SetProgramFolder(const std::string& nativeDir) {
  std::string d = nativeDir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  ProgramFolderStore() = d;
}

const std::string& ProgramFolder() {
  std::string& folder = ProgramFolderStore();
  if (folder.empty()) {
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
    if (folder.empty()) folder = "/";
  }
  return folder;
}

std::string NativePath(std::string_view programPath) {
  std::string u = SjisToUtf8(programPath);
  std::replace(u.begin(), u.end(), '\\', '/');
  if (!u.empty() && u[0] == '/') return u;
  const std::string& base = ProgramFolder();
  if (u.empty()) return base;
  return base == "/" ? "/" + u : base + "/" + u;
}

str ProgramPath(std::string_view nativePath) {
  std::string p(nativePath);
  const std::string& base = ProgramFolder();
  if (p == base) {
    p.clear();
  } else if (base != "/" && p.size() > base.size() && p.compare(0, base.size(), base) == 0 &&
             p[base.size()] == '/') {
    p = p.substr(base.size() + 1);
  }
  std::replace(p.begin(), p.end(), '/', '\\');
  return Utf8ToSjis(p);
}

str RelativePath(std::string_view path, std::string_view base) {
  std::vector<str> a = PathParts(path), b = PathParts(base);
  bool aAbs = !path.empty() && path[0] == '\\';
  bool bAbs = !base.empty() && base[0] == '\\';
  if (aAbs != bAbs) return str(path);
  size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  str out;
  for (size_t i = common; i < b.size(); ++i) out += out.empty() ? ".." : "\\..";
  for (size_t i = common; i < a.size(); ++i) {
    if (!out.empty()) out += '\\';
    out += a[i];
  }
  return out;
}

str JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return str(name);
  str out(dir);
  size_t last = LastChar(out);
  if (!(last + 1 == out.size() && out[last] == '\\')) out += '\\';
  out += name;
  return out;
}

str DirName(std::string_view path) {
  ptrdiff_t cut = -1;
  for (size_t i = 0; i < path.size(); i = NextCharIndex(path, i))
    if (path[i] == '\\' && NextCharIndex(path, i) == i + 1) cut = static_cast<ptrdiff_t>(i);
  return cut < 0 ? str() : str(path.substr(0, static_cast<size_t>(cut)));
}

str BaseName(std::string_view path) {
  size_t from = 0;
  for (size_t i = 0; i < path.size(); i = NextCharIndex(path, i))
    if (path[i] == '\\' && NextCharIndex(path, i) == i + 1) from = i + 1;
  return str(path.substr(from));
}

str Extension(std::string_view path) {
  str name = BaseName(path);
  ptrdiff_t dot = -1;
  for (size_t i = 0; i < name.size(); i = NextCharIndex(name, i))
    if (name[i] == '.' && NextCharIndex(name, i) == i + 1) dot = static_cast<ptrdiff_t>(i);
  return dot < 0 ? str() : name.substr(static_cast<size_t>(dot));
}

bool FileExists(std::string_view path) {
  struct stat st;
  return StatNative(NativePath(path), st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat st;
  return StatNative(NativePath(path), st) && S_ISDIR(st.st_mode);
}

bool CreateDirectories(std::string_view path) {
  std::string native = NativePath(path);
  std::string partial;
  size_t pos = 0;
  while (pos <= native.size()) {
    size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    partial = native.substr(0, slash);
    if (!partial.empty()) {
      struct stat st;
      if (!StatNative(partial, st)) {
        if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
      } else if (!S_ISDIR(st.st_mode)) {
        return false;
      }
    }
    pos = slash + 1;
  }
  struct stat st;
  return StatNative(native, st) && S_ISDIR(st.st_mode);
}

bool RemoveFile(std::string_view path) { return ::unlink(NativePath(path).c_str()) == 0; }

int64_t FileSize(std::string_view path) {
  struct stat st;
  if (!StatNative(NativePath(path), st) || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

uint64_t LastWriteTime(std::string_view path) {
  struct stat st;
  if (!StatNative(NativePath(path), st)) return 0;
  return ToFileTime(st.st_mtim);
}

std::vector<DirEntry> ListDirectory(std::string_view path) {
  std::vector<DirEntry> out;
  ListDirectory(path, out, nullptr);
  return out;
}

bool ListDirectory(std::string_view path, std::vector<DirEntry>& out, int* error) {
  out.clear();
  std::string native = NativePath(path);
  DIR* dir = ::opendir(native.c_str());
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    if (error) *error = errno;
    return false;
  }
  while (struct dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (!StatNative(native + "/" + name, st)) continue;
    out.push_back(DirEntry{Utf8ToSjis(name), S_ISDIR(st.st_mode),
                           S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0,
                           ToFileTime(st.st_mtim)});
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return true;
}

bool ReadFile(std::string_view path, std::string& data) {
  std::string native = NativePath(path);
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string buf;
  buf.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  for (;;) {
    if (got == buf.size()) buf.resize(buf.size() + 65536);  // the file may have grown
    ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  buf.resize(got);
  data.swap(buf);
  return true;
}

bool WriteFileAtomic(std::string_view path, std::string_view data, std::string* error) {
  const std::string native = NativePath(path);
  size_t slash = native.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : native.substr(0, slash);
  if (dir.empty()) dir = "/";
  std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  std::string tmp = dir + "/." + name + ".tmp-XXXXXX";
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };

  struct stat old;
  bool hadOld = StatNative(native, old);
  if (hadOld && S_ISDIR(old.st_mode)) return fail(ErrnoText("cannot replace", native, EISDIR));

  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return fail(ErrnoText("cannot create a file in", dir, errno));
  int err = 0;
  bool ok = WriteAll(fd, data, err);
  if (ok) {
    // Keep the old file's permissions; a new file gets the usual ones.
    mode_t mode;
    if (hadOld) {
      mode = old.st_mode & 07777;
    } else {
      mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    if (::fsync(fd) != 0) {
      ok = false;
      err = errno;
    }
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return fail(ErrnoText("cannot write", native, err));
  }
  if (::rename(tmp.c_str(), native.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    return fail(ErrnoText("cannot replace", native, err));
  }
  RemoveStaleTemporaries(dir, name, tmp);
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool AppendFile(std::string_view path, std::string_view data) {
  std::string native = NativePath(path);
  int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  int err = 0;
  bool ok = WriteAll(fd, data, err);
  return ::close(fd) == 0 && ok;
}

}  // namespace uchiko
