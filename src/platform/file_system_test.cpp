#include "platform/file_system.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/wide_text_win.h"
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "helpers/test_util.h"
#include "platform/native_fs_path.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

using test::SJ;

TEST(FileSystem, ProgramPathsBecomeNativeOnlyHere) {
  test::TempProgramFolder folder;
  const std::string& base = folder.native();
  // 表 is 0x95 0x5C: its second byte is no separator.
  EXPECT_EQ(NativePath(SJ("問題\\表.mon")), base + "/問題/表.mon");
  EXPECT_EQ(NativePath(""), base);
  EXPECT_EQ(NativePath("\\tmp\\x"), "/tmp/x");
  EXPECT_EQ(ProgramPath(base + "/記録/best.ini"), SJ("記録\\best.ini"));
  EXPECT_EQ(ProgramPath("/elsewhere/a"), "\\elsewhere\\a");
  // A sibling whose name merely starts like the folder is outside it.
  std::string sibling = base + "x/a";
  std::string expected = sibling;
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(ProgramPath(sibling), expected);
}

// The program folder for a test that sets it by hand.
class ProgramFolderScope {
public:
  explicit ProgramFolderScope(const std::string& native) : previous_(ProgramFolder()) {
    SetProgramFolder(native);
  }
  ~ProgramFolderScope() { SetProgramFolder(previous_); }

private:
  std::string previous_;
};

