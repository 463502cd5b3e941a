// uchiko-tool analyse, run as the command line runs it.
#include <gtest/gtest.h>

#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "sources/stage.h"
#include "tool/tool.h"
#include "tool/tool_test_util.h"
#include "weakness/analysis.h"
#include "weakness/statis.h"

namespace uchiko::tool {
namespace {

using test::SJ;
using test::U8;

// Each test gets its own temporary program folder holding Japanese statistics, English statistics
// and a Japanese source word list.
class AnalyseCommand : public ::testing::Test {
protected:
  void SetUp() override {
    folder.Put(StatisJapanesePath(), SJ("\t<STATIS>\r\n\tUP_COUNT=6\r\n"
                                        "か\t6\t2\r\n"
                                        "き\t6\t1\r\n"      // one hit: no candidate
                                        "かき\t5\t3\r\n"
                                        "漢字\t6\t4\r\n"    // listed with score 0
                                        "かきく\t6\t2\r\n"
                                        "かきくけ\t6\t2\r\n"));
    folder.Put(StatisEnglishPath(), "\t<STATIS>\r\n\tUP_COUNT=2\r\nth\t2\t1\r\n");
    // The source the --extract tests take their training words from.
    folder.Put(LanguageFiles(TLanguage::Japanese).source,
               SJ("\t<TYPE word>\r\nさくら\r\nカキ\r\nかんじ\r\n漢字\r\nあか\r\n"));
  }
  test::ToolResult Run(std::vector<std::string> args) {
    return test::RunTool(std::move(args), folder.native());
  }
  test::TempProgramFolder folder;
};

TEST_F(AnalyseCommand, PrintsTheFourListsInOrder) {
  test::ToolResult r = Run({"analyse", "jp"});
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  // Each line's number is the index of its list plus one, and a list with two entries prints both
  // under the same number.
  EXPECT_EQ(r.out,
            "1: か 6\n"
            "2: かき 18\n"
            "2: 漢字 0\n"
            "3: かきく 18\n"
            "4: かきくけ 26\n");
  EXPECT_EQ(r.err, "");
  // Nothing written without --extract.
  EXPECT_EQ(folder.Get(LanguageFiles(TLanguage::Japanese).training), "");
}

TEST_F(AnalyseCommand, PrintsTheProgramsMessageWhenNothingIsACandidate) {
  struct Case {
    const char* statis;  // nullptr: no file
    const char* message;
  } cases[] = {
      {"\t<STATIS>\r\n\tUP_COUNT=2\r\nth\t2\t1\r\n", "データが不足しています。\n"},
      {"\t<STATIS>\r\n\tUP_COUNT=3\r\nth\t2\t1\r\n", "特に苦手な文字の並びはありませんでした。\n"},
      // The program starts from empty statistics when there is no file yet.
      {nullptr, "データが不足しています。\n"},
  };
  for (const Case& c : cases) {
    test::TempProgramFolder other;
    if (c.statis) other.Put(StatisEnglishPath(), c.statis);
    // Each case uses its own folder and asks for --extract. Even so the exit is ok, the program's
    // message goes to out, and the refusal goes to err.
    test::ToolResult r = test::RunTool({"analyse", "en", "--extract"}, other.native());
    EXPECT_EQ(r.rc, kExitOk) << c.message;
    EXPECT_EQ(r.out, c.message);
    EXPECT_NE(r.err.find("nothing to extract"), std::string::npos) << r.err;
    // Nothing is extracted, so no training file appears.
    EXPECT_FALSE(FileExists(LanguageFiles(TLanguage::English).training)) << c.message;
  }
}

TEST_F(AnalyseCommand, ExtractWritesTheTrainingFileFromEveryListedSequence) {
  test::ToolResult r = Run({"analyse", "jp", "--extract"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  const str training = LanguageFiles(TLanguage::Japanese).training;
  EXPECT_EQ(U8(folder.Get(training)), "あか\r\nかんじ\r\nカキ\r\n漢字\r\n");
  // The extraction message follows the list lines, so the output is compared from its start on.
  EXPECT_EQ(r.out.substr(r.out.find("苦手と思われる")),
            "苦手と思われる問題を\n\n    " + NativePath(training) +
                "\n\nに抽出しました。(4個)\n");
}

// The folder is shared across cases. The first four keep the fixture's valid statistics, so their
// complaints come from the arguments alone. The last two overwrite the Japanese file with text
// that Load refuses.
TEST_F(AnalyseCommand, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    const char* statis;  // written to the Japanese file first, when given
    const char* complaint;
  } cases[] = {
      {{"analyse", "de"}, nullptr, "jp or en"},
      {{"analyse"}, nullptr, "usage"},
      {{"analyse", "jp", "en"}, nullptr, "usage"},
      {{"analyse", "jp", "--sort"}, nullptr, "bad option"},
      {{"analyse", "jp"}, "<STATIS>\r\n\tUP_COUNT=2\r\n", "no statistics file"},
      {{"analyse", "jp"}, "\t<STATIS>\r\n\tUP_COUNT=-1\r\n", "no statistics file"},
  };
  for (const Case& c : cases) {
    if (c.statis) folder.Put(StatisJapanesePath(), c.statis);
    test::ToolResult r = Run(c.args);
    EXPECT_EQ(r.rc, kExitUnusable) << c.complaint;
    // Every refusal goes to err only, with nothing printed on out.
    EXPECT_EQ(r.out, "") << c.complaint;
    EXPECT_NE(r.err.find(c.complaint), std::string::npos) << r.err;
  }
}

TEST_F(AnalyseCommand, ExtractWithoutSourceFailsAndWritesNothing) {
  test::TempProgramFolder other;
  // This folder has statistics but no source, so ExtractTraining cannot finish.
  other.Put(StatisEnglishPath(), "\t<STATIS>\r\n\tUP_COUNT=5\r\nth\t5\t4\r\n");
  test::ToolResult r = test::RunTool({"analyse", "en", "--extract"}, other.native());
  EXPECT_EQ(r.rc, kExitUnusable);
  // The lists are printed before extraction is tried, so they appear even though the run then
  // fails.
  EXPECT_EQ(r.out, "2: th 20\n");  // the lists come first
  EXPECT_NE(r.err.find("nothing extracted"), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(LanguageFiles(TLanguage::English).training));
}

}  // namespace
}  // namespace uchiko::tool
