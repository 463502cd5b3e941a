// The file layer on POSIX systems: files reached through open, rename and friends.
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

#include "platform/native_path.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

// Ten minutes: a leftover temporary of the same target whose last write is at least this old is
// removed by RemoveStaleTemporaries.
constexpr time_t kStaleTemporarySeconds = 600;

// Builds the "what path: reason" text that WriteFileAtomic hands back through its error string.
std::string ErrnoText(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::strerror(err);
}

bool StatNative(const std::string& native, struct stat& st) {
  return ::stat(native.c_str(), &st) == 0;
}

uint64_t ToFileTime(const struct timespec& ts) {
  // 100 ns units since 1601-01-01, as the settings and record files expect.
  constexpr int64_t kEpochDiff = 11644473600LL;
  // Adding 11644473600 seconds moves the Unix epoch back to 1601, so tv_sec 0 becomes
  // 116444736000000000. A time before 1601 gives 0, the same value LastWriteTime gives for a
  // missing file.
  int64_t secs = static_cast<int64_t>(ts.tv_sec) + kEpochDiff;
  if (secs < 0) return 0;
  return static_cast<uint64_t>(secs) * 10000000ULL + static_cast<uint64_t>(ts.tv_nsec) / 100;
}

// Loops because write may take fewer bytes than asked. A signal interruption is retried, and a
// write that stores nothing is reported as ENOSPC so the loop cannot spin. err is set only on
// failure.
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
  // Matches the names WriteFileAtomic's mkstemp pattern makes: the prefix plus exactly six
  // characters, as in ".f.ini.tmp-AAAAAA". Another target's temporaries have another prefix and
  // are left alone.
  const std::string prefix = "." + name + ".tmp-";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const time_t now = ::time(nullptr);
  while (struct dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) continue;
    std::string full = dir + "/" + entry;
    struct stat st;
    // Skips the caller's own temporary, anything lstat cannot read, and anything that is not a
    // regular file, so links and folders are never unlinked.
    if (full == keep || ::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime >= kStaleTemporarySeconds) ::unlink(full.c_str());
  }
  ::closedir(d);
}

}  // namespace

std::string ExecutablePath() {
  char buf[4096];
  // readlink writes no terminating null, so the length n bounds the string. On failure the result
  // is empty, and ProgramFolder then falls back to ".".
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

namespace native {

// On POSIX, native paths already use "/", so nothing is converted.
std::string GenericPath(std::string_view nativePath) { return std::string(nativePath); }

}  // namespace native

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
  // Creates each "/"-delimited prefix in turn. For "/a/b" the prefixes are "", "/a" and "/a/b",
  // and the empty root prefix is skipped. EEXIST is accepted, so a folder another process creates
  // in the meantime still counts. A prefix that exists as a non-folder fails.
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

bool ListDirectory(std::string_view path, std::vector<DirEntry>& out, int* error) {
  out.clear();
  std::string native = NativePath(path);
  DIR* dir = ::opendir(native.c_str());
  if (!dir) {
    // A missing folder, or a path that runs through a file, counts as an empty folder rather than
    // an error.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    if (error) *error = errno;
    return false;
  }
  while (struct dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // An entry removed between readdir and stat is dropped. Non-regular entries get size 0.
    if (!StatNative(native + "/" + name, st)) continue;
    out.push_back(DirEntry{Utf8ToSjis(name), S_ISDIR(st.st_mode),
                           S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0,
                           ToFileTime(st.st_mtim)});
  }
  ::closedir(dir);
  // Names are converted to Shift_JIS before sorting, so the order is by Shift_JIS bytes.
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
  // The swap happens only on success, so every failure leaves data untouched.
  data.swap(buf);
  return true;
}

bool WriteFileAtomic(std::string_view path, std::string_view data, std::string* error) {
  const std::string native = NativePath(path);
  size_t slash = native.rfind('/');
  // For "/prog/f.ini" this gives dir "/prog", name "f.ini" and temporary
  // "/prog/.f.ini.tmp-XXXXXX". A path under "/" gets dir "/".
  const std::string dir = slash == std::string::npos ? std::string(".")
                          : slash == 0                ? std::string("/")
                                                      : native.substr(0, slash);
  std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  std::string tmp = dir + "/." + name + ".tmp-XXXXXX";
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };

  struct stat old;
  bool hadOld = StatNative(native, old);
  if (hadOld && S_ISDIR(old.st_mode)) return fail(ErrnoText("cannot replace", native, EISDIR));

  // mkstemp rewrites the X's in place, so tmp holds the real name used later by unlink, rename and
  // the stale cleanup.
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
      // The umask can only be read by setting it, so it is set to 0 and restored at once. A mask
      // of 022 gives 0644.
      mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    // The data reaches the disk before the rename points the name at it.
    if (::fsync(fd) != 0) {
      ok = false;
      err = errno;
    }
  }
  // A close error is recorded only if nothing failed earlier, so the first error is the one
  // reported.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return fail(ErrnoText("cannot write", native, err));
  }
  // rename swaps the name atomically: readers see either the old file or the new one.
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
  // O_APPEND places each write at the end. A new file gets 0666 less the umask.
  int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  int err = 0;
  bool ok = WriteAll(fd, data, err);
  // A failed close also counts as failure.
  return ::close(fd) == 0 && ok;
}

std::FILE* OpenNativeFile(const std::string& nativePath, const char* mode) {
  // On POSIX the narrow path is passed to fopen unchanged.
  return std::fopen(nativePath.c_str(), mode);
}

}  // namespace uchiko
