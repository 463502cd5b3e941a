#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "helpers/test_util.h"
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

TEST(FileSystem, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  test::TempProgramFolder folder;
  ASSERT_TRUE(WriteFileAtomic("f.ini", "old"));
  ::chmod(NativePath("f.ini").c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomic("f.ini", "new contents"));
  EXPECT_EQ(folder.Get("f.ini"), "new contents");
  struct stat st;
  ASSERT_EQ(::stat(NativePath("f.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions survive the replacement
  EXPECT_EQ(ListDirectory("").size(), 1u);
}

TEST(FileSystem, AtomicWriteRemovesTemporariesOfKilledWriters) {
  test::TempProgramFolder folder;
  folder.Put(".f.ini.tmp-AAAAAA", "left by a killed writer");
  folder.Put(".f.ini.tmp-BBBBBB", "a writer still at work");
  folder.Put(".g.ini.tmp-CCCCCC", "another file's");
  struct timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const char* n : {".f.ini.tmp-AAAAAA", ".g.ini.tmp-CCCCCC"})
    ASSERT_EQ(::utimensat(AT_FDCWD, NativePath(n).c_str(), old, 0), 0);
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

  // A read-only folder (root writes anyway, so only checked for other users).
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(folder.native().c_str(), 0555), 0);
    error.clear();
    bool ok = WriteFileAtomic("store.ini", "replacement", &error);
    ::chmod(folder.native().c_str(), 0755);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(folder.Get("store.ini"), "precious");
  }
}

}  // namespace
}  // namespace uchiko
