// uchiko-tool check with --method (what the method cannot type) and a grammar's faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "platform/native_fs_path.h"
#include "sources/gene_stage.h"
#include "sources/stage_test_support.h"
#include "tool/tool.h"
#include "tool/tool_test_util.h"

namespace uchiko::tool {
namespace {

using test::SJ;
using test::SjFile;
using Result = test::ToolResult;

// The lines check prints after the description of the file, starting with `prefix`.
std::string LinesFrom(const std::string& out, const std::string& prefix) {
  std::string kept;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    end = end == std::string::npos ? out.size() : end + 1;
    if (out.compare(at, prefix.size(), prefix) == 0) kept += out.substr(at, end - at);
    at = end;
  }
  return kept;
}

class ToolCheck : public ::testing::Test {
protected:
  void SetUp() override {
    folder.Put(SJ("ローマ字\\t.rom"),
               SjFile({"\tかな少し", "ka\tか", "ki\tき", "a\tあ", "nn\tん", "-\tー", "[\t「", "]\t」"}));
  }
  Result Run(std::vector<std::string> args) { return test::RunTool(args, folder.native()); }
  test::TempProgramFolder folder;
};

TEST_F(ToolCheck, ListsTheCharactersTheMethodCannotTypeAtTheirFirstLine) {
  folder.Put("inc.txt", SjFile({"か漢", "字", "かき"}));
  struct Case {
    const char* name;
    std::string content;
    std::string untypable;
  } cases[] = {
      {"words.mon",
       SjFile({"\t*漢字の題", "\t-説明も打たない", "かき", "漢字", "かｶ", "漢か", "ａ★「ー」",
               "\t# 注釈の字"}),
       "untypable: line 4: 漢 (kanji, 8ABF)\n"
       "untypable: line 4: 字 (kanji, 8E9A)\n"
       "untypable: line 5: ｶ (half-width katakana, B6)\n"
       "untypable: line 7: ａ (full-width letter or digit, 8281)\n"
       "untypable: line 7: ★ (symbol, 819A)\n"},
      {"typed.mon", SjFile({"かき", "カキ", "ab c", "「かー」"}), "untypable: none\n"},
      {"const.mon", SjFile({"\t<TYPE CONST>", "かき", "", "き界"}),
       "untypable: line 4: 界 (kanji, 8A45)\n"},
      // Only the literal text of a grammar is typed: group names and escapes are not.
      {"g.mon", SjFile({"\t<TYPE GENERATE>", "<名前>か\\<か\\\\", "\t%名前", "きα"}),
       "untypable: line 4: α (Greek letter, 83BF)\n"},
      // A licence text keeps its first line as text to type.
      {"gpl.txt", SjFile({"\t\t    GNU GENERAL PUBLIC LICENSE", "  Version 2 \xE2\x80\x95 ｷ"}),
       "untypable: line 2: \xE2\x80\x95 (symbol, 815C)\nuntypable: line 2: ｷ (half-width katakana, B7)\n"},
      // What an include brings in stands on the include line, after its filter.
      {"inc.mon", SjFile({"かき", "\t@inc.txt\tか", "き"}), "untypable: line 2: 漢 (kanji, 8ABF)\n"},
  };
  for (const Case& c : cases) {
    folder.Put(c.name, c.content);
    const Result r = Run({"check", c.name, "--method", "ローマ字/t.rom"});
    EXPECT_EQ(r.rc, kExitOk) << c.name << "\n" << r.err;
    EXPECT_EQ(LinesFrom(r.out, "untypable: "), c.untypable) << c.name;
    EXPECT_EQ(r.out.find("class: "), 0u) << c.name;  // the description of the file comes first
    EXPECT_EQ(r.err, "") << c.name;
  }
  // Without a method nothing is said about typing.
  const Result plain = Run({"check", "words.mon"});
  EXPECT_EQ(LinesFrom(plain.out, "untypable: "), "");
}

TEST_F(ToolCheck, AKeyDefinitionMethodOnItsOwnLayout) {
  for (const char* name : {"kana_jis.def", "keydef.txt"}) {
    std::ifstream in(FsPath(std::string(UCHIKO_PROGRAM_DIR) + "/ローマ字/" + name), std::ios::binary);
    folder.Put(SJ("ローマ字\\") + name, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  folder.Put("j.mon", SjFile({"がっこう", "ヴァイオリン", "ぱ。", "学校", "ｶﾞ"}));
  const Result r = Run({"check", "j.mon", "--method", "ローマ字/kana_jis.def"});
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(LinesFrom(r.out, "untypable: "),
            "untypable: line 4: 学 (kanji, 8A77)\n"
            "untypable: line 4: 校 (kanji, 8D5A)\n"
            "untypable: line 5: ｶ (half-width katakana, B6)\n"
            "untypable: line 5: ﾞ (half-width katakana, DE)\n");
}

TEST_F(ToolCheck, APluginsTextIsNotKnownBeforeItRuns) {
  std::filesystem::create_directories(FsPath(NativePath(SJ("問題"))));
  std::filesystem::copy_file(FsPath(std::string(UCHIKO_TEST_PLUGIN_DIR) + "/no_entry.mox"),
                             FsPath(NativePath(SJ("問題\\p.mox"))));
  const Result r = Run({"check", "問題/p.mox", "--method", "ローマ字/t.rom"});
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(LinesFrom(r.out, "untypable: "),
            "untypable: not known (a plug-in makes its text as it runs)\n");
}

TEST_F(ToolCheck, AMethodThatCannotBeLoaded) {
  folder.Put("w.mon", SjFile({"かき"}));
  for (const char* method : {"ローマ字/none.rom", "w.mon"}) {  // a word list has no entries
    const Result r = Run({"check", "w.mon", "--method", method});
    EXPECT_EQ(r.rc, kExitUnusable) << method;
    EXPECT_EQ(r.out, "") << method;
    EXPECT_EQ(r.err,
              std::string("uchiko-tool check: cannot load the input method ") + method + "\n");
  }
}

// Every fault a grammar holds, with its line, whether or not generation would meet it.
TEST_F(ToolCheck, ListsTheFaultsOfAGrammar) {
  struct Case {
    const char* what;
    std::vector<std::string_view> lines;  // after the header
    std::string faults;
  } cases[] = {
      {"sound", {"<who>が<!w, who>と<@w>", "\t%who", "ねこ", "<null>いぬ"}, ""},
      {"ends through null or a binding", {"<a,!w><b>", "\t%a", "<null, a>か", "\t%b", "<@w>"}, ""},
      {"unknown rule", {"<who>は<ghost>", "\t%who", "ねこ"}, "grammar: line 2: %main: <ghost> is empty!\n"},
      {"group without choices", {"か<,>き", "か< >"},
       "grammar: line 2: %main: InvalidGroup <,>き\ngrammar: line 3: %main: InvalidGroup < >\n"},
      // The last item of an unclosed group is lost; with none before it the group is invalid.
      {"unclosed group", {"<who, what", "<who"},
       "grammar: line 2: %main: group without > <who, what\n"
       "grammar: line 2: %main: <who> is empty!\n"
       "grammar: line 3: %main: InvalidGroup <who\n"},
      {"binding never set", {"<@x>と<a,!y>", "\t%a", "あ"}, "grammar: line 2: %main: <@x> is empty!\n"},
      {"rule without alternatives", {"<empty>", "\t%empty", "\t%other", "<empty>"},
       "grammar: line 2: %main: <empty> is empty!\ngrammar: line 4: %other is never used\n"
       "grammar: line 5: %other: <empty> is empty!\n"},
      {"unused rule", {"あ", "\t%spare", "い", "\t%spare", "う"}, "grammar: line 3: %spare is never used\n"},
      {"loop", {"<a>", "あ", "\t%a", "<b>か", "\t%b", "<a>", "\t%c", "<c>", "<null>"},
       "grammar: line 4: %a never ends\ngrammar: line 6: %b never ends\n"
       "grammar: line 8: %c is never used\n"},
      // A blank after a section name makes another rule.
      {"trailing blank", {"<who>", "\t%who ", "ねこ"},
       "grammar: line 2: %main: <who> is empty!\ngrammar: line 3: %who  is never used\n"},
      {"header only", {}, "grammar: line 1: %main: <main> is empty!\n"},
  };
  for (const Case& c : cases) {
    str file = SJ("\t<TYPE GENERATE>") + "\r\n";
    strs lines{SJ("\t<TYPE GENERATE>")};
    for (std::string_view l : c.lines) {
      file += SJ(l) + "\r\n";
      lines.Add(SJ(l));
    }
    folder.Put("g.mon", file);
    const Result r = Run({"check", "g.mon"});
    EXPECT_EQ(r.rc, kExitOk) << c.what << "\n" << r.err;
    const std::string faults = LinesFrom(r.out, "grammar: ");
    EXPECT_EQ(faults, c.faults) << c.what;
    // The generator's own list of faults is part of it.
    CGeneStage grammar;
    grammar.Load(lines, 0);
    for (const str& problem : grammar.Problems())
      EXPECT_NE(faults.find(": " + test::U8(problem) + "\n"), std::string::npos)
          << c.what << ": " << test::U8(problem);
  }
}

}  // namespace
}  // namespace uchiko::tool
