// The path helpers of the file layer: the same on every platform. The calls that reach the
// files are in file_system_posix.cpp and file_system_win.cpp.
#include "platform/file_system.h"

#include <algorithm>

#include "platform/native_path.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

std::string& ProgramFolderStore() {
  static std::string folder;
  return folder;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A native folder without its trailing "/", except where that is the root itself ("/", "C:/").
std::string WithoutTrailingSlash(std::string d) {
  while (d.size() > 1 && d.back() == '/' && !(d.size() == 3 && d[1] == ':')) d.pop_back();
  if (d.size() == 2 && d[1] == ':' && IsAsciiLetter(d[0])) d += '/';  // "C:" alone is relative
  return d;
}

// What two absolute paths must share to be relative to each other: "C:" (upper-cased) for a
// drive, "\\\\" for a UNC path, "\\" for a root of its own; "" for a relative path.
str PathRoot(std::string_view path) {
  if (!IsAbsolutePath(path)) return str();
  if (IsAsciiLetter(path[0]) && path.size() > 1 && path[1] == ':')
    return str{static_cast<char>(path[0] & ~0x20), ':'};
  const bool unc = path.size() > 1 && (path[1] == '\\' || path[1] == '/');
  return unc ? "\\\\" : "\\";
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

}  // namespace

void SetProgramFolder(const std::string& nativeDir) {
  ProgramFolderStore() = WithoutTrailingSlash(native::GenericPath(nativeDir));
}

const std::string& ProgramFolder() {
  std::string& folder = ProgramFolderStore();
  if (folder.empty()) {
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : WithoutTrailingSlash(exe.substr(0, slash + 1));
  }
  return folder;
}

bool IsAbsolutePath(std::string_view path) {
  if (path.empty()) return false;
  if (path[0] == '\\' || path[0] == '/') return true;
  // An ASCII letter is always a whole character, so the colon after it is one too.
  return path.size() > 1 && IsAsciiLetter(path[0]) && path[1] == ':';
}

std::string NativePath(std::string_view programPath) {
  std::string u = SjisToUtf8(programPath);
  std::replace(u.begin(), u.end(), '\\', '/');
  if (IsAbsolutePath(programPath)) return u;
  const std::string& base = ProgramFolder();
  if (u.empty()) return base;
  return base.back() == '/' ? base + u : base + "/" + u;
}

str ProgramPath(std::string_view nativePath) {
  std::string p = native::GenericPath(nativePath);
  const std::string& base = ProgramFolder();
  if (p == base) {
    p.clear();
  } else if (base.back() != '/' && p.size() > base.size() && p.compare(0, base.size(), base) == 0 &&
             p[base.size()] == '/') {
    p = p.substr(base.size() + 1);
  }
  std::replace(p.begin(), p.end(), '/', '\\');
  return Utf8ToSjis(p);
}

str RelativePath(std::string_view path, std::string_view base) {
  const str root = PathRoot(path);
  if (root != PathRoot(base)) return str(path);
  std::vector<str> a = PathParts(path), b = PathParts(base);
  // Drive letters compare without case, as Windows does.
  if (root.size() == 2 && !a.empty() && !b.empty()) a[0] = b[0] = root;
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

std::vector<DirEntry> ListDirectory(std::string_view path) {
  std::vector<DirEntry> out;
  ListDirectory(path, out, nullptr);
  return out;
}

}  // namespace uchiko
