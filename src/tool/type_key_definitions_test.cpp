// uchiko-tool type with the shipped key-definition files, keys given by their names.
#include <gtest/gtest.h>

#include "helpers/test_util.h"
#include "tool/tool.h"
#include "tool/tool_test_util.h"

namespace uchiko::tool {
namespace {

using Result = test::ToolResult;

Result RunInProgramFolder(std::vector<std::string> args) {
  return test::RunTool(args, UCHIKO_PROGRAM_DIR);
}

TEST(ToolTypeKeyDefinitions, JisKanaVoicedMarkIsJudgedWithLookAhead) {
  Result r = RunInProgramFolder(
      {"type", "ローマ字/kana_jis.def", "がっこ", "T Atmark +Shift Z -Shift B Q", "--names"});
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "+T\t0\t\tか\n"        // か may still become が
            "-T\t0\t\tか\n"
            "+Atmark\t1\tが\t\n"
            "-Atmark\t0\tが\t\n"
            "+Shift\t0\tが\t\n"
            "+Z\t1\tがっ\t\n"
            "-Z\t0\tがっ\t\n"
            "-Shift\t0\tがっ\t\n"
            "+B\t1\tがっこ\t\n"
            "typed 3 of 3, misses 0\n");
}

TEST(ToolTypeKeyDefinitions, NicolaThumbKeysAndMisses) {
  Result r = RunInProgramFolder({"type", "ローマ字/nicola.def", "がく",
                                 "W +Space W -Space I", "--names"});
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "+W\t-1\t\tか\n"       // no key turns か into が
            "-W\t-1\t\tか\n"
            "+Space\t0\t\t\n"      // the wrong か goes before the thumb is judged
            "+W\t1\tが\t\n"
            "-W\t0\tが\t\n"
            "-Space\t0\tが\t\n"
            "+I\t1\tがく\t\n"
            "typed 2 of 2, misses 1\n");
}

// A key-definition file names keys by the Japanese legends, so plain keys are pressed on that
// layout unless the US one is asked for: "@" is then Shift+2, the key of ふ.
TEST(ToolTypeKeyDefinitions, PlainKeysOnTheLayoutOfTheMethod) {
  struct Case {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{}, "+t\t0\t\tか\n-t\t0\t\tか\n+@\t1\tが\t\ntyped 1 of 1, misses 0\n"},
      {{"--keyboard", "jp"}, "+t\t0\t\tか\n-t\t0\t\tか\n+@\t1\tが\t\ntyped 1 of 1, misses 0\n"},
      {{"--keyboard", "us"},
       "+t\t0\t\tか\n-t\t0\t\tか\n+Shift\t0\t\tか\n+@\t-1\t\tかふ\n-@\t-1\t\tかふ\n"
       "-Shift\t-1\t\tかふ\ntyped 0 of 1, misses 1\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"type", "ローマ字/kana_jis.def", "が", "t@"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Result r = RunInProgramFolder(args);
    EXPECT_EQ(r.rc, kExitOk) << r.err;
    EXPECT_EQ(r.out, c.out) << (c.options.empty() ? "default" : c.options[1]);
  }
}

}  // namespace
}  // namespace uchiko::tool