// Stored paths may come from a Windows machine: drive letters and UNC paths are absolute on
// every platform, and keep their root when they become native.
TEST(FileSystem, AbsolutePathsKeepTheirRoot) {
  ProgramFolderScope folder("/prog");
  struct Case {
    str path;
    bool absolute;
    std::string native;
  } cases[] = {
      {"\\tmp\\x", true, "/tmp/x"},
      {"/tmp/x", true, "/tmp/x"},
      {"C:\\Users\\a.mon", true, "C:/Users/a.mon"},
      {"c:/Users/a.mon", true, "c:/Users/a.mon"},
      {"C:", true, "C:"},
      {"\\\\server\\share\\a.mon", true, "//server/share/a.mon"},
      {SJ("問題\\a.mon"), false, "/prog/問題/a.mon"},
      {"1:\\x", false, "/prog/1:/x"},    // no drive letter
      {"ab:\\x", false, "/prog/ab:/x"},  // a name with a colon
      {SJ("表:"), false, "/prog/表:"},    // a two-byte character first
      {"", false, "/prog"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << test::U8(c.path);
    EXPECT_EQ(NativePath(c.path), c.native) << test::U8(c.path);
  }
}

TEST(FileSystem, ProgramFolderOnADrive) {
  struct Case {
    std::string set, folder, nativeOfA;
    str programOfA;
  } cases[] = {
      {"C:/prog/", "C:/prog", "C:/prog/a", "a"},
      {"C:/", "C:/", "C:/a", "C:\\a"},  // in a root folder paths stay absolute, as below "/"
      {"C:", "C:/", "C:/a", "C:\\a"},   // "C:" alone would be the drive's current folder
      {"//server/share", "//server/share", "//server/share/a", "a"},
      {"/", "/", "/a", "\\a"},
  };
  for (const auto& c : cases) {
    ProgramFolderScope folder(c.set);
    EXPECT_EQ(ProgramFolder(), c.folder) << c.set;
    EXPECT_EQ(NativePath("a"), c.nativeOfA) << c.set;
    EXPECT_EQ(ProgramPath(c.nativeOfA), c.programOfA) << c.set;
  }
  ProgramFolderScope folder("C:/prog");
  EXPECT_EQ(ProgramPath("C:/prog/sub/a.mon"), "sub\\a.mon");
  EXPECT_EQ(ProgramPath("C:/other/a.mon"), "C:\\other\\a.mon");
#ifdef _WIN32
  // What the system and users give on Windows: "\" separators.
  EXPECT_EQ(ProgramPath("C:\\prog\\sub\\a.mon"), "sub\\a.mon");
  ProgramFolderScope backslashes("C:\\prog\\");
  EXPECT_EQ(ProgramFolder(), "C:/prog");
#endif
}

TEST(FileSystem, PathPieces) {
  struct Case {
    str path, dir, base, ext;
  } cases[] = {
      {SJ("問題\\表.mon"), SJ("問題"), SJ("表.mon"), ".mon"},
      {SJ("表"), "", SJ("表"), ""},          // 表 ends in 0x5C
      {"a\\b.c\\d", "a\\b.c", "d", ""},
      {"x.tar.gz", "", "x.tar.gz", ".gz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirName(c.path), c.dir) << test::U8(c.path);
    EXPECT_EQ(BaseName(c.path), c.base) << test::U8(c.path);
    EXPECT_EQ(Extension(c.path), c.ext) << test::U8(c.path);
  }
  EXPECT_EQ(JoinPath(SJ("表"), "a"), SJ("表\\a"));
  EXPECT_EQ(JoinPath("a\\", "b"), "a\\b");
  EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(FileSystem, RelativePath) {
  struct Case {
    str path, base, rel;
  } cases[] = {
      {SJ("問題\\a.mon"), SJ("問題"), "a.mon"},
      {SJ("問題\\9_苦手\\a.mon"), SJ("問題"), SJ("9_苦手\\a.mon")},
      {SJ("記録\\best.ini"), SJ("問題\\x"), SJ("..\\..\\記録\\best.ini")},
      {"a", "", "a"},
      {"\\abs\\a", "rel", "\\abs\\a"},
      {"C:\\a\\b", "C:\\a", "b"},
      {"c:\\a\\b", "C:\\x", "..\\a\\b"},  // drive letters compare without case
      {"D:\\a", "C:\\a", "D:\\a"},            // no way from one drive to another
      {"C:\\a", "\\a", "C:\\a"},
      {"C:\\a", "rel", "C:\\a"},
      {"\\\\srv\\s\\a", "\\\\srv\\s", "a"},
      {"\\\\srv\\s\\a", "\\srv\\s", "\\\\srv\\s\\a"},  // UNC is not the root folder
  };
  for (const auto& c : cases) EXPECT_EQ(RelativePath(c.path, c.base), c.rel) << test::U8(c.path);
}

TEST(FileSystem, FilesAndFolders) {
  test::TempProgramFolder folder;
  EXPECT_FALSE(FileExists("a.txt"));
  EXPECT_EQ(FileSize("a.txt"), -1);
  EXPECT_EQ(LastWriteTime("a.txt"), 0u);

  ASSERT_TRUE(CreateDirectories(SJ("問題\\9_苦手")));
  EXPECT_TRUE(DirectoryExists(SJ("問題\\9_苦手")));
  EXPECT_FALSE(FileExists(SJ("問題\\9_苦手")));
  EXPECT_TRUE(CreateDirectories(SJ("問題")));  // already there

  ASSERT_TRUE(WriteFileAtomic(SJ("問題\\表.mon"), "12345"));
  EXPECT_TRUE(FileExists(SJ("問題\\表.mon")));
  EXPECT_EQ(FileSize(SJ("問題\\表.mon")), 5);
  // A file time in 100 ns units since 1601: 2020 lies past 132,223,104,000,000,000.
  EXPECT_GT(LastWriteTime(SJ("問題\\表.mon")), 132223104000000000ULL);

  auto entries = ListDirectory(SJ("問題"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, SJ("9_苦手"));
  EXPECT_TRUE(entries[0].directory);
  EXPECT_EQ(entries[1].name, SJ("表.mon"));
  EXPECT_EQ(entries[1].size, 5);
  EXPECT_TRUE(ListDirectory("none").empty());

  std::string data;
  ASSERT_TRUE(ReadFile(SJ("問題\\表.mon"), data));
  EXPECT_EQ(data, "12345");
  data = "kept";
  EXPECT_FALSE(ReadFile("none", data));
  EXPECT_FALSE(ReadFile(SJ("問題"), data));
  EXPECT_EQ(data, "kept");

  EXPECT_TRUE(RemoveFile(SJ("問題\\表.mon")));
  EXPECT_FALSE(FileExists(SJ("問題\\表.mon")));
  EXPECT_FALSE(RemoveFile(SJ("問題\\表.mon")));

  ASSERT_TRUE(AppendFile("log.txt", "a"));
  ASSERT_TRUE(AppendFile("log.txt", "b"));
  EXPECT_EQ(folder.Get("log.txt"), "ab");
}

// Names outside ASCII reach the system whole through every call that takes a path.
TEST(FileSystem, JapaneseNamesThroughEveryCall) {
  test::TempProgramFolder folder;
  const str dir = SJ("記録\\表と①");
  ASSERT_TRUE(CreateDirectories(dir));
  const str file = JoinPath(dir, SJ("ｶﾅ表.ini"));
  ASSERT_TRUE(WriteFileAtomic(file, "1"));
  ASSERT_TRUE(AppendFile(file, "2"));
  std::string data;
  ASSERT_TRUE(ReadFile(file, data));
  EXPECT_EQ(data, "12");
  auto entries = ListDirectory(dir);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(test::U8(entries[0].name), "ｶﾅ表.ini");

  // The standard library and the C library see the same file.
  const std::string native = NativePath(file);
  EXPECT_EQ(FromFsPath(FsPath(native)), native);
  EXPECT_TRUE(std::filesystem::is_regular_file(FsPath(native)));
  std::FILE* f = OpenNativeFile(native, "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("3", f);
  std::fclose(f);
  EXPECT_EQ(FileSize(file), 3);
  EXPECT_EQ(ProgramPath(native), file);
  EXPECT_EQ(OpenNativeFile(NativePath(SJ("無い\\a")), "rb"), nullptr);
}

TEST(FileSystem, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  test::TempProgramFolder folder;
  ASSERT_TRUE(WriteFileAtomic("f.ini", "old"));
#ifndef _WIN32
  ::chmod(NativePath("f.ini").c_str(), 0640);
#endif
  ASSERT_TRUE(WriteFileAtomic("f.ini", "new contents"));
  EXPECT_EQ(folder.Get("f.ini"), "new contents");
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(::stat(NativePath("f.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions survive the replacement
#endif
  EXPECT_EQ(ListDirectory("").size(), 1u);
}

TEST(FileSystem, AtomicWriteRemovesTemporariesOfKilledWriters) {
  test::TempProgramFolder folder;
  folder.Put(".f.ini.tmp-AAAAAA", "left by a killed writer");
  folder.Put(".f.ini.tmp-BBBBBB", "a writer still at work");
  folder.Put(".g.ini.tmp-CCCCCC", "another file's");
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* n : {".f.ini.tmp-AAAAAA", ".g.ini.tmp-CCCCCC"}) {
    std::error_code ec;
    std::filesystem::last_write_time(FsPath(NativePath(n)), anHourAgo, ec);
    ASSERT_FALSE(ec) << n << ": " << ec.message();
  }
  ASSERT_TRUE(WriteFileAtomic("f.ini", "x"));
  EXPECT_FALSE(FileExists(".f.ini.tmp-AAAAAA"));
  EXPECT_TRUE(FileExists(".f.ini.tmp-BBBBBB"));
  EXPECT_TRUE(FileExists(".g.ini.tmp-CCCCCC"));
}

// Every failure leaves the old file whole, removes the temporary file and says why.
TEST(FileSystem, FailedAtomicWriteKeepsTheOldFile) {
  test::TempProgramFolder folder;
  ASSERT_TRUE(WriteFileAtomic("store.ini", "precious"));
  std::string error;

#ifdef _WIN32
  // A reader that holds the file without letting it be deleted keeps the rename out.
  {
    HANDLE reader = CreateFileW(win::WidePath(NativePath("store.ini")).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    bool ok = WriteFileAtomic("store.ini", "a replacement", &error);
    CloseHandle(reader);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_EQ(folder.Get("store.ini"), "precious");
    EXPECT_EQ(ListDirectory("").size(), 1u);
  }
#else
  // A full disk: the file size limit makes the write fail part-way.
  {
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = WriteFileAtomic("store.ini", "a much longer replacement", &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(folder.Get("store.ini"), "precious");
    EXPECT_EQ(ListDirectory("").size(), 1u);
  }
#endif

  // The target is a folder.
  ASSERT_TRUE(CreateDirectories("dir"));
  error.clear();
  EXPECT_FALSE(WriteFileAtomic("dir", "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(DirectoryExists("dir"));

  // The folder does not exist.
  error.clear();
  EXPECT_FALSE(WriteFileAtomic("no\\such\\f.ini", "x", &error));
  EXPECT_FALSE(error.empty());

#ifndef _WIN32
  // A read-only folder (root writes anyway, so only checked for other users). Windows has no
  // read-only folders: the attribute only marks system folders.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(folder.native().c_str(), 0555), 0);
    error.clear();
    bool ok = WriteFileAtomic("store.ini", "replacement", &error);
    ::chmod(folder.native().c_str(), 0755);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(folder.Get("store.ini"), "precious");
  }
#endif
}

}  // namespace
}  // namespace uchiko
