// uchiko-tool spellings and type, run as the command line runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "helpers/test_util.h"
#include "tool/tool.h"
#include "tool/tool_test_util.h"

namespace uchiko::tool {
namespace {

using test::SJ;

using Result = test::ToolResult;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ToolInput : public ::testing::Test {
protected:
  void SetUp() override {
    folder.Put(SJ("ローマ字\\t.rom"), SJ("nn\tん\nn’\tん\nna\tな\nka\tか\nki\tき\nxtu\tっ\n"
                                         "vu\tヴ\nu\tう\n@\t゛\na\tあ\n"));
    folder.Put(SJ("ローマ字\\one.rom"), SJ("\tka\tか\nlonely\n"));
    folder.Put(SJ("ローマ字\\m.def"), SJ("\t<romtype mayu>\nA = か\n"));
    folder.Put(SJ("ローマ字\\keydef.txt"), SJ("A 0x41\nK 0x4B\nShift 0x10\nLShift 0xA0\n"
                                              "BS 8\nLock1 0x20001\n"));
  }
  Result Run(std::vector<std::string> args, const std::string& home = "") {
    return test::RunTool(args, home.empty() ? folder.native() : home);
  }
  test::TempProgramFolder folder;
};

TEST_F(ToolInput, SpellingsListsEveryAcceptedSequenceInByteOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> spellings;
  } cases[] = {
      {"んか", {"nka", "nnka"}},
      {"っか", {"kka", "xtuka"}},
      {"カキ", {"kaki"}},          // katakana is folded as the run folds it
      {"ヴ", {"u@", "vu"}},        // ヴ by the spellings of う゛
      {"aヴ", {"Au@", "Avu", "au@", "avu"}},  // a Shifted letter also types a half-width one
      {"き", {"ki"}},
      {"さ", {}},                  // no spelling at all
  };
  for (const Case& c : cases) {
    Result r = Run({"spellings", "ローマ字/t.rom", c.text});
    EXPECT_EQ(r.rc, kExitOk) << c.text << r.err;
    EXPECT_EQ(LinesOf(r.out), c.spellings) << c.text;
  }
  Result first = Run({"spellings", "ローマ字/t.rom", "んか", "--max", "1"});
  EXPECT_EQ(first.out, "nka\n");
}

TEST_F(ToolInput, SpellingsRefusesWhatIsNoRomajiTable) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"spellings", "ローマ字/m.def", "か"},
           {"spellings", "ローマ字/missing.rom", "か"},
           {"spellings", "ローマ字/one.rom", "か"},  // no line of two fields
           {"spellings", "ローマ字/t.rom", ""},
           {"spellings", "ローマ字/t.rom", "か", "--max", "x"},
           {"spellings", "ローマ字/t.rom", "か", "--max", "-1"},
       }) {
    Result r = Run(args);
    EXPECT_EQ(r.rc, kExitUnusable) << args[1] << " " << args[2];
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(r.err.empty());
  }
}

TEST_F(ToolInput, TypeShowsEveryKeyEventAndCountsMisses) {
  Result r = Run({"type", "ローマ字/t.rom", "カンナ", "kaNxnn"});
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "+k\t0\t\tk\n"
            "-k\t0\t\tk\n"
            "+a\t1\tカ\t\n"
            "-a\t0\tカ\t\n"
            "+Shift\t0\tカ\t\n"
            "+N\t0\tカ\tn\n"
            "-N\t0\tカ\tn\n"
            "-Shift\t0\tカ\tn\n"
            "+x\t-1\tカ\tnx\n"
            "-x\t-1\tカ\tnx\n"
            "+n\t1\tカン\t\n"   // the x went before the key was judged
            "-n\t0\tカン\t\n"
            "+n\t0\tカン\tn\n"
            "-n\t0\tカン\tn\n"
            "typed 2 of 3, misses 1\n");

  // With Backspace correction the wrong letter stays until the user's own Backspace.
  Result bs = Run({"type", "ローマ字/t.rom", "かき", "kxx\b\baki", "--bs"});
  EXPECT_EQ(bs.rc, kExitOk);
  std::vector<std::string> lines = LinesOf(bs.out);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[2], "+x\t-1\t\tkx");
  EXPECT_EQ(lines[4], "+x\t-1\t\tkxx");
  EXPECT_EQ(lines[6], "+BS\t-1\t\tkx");
  EXPECT_EQ(lines[8], "+BS\t0\t\tk");
  EXPECT_EQ(lines[10], "+a\t1\tか\t");
  EXPECT_EQ(lines[14], "+i\t1\tかき\t");  // the run ends with the last character
  EXPECT_EQ(lines[15], "typed 2 of 2, misses 1");

  // Esc ends the run.
  Result esc = Run({"type", "ローマ字/t.rom", "かき", "k\x1b" "a"});
  EXPECT_EQ(LinesOf(esc.out).back(), "typed 0 of 2, misses 0");
  EXPECT_EQ(LinesOf(esc.out)[2], "+Esc\t0\t\tk");
  EXPECT_EQ(LinesOf(esc.out).size(), 4u);
}

