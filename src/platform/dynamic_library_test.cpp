/*
 * Tests CDynamicLibrary on plug-ins built into UCHIKO_TEST_PLUGIN_DIR: symbol lookup, failures
 * with the loader's text, Shift_JIS program paths, and unloading. The TestCalls count of
 * silent.mox shows whether the library was unloaded. It reads 1 after one entry call, and reads 0
 * again only once every handle has released the library.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "helpers/test_util.h"
#include "platform/native_fs_path.h"
#include "sources/plugins/mox.h"

namespace uchiko {
namespace {

namespace fs = std::filesystem;
using test::SJ;

// The native path of a built plug-in, with "/" as OpenNative expects.
std::string Plugin(const char* name) { return std::string(UCHIKO_TEST_PLUGIN_DIR) + "/" + name; }

using CountFn = int32_t (*)();
using ResetFn = void (*)();

TEST(DynamicLibrary, OpensAndFindsExports) {
  CDynamicLibrary lib;
  ASSERT_TRUE(lib.OpenNative(Plugin("fill.mox"))) << lib.LastError();
  EXPECT_TRUE(lib.IsOpen());
  EXPECT_NE(lib.Symbol(MOX_ENTRY_NAME), nullptr);
  EXPECT_EQ(lib.Symbol("NoSuchExport"), nullptr);
  EXPECT_FALSE(lib.LastError().empty());
  // Exports of the process or of other libraries are not found through this handle.
  EXPECT_EQ(lib.Symbol("main"), nullptr);
}

TEST(DynamicLibrary, MissingOrInvalidFilesFail) {
  test::TempProgramFolder folder;
  folder.Put("not_a_library.mox", "\t<TYPE GENERATE>\r\n");
  // A missing file, a text file named like a plug-in, and an empty path must each fail on a fresh
  // object and leave the loader's text.
  for (const char* path : {"missing.mox", "not_a_library.mox", ""}) {
    CDynamicLibrary lib;
    EXPECT_FALSE(lib.Open(path)) << path;
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_FALSE(lib.LastError().empty()) << path;
    EXPECT_EQ(lib.Symbol(MOX_ENTRY_NAME), nullptr);
  }
}

TEST(DynamicLibrary, OpensProgramPathsWithJapaneseNames) {
  test::TempProgramFolder folder;
  fs::create_directories(FsPath(folder.native() + "/問題"));
  fs::copy_file(FsPath(Plugin("kana.mox")), FsPath(folder.native() + "/問題/か_仮名.mox"));
  CDynamicLibrary lib;
  // The program path is Shift_JIS with "\\" separators, and Open must turn it into the native path
  // created above.
  ASSERT_TRUE(lib.Open(SJ("問題\\か_仮名.mox"))) << lib.LastError();
  EXPECT_NE(lib.Symbol(MOX_ENTRY_NAME), nullptr);
}

// A library's static state starts afresh only when it was really unloaded.
TEST(DynamicLibrary, CloseUnloadsAndMoveKeepsItLoaded) {
  auto callsAfterReopen = [] {
    CDynamicLibrary again;
    EXPECT_TRUE(again.OpenNative(Plugin("silent.mox")));
    // A second handle shares the copy already loaded while any owner is alive, so the count stays
    // 1. After a real unload it restarts at 0.
    return again.Find<CountFn>("TestCalls")();
  };
  {
    CDynamicLibrary lib;
    ASSERT_TRUE(lib.OpenNative(Plugin("silent.mox")));
    lib.Find<ResetFn>("TestReset")();
    char buffer[2000] = {};
    lib.Find<MoxMainFn>(MOX_ENTRY_NAME)(buffer, 10);
    ASSERT_EQ(lib.Find<CountFn>("TestCalls")(), 1);

    CDynamicLibrary moved(std::move(lib));
    EXPECT_FALSE(lib.IsOpen());
    lib.Close();  // closing the moved-from object must not unload the library
    EXPECT_EQ(callsAfterReopen(), 1);

    CDynamicLibrary assigned;
    assigned = std::move(moved);
    EXPECT_EQ(callsAfterReopen(), 1);
    assigned.Close();
    EXPECT_FALSE(assigned.IsOpen());
  }
  // Every owner is gone here, so the library was unloaded and its static count starts afresh.
  EXPECT_EQ(callsAfterReopen(), 0);
}

TEST(DynamicLibrary, OpeningAgainReleasesTheFirstLibrary) {
  CDynamicLibrary lib;
  ASSERT_TRUE(lib.OpenNative(Plugin("silent.mox")));
  lib.Find<ResetFn>("TestReset")();
  char buffer[2000] = {};
  lib.Find<MoxMainFn>(MOX_ENTRY_NAME)(buffer, 10);
  // Opening another library through the same object must unload silent.mox first, which shows as
  // its count back at 0.
  ASSERT_TRUE(lib.OpenNative(Plugin("fill.mox")));
  CDynamicLibrary silent;
  ASSERT_TRUE(silent.OpenNative(Plugin("silent.mox")));
  EXPECT_EQ(silent.Find<CountFn>("TestCalls")(), 0);
}

}  // namespace
}  // namespace uchiko
