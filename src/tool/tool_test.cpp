/*
 * Tests Run's argument handling end to end through RunTool. The cases cover wrong calls and help,
 * global options placed before or after the command, and library debugger notes that reach the
 * error output only with --verbose and never stderr. The cases build temporary program folders
 * holding either a small problem file or a plug-in with no entry point, then check the exact
 * output and error text.
 */
#include "tool/tool.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "platform/native_fs_path.h"
#include "tool/tool_test_util.h"

namespace uchiko::tool {
namespace {

using test::RunTool;

TEST(Tool, WrongCallsExplainThemselves) {
  std::string out, err;
  // Run is called directly with only the program name: with no command it must print the usage and
  // return 1.
  EXPECT_EQ(::uchiko::tool::Run({"uchiko-tool"}, out, err), kExitUnusable);
  EXPECT_NE(err.find("usage:"), std::string::npos);

  const auto unknown = RunTool({"nonsense"});
  EXPECT_EQ(unknown.rc, kExitUnusable);
  EXPECT_NE(unknown.err.find("unknown command nonsense"), std::string::npos);

  const auto help = RunTool({"--help"});
  EXPECT_EQ(help.rc, kExitOk);
  // Help writes its usage to the error output only.
  EXPECT_TRUE(help.out.empty());
}

// --home, --sjis and --verbose belong to the tool, not to a command: they may come first.
TEST(Tool, GlobalOptionsBeforeOrAfterTheCommand) {
  test::TempProgramFolder folder;
  // The name is Shift_JIS with the program's backslash separator; the file holds one tab-led
  // header line and one line of text.
  folder.Put(test::SJ("問題\\c.mon"), test::SJ("\t<TYPE CONST>\r\nあいう\r\n"));
  const std::string home = folder.native();
  const std::string usage = "usage: uchiko-tool [--home DIR] [--sjis] [--verbose] COMMAND [ARGS]\n";
  // Each case gives the exit code, the exact output, the expected start of the error output, and
  // whether the usage line must follow that start; otherwise the error output must equal it
  // exactly.
  struct Case {
    std::vector<std::string> args;
    int rc;
    std::string out, err;
    bool usageFollows;
  } cases[] = {
      {{"gen", "問題/c.mon", "--count", "1", "--home", home}, kExitOk, ".0\nあいう\n\n", "", false},
      {{"--home", home, "gen", "問題/c.mon", "--count", "1"}, kExitOk, ".0\nあいう\n\n", "", false},
      {{"--sjis", "--home", home, "gen", "問題/c.mon", "--count", "1"}, kExitOk,
       ".0\n" + test::SJ("あいう") + "\n\n", "", false},
      {{"--home", home, "--verbose", "gen", "問題/c.mon", "--count", "1", "--sjis"}, kExitOk,
       ".0\n" + test::SJ("あいう") + "\n\n", "", false},
      {{"--home", home, "--help"}, kExitOk, "", "", true},
      {{"--sjis"}, kExitUnusable, "", "", true},  // no command
      {{"--count", "1", "gen", "問題/c.mon"}, kExitUnusable, "", "uchiko-tool: bad option --count\n", true},
      {{"--home"}, kExitUnusable, "", "uchiko-tool: bad option --home\n", true},
      {{"--home", home + "/none", "gen", "問題/c.mon"}, kExitUnusable, "",
       "uchiko-tool: no such folder " + home + "/none\n", false},
  };
  for (const Case& c : cases) {
    std::string row;
    for (const std::string& a : c.args) row += " " + a;
    const auto r = RunTool(c.args);
    EXPECT_EQ(r.rc, c.rc) << row << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << row;
    // Only the prefix is compared here; the usage line right after it is checked next.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << row << "\n" << r.err;
    if (c.usageFollows)
      EXPECT_EQ(r.err.substr(c.err.size(), usage.size()), usage) << row << "\n" << r.err;
    else
      EXPECT_EQ(r.err, c.err) << row;
  }
}

TEST(Tool, DebuggerNotesOnlyWithVerbose) {
  test::TempProgramFolder folder;
  // The plug-in with no entry point is copied into the problem folder under a Japanese name.
  std::filesystem::create_directories(FsPath(NativePath(test::SJ("問題"))));
  std::filesystem::copy_file(FsPath(std::string(UCHIKO_TEST_PLUGIN_DIR) + "/no_entry.mox"),
                             FsPath(NativePath(test::SJ("問題\\入口なし.mox"))));
  // The expected note uses the plug-in's path in the form this platform shows it.
  const std::string note =
      "mox: no MoxMain in " + test::AsShownHere(folder.native() + "/問題/入口なし.mox") + "\n";
  struct Case {
    std::vector<std::string> options;
    std::string err;
  };
  const Case cases[] = {
      {{}, ""},
      {{"--verbose"}, note},
      {{"--verbose", "--sjis"}, note},  // diagnostics stay UTF-8
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"check", "問題/入口なし.mox"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ::testing::internal::CaptureStderr();
    const auto r = RunTool(args, folder.native());
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    std::string row = "check";
    for (const std::string& o : c.options) row += " " + o;
    EXPECT_EQ(r.rc, kExitOk) << row << "\n" << r.err;
    // The check still succeeds, and the plug-in is opened as a CDllStage.
    EXPECT_NE(r.out.find("class: CDllStage\n"), std::string::npos) << row << "\n" << r.out;
    EXPECT_EQ(r.err, c.err) << row;
    EXPECT_EQ(stderrText, "") << row;
  }
}

}  // namespace
}  // namespace uchiko::tool