TEST_F(ToolInput, TypeWithKeyNames) {
  Result r = Run({"type", "ローマ字/t.rom", "かa", "K +lshift A -LShift A", "--names"});
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "+K\t0\t\tk\n"
            "-K\t0\t\tk\n"
            "+lshift\t0\t\tk\n"
            "+A\t1\tか\t\n"   // Shift+A types a and the table folds it
            "-A\t0\tか\t\n"
            "-LShift\t0\tか\t\n"
            "+A\t1\tかa\t\n"
            "typed 2 of 2, misses 0\n");

  for (const char* keys : {"K Q", "Lock1", "+"}) {
    Result bad = Run({"type", "ローマ字/t.rom", "か", keys, "--names"});
    EXPECT_EQ(bad.rc, kExitUnusable) << keys;
    EXPECT_TRUE(bad.out.empty()) << keys;
  }
  Result noMethod = Run({"type", "ローマ字/missing.rom", "か", "ka"});
  EXPECT_EQ(noMethod.rc, kExitUnusable);
  Result noKey = Run({"type", "ローマ字/t.rom", "か", "k\x01"});
  EXPECT_EQ(noKey.rc, kExitUnusable);
}

// Every spelling the shipped table lists for a text types it through without a miss.
TEST_F(ToolInput, ShippedSpellingsTypeTheirTextWithoutMisses) {
  const std::string home = UCHIKO_PROGRAM_DIR;
  for (const char* text : {"しゅっちょう", "ヴァイオリン", "きんえん", "コンピューター", "かんい"}) {
    Result r = Run({"spellings", "ローマ字/msime.rom", text, "--max", "400"}, home);
    ASSERT_EQ(r.rc, kExitOk) << text << r.err;
    std::vector<std::string> spellings = LinesOf(r.out);
    ASSERT_FALSE(spellings.empty()) << text;
    EXPECT_TRUE(std::is_sorted(spellings.begin(), spellings.end())) << text;
    EXPECT_EQ(std::adjacent_find(spellings.begin(), spellings.end()), spellings.end()) << text;
    for (size_t i = 0; i < spellings.size(); i += 7) {
      Result t = Run({"type", "ローマ字/msime.rom", text, spellings[i]}, home);
      std::vector<std::string> lines = LinesOf(t.out);
      ASSERT_FALSE(lines.empty());
      std::string want = "typed " + std::to_string(CharCount(SJ(text))) + " of " +
                         std::to_string(CharCount(SJ(text))) + ", misses 0";
      EXPECT_EQ(lines.back(), want) << text << " " << spellings[i];
    }
  }
  // Spellings a typist expects are among them.
  Result kanji = Run({"spellings", "ローマ字/msime.rom", "かんい"}, home);
  for (const char* s : {"kanni", "kan'i", "kaxni", "canni"})
    EXPECT_NE(("\n" + kanji.out).find("\n" + std::string(s) + "\n"), std::string::npos) << s;
  EXPECT_EQ(("\n" + kanji.out).find("\nkani\n"), std::string::npos);  // that is かに
}

}  // namespace
}  // namespace uchiko::tool
