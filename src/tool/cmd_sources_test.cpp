// uchiko-tool gen and check, run as the command line runs them.
#include <gtest/gtest.h>

#include <filesystem>

#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "platform/native_fs_path.h"
#include "support/encoding.h"
#include "sources/stage_test_support.h"
#include "tool/tool.h"
#include "tool/tool_test_util.h"

namespace uchiko::tool {
namespace {

using test::SJ;
using test::SjFile;

using Result = test::ToolResult;

// Each test gets its own temporary program folder, and the tool runs with that folder as its home.
class ToolSources : public ::testing::Test {
protected:
  test::TempProgramFolder folder;
  Result Run(std::vector<std::string> args) { return test::RunTool(args, folder.native()); }
};

TEST_F(ToolSources, CheckDescribesAWordList) {
  // Two words, plus an include whose filter lets only one of its two lines through, give the three
  // words expected below.
  folder.Put(SJ("問題\\e.mon"),
             SjFile({"\t*英単語", "\t-一行目", "\t-二行目", "apple", "pear", "\t@inc.txt\t^b"}));
  folder.Put(SJ("問題\\inc.txt"), SjFile({"banana", "cherry"}));
  const Result r = Run({"check", "問題/e.mon"});
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "class: CWordStage\n"
            "title: 英単語\n"
            "description: 一行目\\n二行目\\n\n"
            "words: 3\n"
            "empty: no\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ToolSources, CheckNamesEveryTextClass) {
  struct Case {
    const char* name;
    std::string content;
    const char* expected;
  };
  // One file per text class, detected from the type line or the licence header; the blank file
  // still opens but reports empty: yes.
  const Case cases[] = {
      {"w.mon", SjFile({"\t<type weak>", "ab\t80000003"}),
       "class: CWeakStage\ntitle: \ndescription: \nwords: 1\nempty: no\n"},
      {"c.mon", SjFile({"\t<TYPE CONST>", "\t*定数", "line"}),
       "class: CConstStage\ntitle: 定数\ndescription: \nwords: 0\nempty: no\n"},
      {"g.txt", SjFile({"\t\t    GNU GENERAL PUBLIC LICENSE", "\t*not a title"}),
       "class: CGplStage\ntitle: \ndescription: \nwords: 0\nempty: no\n"},
      {"blank.mon", "\r\n\r\n",
       "class: CWordStage\ntitle: \ndescription: \nwords: 0\nempty: yes\n"},
  };
  for (const Case& c : cases) {
    folder.Put(c.name, c.content);
    const Result r = Run({"check", c.name});
    EXPECT_EQ(r.rc, kExitOk) << c.name << r.err;
    EXPECT_EQ(r.out, c.expected) << c.name;
  }
}

TEST_F(ToolSources, CheckListsTheMessagesAndSkippedIncludes) {
  folder.Put("inc.txt", SjFile({"x"}));
  folder.Put("bad.mon", SjFile({"word", "\t@inc.txt\tあ[", "\t@gone.txt", "after"}));
  Result r = Run({"check", "bad.mon"});
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  // The unreadable include pattern is reported as escaped bytes, its hex dump and the reason, and
  // check still succeeds.
  EXPECT_EQ(r.out,
            "class: CWordStage\ntitle: \ndescription: \nwords: 1\nempty: no\n"
            "message: \\x82\\xA0[\\n82 A0 5B \\nunbalanced []\n");

  folder.Put("gone.mon", SjFile({"word", "\t@gone.txt"}));
  r = Run({"check", "gone.mon"});
  EXPECT_EQ(r.rc, kExitOk);
  // A missing include is only a note, not a failure.
  EXPECT_NE(r.out.find("note: include not found: gone.txt\n"), std::string::npos) << r.out;
}

TEST_F(ToolSources, FilesThatCannotBeOpened) {
  folder.Put("empty.mon", "");
  folder.Put("cut.mon", SjFile({"\t@inc.txt\t(", "word"}));
  folder.Put("inc.txt", SjFile({"x"}));
  struct Case {
    const char* file;
    const char* why;
  };
  // Each unopenable file must fail the same way under both commands, with the expected reason on
  // stderr.
  for (const Case& c : {Case{"missing.mon", "no such file"}, Case{"empty.mon", "has no lines"},
                        Case{"cut.mon", "has no lines"}}) {
    for (const char* command : {"check", "gen"}) {
      const Result r = Run({command, c.file});
      EXPECT_EQ(r.rc, kExitUnusable) << command << " " << c.file;
      EXPECT_NE(r.err.find(c.why), std::string::npos) << command << " " << c.file << ": " << r.err;
    }
  }
}

TEST_F(ToolSources, GenWritesTheGenerationTestFormat) {
  folder.Put("e.mon", SjFile({"あい", "うえお", "か"}));
  const Result r = Run({"gen", "e.mon", "--len", "7", "--count", "3", "--seed", "1F"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  strs lines;
  SplitLines(lines, Utf8ToSjis(r.out));
  size_t block = 0, chars = 0;
  bool header = true;
  for (const str& line : lines) {
    // The output is parsed as blocks: a ".N" header, text lines, then a blank line; every block
    // must reach the requested seven characters.
    if (header) {
      EXPECT_EQ(line, Format(".%zu", block));
      header = false;
      chars = 0;
    } else if (line.empty()) {
      EXPECT_GE(chars, 7u);
      ++block;
      header = true;
    } else {
      chars += CharCount(line);
    }
  }
  EXPECT_EQ(block, 3u);
  // The output must end right after a block's blank line.
  EXPECT_TRUE(header);
}

TEST_F(ToolSources, GenWithASeedRepeats) {
  std::string list;
  for (int i = 0; i < 200; ++i) list += Format("w%03d\r\n", i);
  folder.Put("e.mon", list);
  // Hex seeds are case-insensitive, so the first two runs must match, while a seed one higher must
  // differ.
  const Result a = Run({"gen", "e.mon", "--seed", "C0FFEE"});
  const Result b = Run({"gen", "e.mon", "--seed", "c0ffee"});
  const Result c = Run({"gen", "e.mon", "--seed", "C0FFEF"});
  ASSERT_EQ(a.rc, kExitOk);
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
  // With the default count of 100 the blocks are numbered .0 through .99.
  EXPECT_NE(a.out.find("\n.99\n"), std::string::npos);
  EXPECT_EQ(a.out.find("\n.100\n"), std::string::npos);
}

TEST_F(ToolSources, GenOutputsShiftJisOnRequest) {
  folder.Put("c.mon", SjFile({"\t<TYPE CONST>", "あいう"}));
  const Result utf8 = Run({"gen", "c.mon", "--count", "1", "--len", "3"});
  const Result sjis = Run({"gen", "c.mon", "--count", "1", "--len", "3", "--sjis"});
  // UTF-8 is the default output encoding; --sjis writes the same text as Shift-JIS bytes.
  EXPECT_EQ(utf8.out, ".0\nあいう\n\n");
  EXPECT_EQ(sjis.out, ".0\n" + SJ("あいう") + "\n\n");
}

TEST_F(ToolSources, GenRejectsBadNumbersAndEmptySources) {
  folder.Put("e.mon", SjFile({"word"}));
  for (std::vector<std::string> args :
       {std::vector<std::string>{"gen", "e.mon", "--len", "x"}, {"gen", "e.mon", "--len", "-5"},
        {"gen", "e.mon", "--count", "1e3"}, {"gen", "e.mon", "--seed", "xyz"},
        {"gen", "e.mon", "--seed", "100000000"}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.rc, kExitUnusable) << args[2] << " " << args[3];
    EXPECT_TRUE(r.out.empty());
  }
  folder.Put("blank.mon", "\r\n");
  const Result r = Run({"gen", "blank.mon"});
  EXPECT_EQ(r.rc, kExitUnusable);
  EXPECT_NE(r.err.find("は空っぽです。"), std::string::npos) << r.err;
}

TEST_F(ToolSources, GenReportsGrammarErrorsAfterTheTexts) {
  folder.Put("g.mon", SjFile({"\t<TYPE GENERATE>", "<who>", "\t%who", "<ghost>"}));
  Result check = Run({"check", "g.mon"});
  // Skipped rather than failed when check does not report the grammar class.
  if (check.out.find("class: CGeneStage") == std::string::npos)
    GTEST_SKIP() << "the grammar generator is not part of this build yet";
  const Result r = Run({"gen", "g.mon", "--seed", "1"});
  EXPECT_EQ(r.rc, kExitGenerate);
  // The failing grammar still writes its block on stdout, and the error is repeated on stderr with
  // kExitGenerate.
  EXPECT_EQ(r.out, ".0\n<ghost> is empty!    \n\n");
  EXPECT_EQ(r.err, "error: <ghost> is empty!\n");
}

// Every problem file the build lays out opens and generates.
TEST(ToolShippedFiles, GenAndCheckWorkOnEveryProblemFile) {
  const std::filesystem::path home = FsPath(UCHIKO_PROGRAM_DIR);
  const std::filesystem::path problems = FsPath(std::string(UCHIKO_PROGRAM_DIR) + "/問題");
  if (!std::filesystem::is_directory(problems)) GTEST_SKIP() << "no problem folder laid out";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(problems)) {
    const std::string ext = FromFsPath(entry.path().extension());
    if (!entry.is_regular_file() || (ext != ".mon" && ext != ".mox" && ext != ".txt")) continue;
    // The folder's selection list is not a problem file and is left out.
    if (entry.path().filename() == "_SelectFile.txt") continue;
    ++files;
    const std::string rel = FromFsPath(std::filesystem::relative(entry.path(), home));
    const Result check = test::RunTool({"check", rel}, FromFsPath(home));
    EXPECT_EQ(check.rc, kExitOk) << rel << "\n" << check.err;
    EXPECT_NE(check.out.find("empty: no"), std::string::npos) << rel << "\n" << check.out;
    EXPECT_EQ(check.out.find("message: "), std::string::npos) << rel << "\n" << check.out;
    EXPECT_EQ(check.out.find("grammar: "), std::string::npos) << rel << "\n" << check.out;
    // Every character of a text file is typed by the shipped methods; the thumb-shift layout
    // has no capitals, so it is held to the Japanese files only.
    std::vector<std::string> methods{"ローマ字/msime.rom", "ローマ字/kana_jis.def"};
    // Only the first byte of the file name is compared, so the thumb-shift method is tried only on
    // names starting with 'j'.
    if (FromFsPath(entry.path().filename())[0] == 'j') methods.push_back("ローマ字/nicola.def");
    const std::string typable = ext == ".mox"
                                    ? "untypable: not known (a plug-in makes its text as it runs)\n"
                                    : "untypable: none\n";
    for (const std::string& method : methods) {
      const Result typed = test::RunTool({"check", rel, "--method", method}, FromFsPath(home));
      EXPECT_NE(typed.out.find(typable), std::string::npos) << rel << " " << method << "\n"
                                                            << typed.out;
    }
    const Result gen = test::RunTool({"gen", rel, "--count", "3", "--seed", "5"}, FromFsPath(home));
    EXPECT_EQ(gen.rc, kExitOk) << rel << "\n" << gen.err;
    // The first and last ".2" header match only when it appears at most once; a repeated header
    // fails.
    EXPECT_EQ(gen.out.rfind(".2\n"), gen.out.find(".2\n")) << rel;
  }
  // The skip comes after the loop, so expectations already checked are still reported.
  if (files == 0) GTEST_SKIP() << "no problem files laid out yet";
}

}  // namespace
}  // namespace uchiko::tool

namespace uchiko {
namespace {

TEST(ToolGen, APluginThatYieldsNothingSaysWhy) {
  test::TempProgramFolder folder;
  std::filesystem::create_directories(FsPath(NativePath(test::SJ("問題"))));
  std::filesystem::copy_file(FsPath(std::string(UCHIKO_TEST_PLUGIN_DIR) + "/silent.mox"),
                             FsPath(NativePath(test::SJ("問題\\silent.mox"))));
  test::ToolResult r = test::RunTool({"gen", "問題/silent.mox", "--count", "1"}, folder.native());
  EXPECT_EQ(r.rc, tool::kExitGenerate);
  EXPECT_NE(r.err.find("error: MoxMain"), std::string::npos) << r.err;
  // With a reason from the plug-in, gen prints that reason and leaves out its generic no-text
  // line.
  EXPECT_EQ(r.err.find("produced no text"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace uchiko
