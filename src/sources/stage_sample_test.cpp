/*
 * Tests the sample generator and the generation test by reading back the file they write and the
 * messages they show. Each test sets up a temporary program folder and a message recorder, puts a
 * problem file or plug-in there, opens a CStage on it, and runs StageTest or GenerateSamples.
 * Blocks turns a written file back into numbered blocks of pieces so counts and lengths can be
 * checked. The cases cover free names, CR LF line ends, stopping at the first failure, stale
 * grammar errors, plug-in reasons and a folder that cannot be written.
 */
#include "sources/stage_sample.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helpers/message_recorder.h"
#include "platform/file_system.h"
#include "platform/native_fs_path.h"
#include "sources/dll_stage.h"
#include "sources/stage_test_support.h"

namespace uchiko {
namespace {

using test::SJ;
using test::SjFile;
using test::U8;

// The blocks of a written file: the pieces of each text, in order.
std::vector<strs> Blocks(const str& file, int& numberErrors) {
  // A line where a header is due must read ".N", with N the number of blocks so far. Any other
  // line is counted as an error but still opens a block, so one bad header does not shift the
  // rest. Example: ".0", "a", "", ".2" gives two blocks and one error.
  strs lines;
  SplitLines(lines, ReplaceAll(file, "\r\n", "\n"));
  std::vector<strs> blocks;
  numberErrors = 0;
  bool inBlock = false;
  for (const str& line : lines) {
    if (!inBlock) {
      if (line != Format(".%zu", blocks.size())) ++numberErrors;
      blocks.emplace_back();
      inBlock = true;
    } else if (line.empty()) {
      inBlock = false;
    } else {
      blocks.back().Add(line);
    }
  }
  return blocks;
}

TEST(StageTest, AHundredTextsOfTheRuleLength) {
  test::TempProgramFolder folder;
  test::MessageRecorder messages;
  folder.Put("e.mon", SjFile({"apple", "banana", "cherry", "date", "elderberry", "fig"}));
  CStage stage;
  ASSERT_TRUE(stage.Open("e.mon", 0));
  // The first-draw seeding is spent before the seed is set, so the hundred texts come from seed 1
  // on every run.
  test::SeedSources(1);
  const str path = StageTest(stage, 50);
  EXPECT_EQ(path, "~stagetmp0000.txt");
  const str file = folder.Get(path);
  EXPECT_EQ(file.substr(0, 4), ".0\r\n");
  EXPECT_EQ(ReplaceAll(file, "\r\n", "").find('\n'), str::npos) << "line ends are CR LF";
  int numberErrors = 0;
  const std::vector<strs> blocks = Blocks(file, numberErrors);
  EXPECT_EQ(numberErrors, 0);
  ASSERT_EQ(blocks.size(), 100u);
  for (const strs& b : blocks) {
    // Generation stops as soon as the total reaches the length, so each text reaches 50 characters
    // and is below 50 without its last piece.
    EXPECT_GE(test::TotalChars(b), 50u);
    EXPECT_LT(test::TotalChars(b) - CharCount(b.back()), 50u) << "one word too many";
  }
  EXPECT_TRUE(messages.shown.empty());

  // The next run takes the next free name and leaves the first file alone.
  EXPECT_EQ(StageTest(stage, 50), "~stagetmp0001.txt");
  EXPECT_EQ(folder.Get("~stagetmp0000.txt"), file);
}

TEST(StageTest, AFailingSourceStopsAfterItsText) {
  test::TempProgramFolder folder;
  test::MessageRecorder messages;
  CStage stage;  // nothing open: the empty word list cannot produce text
  GrammarErrors().Add("stale");  // from an earlier grammar: not this source's error
  const str path = StageTest(stage, 50);
  ASSERT_FALSE(path.empty());
  // Only the header and the closing empty line: the source yields no pieces, gives no reason
  // because it is no plug-in, and the stale error was cleared before generating, so the message is
  // the bare "エラー!!\n".
  EXPECT_EQ(folder.Get(path), ".0\r\n\r\n");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, SJ("エラー!!\n"));
  EXPECT_EQ(messages.shown[0].caption, SJ("メッセージ"));
}

TEST(StageTest, GrammarErrorsAreShownAfterTheTextsWritten) {
  test::TempProgramFolder folder;
  test::MessageRecorder messages;
  folder.Put("g.mon", SjFile({"\t<TYPE GENERATE>"}));
  CStage stage;
  if (!stage.Open("g.mon", 0) || stage.SourceClass() != TStageClass::Gene)
    GTEST_SKIP() << "the grammar generator is not part of this build yet";
  const str path = StageTest(stage, 50);
  EXPECT_EQ(folder.Get(path), ".0\r\n<main> is empty!    \r\n\r\n");
  ASSERT_EQ(messages.shown.size(), 1u);
  // The file keeps the pieces the grammar yielded, while the message lists the grammar's error
  // after the header.
  EXPECT_EQ(messages.shown[0].text, SJ("エラー!!\n<main> is empty!\n"));
}

TEST(StageTest, AFailingPluginSaysWhy) {
  struct Case {
    const char* file;
    bool plugin;      // a test plug-in, else a text file under the plug-in extension
    int emptyPieces;  // what the plug-in yielded before it was given up
    const char* reason;
  };
  const Case cases[] = {
      {"silent.mox", true, CDllStage::kMaxEmptyCalls, "MoxMainが文字を返しません（50字のうち0字）"},
      {"no_entry.mox", true, 0, "moxファイルに入口関数MoxMainがありません"},
      {"text.mox", false, 0, "moxファイルをライブラリとして読み込めません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::TempProgramFolder folder;
    test::MessageRecorder messages;
    if (c.plugin) {
      std::filesystem::copy_file(FsPath(std::string(UCHIKO_TEST_PLUGIN_DIR) + "/" + c.file),
                                 FsPath(folder.native() + "/" + c.file));
    } else {
      folder.Put(c.file, SjFile({"\t<TYPE GENERATE>", "x"}));
    }
    CStage stage;
    ASSERT_TRUE(stage.Open(c.file, 0));
    const str path = StageTest(stage, 50);
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(U8(messages.shown[0].text), "エラー!!\n" + std::string(c.reason) + "\n");
    // The reason also ends the failed text in the file.
    std::string expected = ".0\r\n";
    // The silent plug-in's empty pieces are one empty line each. The reason is inserted before the
    // block's final empty line. With k empty pieces the file reads ".0", k empty lines, the
    // reason, and then one empty line.
    for (int i = 0; i < c.emptyPieces; ++i) expected += "\r\n";
    expected += c.reason + std::string("\r\n\r\n");
    EXPECT_EQ(U8(folder.Get(path)), expected);
  }
}

TEST(StageTest, AFolderThatCannotBeWrittenIsReported) {
  test::TempProgramFolder folder;
  test::MessageRecorder messages;
  folder.Put("e.mon", SjFile({"word"}));
  CStage stage;
  ASSERT_TRUE(stage.Open("e.mon", 0));
  const std::string home = ProgramFolder();
  // The program folder now names a folder that does not exist, so the empty first write fails
  // before anything is generated. The folder is restored before the checks so that a failed
  // expectation cannot leave it changed.
  SetProgramFolder(home + "/no such folder");
  const str path = StageTest(stage, 50);
  SetProgramFolder(home);
  EXPECT_EQ(path, "");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, SJ("生成用の一時ファイルを作れません"));
  EXPECT_EQ(messages.shown[0].caption, SJ("メッセージ"));
}

TEST(GenerateSamples, CountAndFormat) {
  test::TempProgramFolder folder;
  folder.Put("c.mon", SjFile({"\t<TYPE CONST>", "one", "two"}));
  CStage stage;
  ASSERT_TRUE(stage.Open("c.mon", 0));
  const TSampleTexts s = GenerateSamples(stage, 4, 3);
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(s.texts, 3);
  // No text fails, so texts counts all three blocks, and the text keeps "\n" line ends because
  // only StageTest turns them into CR LF.
  EXPECT_EQ(s.text, ".0\none\ntwo\n\n.1\none\ntwo\n\n.2\none\ntwo\n\n");
}

}  // namespace
}  // namespace uchiko
