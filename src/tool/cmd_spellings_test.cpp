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

// Splits text at each newline with getline, so a trailing newline adds no empty last entry and
// empty text gives an empty vector: "nka\nnnka\n" gives {"nka", "nnka"}.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each test gets a new temporary program folder holding these four files under ローマ字. They are
// stored with a backslash path but named with a forward slash on the command line.
class ToolInput : public ::testing::Test {
protected:
  void SetUp() override {
    // One tab-separated entry per line, set up so the cases below have more than one spelling: two
    // entries for ん (nn and n’), ki and chi both for き, xtu for っ, and both vu and u followed by @
    // (゛) for ヴ.
    folder.Put(SJ("ローマ字\\t.rom"), SJ("nn\tん\nn’\tん\nna\tな\nka\tか\nki\tき\nchi\tき\n"
                                         "xtu\tっ\nvu\tヴ\nu\tう\n@\t゛\na\tあ\n"));
    // The spellings test expects "has no table entries" for this file, since no line of it has two
    // fields.
    folder.Put(SJ("ローマ字\\one.rom"), SJ("\tka\tか\nlonely\n"));
    // The <romtype mayu> line makes spellings take this file for a key-definition file and refuse
    // it.
    folder.Put(SJ("ローマ字\\m.def"), SJ("\t<romtype mayu>\nA = か\n"));
    // Key names with their codes, read by --names. Lock1's code is above 0xFF, which NamedSteps
    // rejects as "(not a key)".
    folder.Put(SJ("ローマ字\\keydef.txt"), SJ("A 0x41\nK 0x4B\nShift 0x10\nLShift 0xA0\n"
                                              "BS 8\nLock1 0x20001\n"));
  }
  // An empty home means the fixture's folder. The shipped-table test passes the program directory
  // instead.
  Result Run(std::vector<std::string> args, const std::string& home = "") {
    return test::RunTool(args, home.empty() ? folder.native() : home);
  }
  test::TempProgramFolder folder;
};

TEST_F(ToolInput, SpellingsListsEveryAcceptedSequenceShortestFirst) {
  struct Case {
    const char* text;
    std::vector<std::string> spellings;
  } cases[] = {
      {"んか", {"nka", "nnka"}},
      {"っか", {"kka", "xtuka"}},
      {"カキ", {"kaki", "kachi"}},  // katakana is folded as the run folds it
      {"ヴ", {"u@", "vu"}},        // ヴ by the spellings of う゛
      {"aヴ", {"Au@", "Avu", "au@", "avu"}},  // a Shifted letter also types a half-width one
      {"き", {"ki", "chi"}},       // the shorter first, though "chi" comes first in byte order
      {"きっき", {"kikki", "chikki", "kicchi", "chicchi", "kixtuki", "chixtuki", "kixtuchi",
                  "chixtuchi"}},
  };
  // Each text must exit ok, print one spelling per line shortest first with byte order inside one
  // length, and write nothing to stderr. For きっき: kikki (5), then chikki and kicchi (6, c before
  // k), then chicchi and kixtuki (7), then chixtuki and kixtuchi (8), then chixtuchi (9).
  for (const Case& c : cases) {
    Result r = Run({"spellings", "ローマ字/t.rom", c.text});
    EXPECT_EQ(r.rc, kExitOk) << c.text << r.err;
    EXPECT_EQ(LinesOf(r.out), c.spellings) << c.text;
    EXPECT_EQ(r.err, "") << c.text;
  }
}

TEST_F(ToolInput, SpellingsSaysWhenThereIsNoneAndWhenItStoppedAtMax) {
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{"さ"}, "", "uchiko-tool spellings: no spelling: no key sequence gets past character 1, さ\n"},
      {{"かきさか"}, "",
       "uchiko-tool spellings: no spelling: no key sequence gets past character 3, さ\n"},
      {{"んか", "--max", "1"}, "nka\n", "uchiko-tool spellings: stopped at --max 1 of 2 spellings\n"},
      {{"んか", "--max", "2"}, "nka\nnnka\n", ""},  // all there are: nothing to say
      {{"んか", "--max", "0"}, "", "uchiko-tool spellings: stopped at --max 0 of 2 spellings\n"},
      // The shortest come first however many there are.
      {{"きききききき", "--max", "1"}, "kikikikikiki\n",
       "uchiko-tool spellings: stopped at --max 1 of 64 spellings\n"},
  };
  // The table and text come first and the case's own options follow. Even "no spelling" and a stop
  // at --max still exit ok. Each き has two spellings, so きききききき has 2^6 = 64, and the 12-letter
  // one comes first.
  for (const Case& c : cases) {
    std::vector<std::string> args{"spellings", "ローマ字/t.rom"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    // c.args[0] is the text, which labels a failing case.
    EXPECT_EQ(r.rc, kExitOk) << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

// Letters and marks are the same keys' characters on both layouts, so a romaji table's
// spellings do not change with the keyboard.
TEST_F(ToolInput, SpellingsOnEitherKeyboard) {
  // For each text the jp output must be non-empty and match the us output, and the output without
  // --keyboard must match the us output too.
  for (const char* text : {"ヴ", "んか", "aヴ"}) {
    Result us = Run({"spellings", "ローマ字/t.rom", text, "--keyboard", "us"});
    Result jp = Run({"spellings", "ローマ字/t.rom", text, "--keyboard", "jp"});
    Result plain = Run({"spellings", "ローマ字/t.rom", text});
    EXPECT_EQ(jp.rc, kExitOk) << text << jp.err;
    EXPECT_FALSE(jp.out.empty()) << text;
    EXPECT_EQ(jp.out, us.out) << text;
    EXPECT_EQ(plain.out, us.out) << text;
  }
}

// In "か\xE3" "AB" the literal is split because a hex escape takes every hex digit after it, so
// "\xE3AB" would be one escape and not the byte 0xE3 followed by AB.
TEST_F(ToolInput, SpellingsRefusesWhatIsNoRomajiTable) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"ローマ字/m.def", "か"},
       "uchiko-tool spellings: ローマ字/m.def is a key-definition file; spellings are listed for "
       "romaji tables only\n"},
      {{"ローマ字/missing.rom", "か"}, "uchiko-tool spellings: cannot read ローマ字/missing.rom\n"},
      {{"ローマ字/one.rom", "か"},  // no line of two fields
       "uchiko-tool spellings: ローマ字/one.rom has no table entries\n"},
      {{"ローマ字/t.rom", ""}, "uchiko-tool spellings: the text is empty\n"},
      {{"ローマ字/t.rom", "か", "--max", "x"}, "uchiko-tool spellings: --max needs a number, not x\n"},
      {{"ローマ字/t.rom", "か", "--max", "-1"}, "uchiko-tool spellings: --max needs a number, not -1\n"},
      {{"ローマ字/t.rom", "か", "--keyboard", "de"},
       "uchiko-tool spellings: --keyboard takes jp or us, not de\n"},
      // Characters without a Shift_JIS form would silently become "?".
      {{"ローマ字/t.rom", "か\u00E9"},
       "uchiko-tool spellings: \u00E9 (U+00E9) in the text has no Shift_JIS form\n"},
      {{"ローマ字/t.rom", "\U0001F600か"},
       "uchiko-tool spellings: \U0001F600 (U+1F600) in the text has no Shift_JIS form\n"},
      {{"ローマ字/t.rom", "か\xFF"},
       "uchiko-tool spellings: the byte 0xFF (no UTF-8 character) in the text has no Shift_JIS "
       "form\n"},
      {{"ローマ字/t.rom", "か\xE3" "AB"},  // a lead byte without its continuation
       "uchiko-tool spellings: the byte 0xE3 (no UTF-8 character) in the text has no Shift_JIS "
       "form\n"},
  };
  // Every refusal exits unusable with nothing on stdout and exactly the expected message on
  // stderr.
  for (const Case& c : cases) {
    std::vector<std::string> args{"spellings"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    EXPECT_EQ(r.rc, kExitUnusable) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[1];
  }
}

// Each event line is sign and key label, the judge the run returned, the text done so far, and the
// pending input. Here k waits, a completes カ (1), Shift+N types n, x misses (-1), and the next n
// drops the x and completes ン by nn. The last n is left pending, so this gives 2 of 3 with 1 miss.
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
  // k x x BS BS a k i makes 8 keys, but the loop stops once the run is finished, before i is
  // released. That leaves 15 event lines plus the summary, 16 in all.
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
  // Esc aborts the run, and the loop breaks before Esc's release and before a, so there are three
  // events (+k, -k, +Esc) and the summary.
  EXPECT_EQ(LinesOf(esc.out).back(), "typed 0 of 2, misses 0");
  EXPECT_EQ(LinesOf(esc.out)[2], "+Esc\t0\t\tk");
  EXPECT_EQ(LinesOf(esc.out).size(), 4u);
}

// A bare name presses and releases, and + or - only holds or releases. The label keeps the
// spelling as given ("lshift"), while the file lists it as LShift.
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

  // Q is not in the key file, and Lock1's code is above 0xFF. "+" alone is looked up as the name
  // "+", because a prefix is stripped only from words longer than one character.
  for (const char* keys : {"K Q", "Lock1", "+"}) {
    Result bad = Run({"type", "ローマ字/t.rom", "か", keys, "--names"});
    EXPECT_EQ(bad.rc, kExitUnusable) << keys;
    EXPECT_TRUE(bad.out.empty()) << keys;
  }
  Result noMethod = Run({"type", "ローマ字/missing.rom", "か", "ka"});
  EXPECT_EQ(noMethod.rc, kExitUnusable);
  // The control character 0x01 has no key on the layout.
  Result noKey = Run({"type", "ローマ字/t.rom", "か", "k\x01"});
  EXPECT_EQ(noKey.rc, kExitUnusable);
}

TEST_F(ToolInput, TypeRefusesKeysAndTextsItCannotPlay) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"ローマ字/missing.rom", "か", "ka"},
       "uchiko-tool type: cannot load the input method ローマ字/missing.rom\n"},
      {{"ローマ字/t.rom", "か", "k\x01"},
       "uchiko-tool type: no key of the US layout types the character with code 1\n"},
      {{"ローマ字/t.rom", "か", "kあ"}, "uchiko-tool type: no key of the US layout types あ\n"},
      {{"ローマ字/t.rom", "か", "kあ", "--keyboard", "jp"},
       "uchiko-tool type: no key of the Japanese layout types あ\n"},
      {{"ローマ字/t.rom", "か", "ka", "--keyboard", "JP"},
       "uchiko-tool type: --keyboard takes jp or us, not JP\n"},
      {{"ローマ字/t.rom", "か\u00E9", "ka"},
       "uchiko-tool type: \u00E9 (U+00E9) in the text has no Shift_JIS form\n"},
      {{"ローマ字/t.rom", "か", "k\u00FC"},
       "uchiko-tool type: \u00FC (U+00FC) in the keys has no Shift_JIS form\n"},
      {{"ローマ字/t.rom", "か", "K \u00DF", "--names"},  // would have become the name "?"
       "uchiko-tool type: \u00DF (U+00DF) in the keys has no Shift_JIS form\n"},
      {{"ローマ字/t.rom", "か", "K Q", "--names"}, "uchiko-tool type: unknown key name Q\n"},
      {{"ローマ字/t.rom", "か", "Lock1", "--names"},
       "uchiko-tool type: unknown key name (not a key) Lock1\n"},
  };
  // c.args[2] is the key list, which labels a failing case.
  for (const Case& c : cases) {
    std::vector<std::string> args{"type"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    EXPECT_EQ(r.rc, kExitUnusable) << c.args[2];
    EXPECT_EQ(r.out, "") << c.args[2];
    EXPECT_EQ(r.err, c.err) << c.args[2];
  }
}

// The plain key "@" is Shift+2 on the US layout and a key of its own on the Japanese one.
TEST_F(ToolInput, TypePressesThePlainKeysOfTheChosenKeyboard) {
  struct Case {
    const char* keyboard;
    std::string out;
  } cases[] = {
      {"us",
       "+u\t0\t\tu\n-u\t0\t\tu\n+Shift\t0\t\tu\n+@\t1\tヴ\t\ntyped 1 of 1, misses 0\n"},
      {"jp", "+u\t0\t\tu\n-u\t0\t\tu\n+@\t1\tヴ\t\ntyped 1 of 1, misses 0\n"},
      {nullptr,  // a romaji table is typed on the US layout unless told
       "+u\t0\t\tu\n-u\t0\t\tu\n+Shift\t0\t\tu\n+@\t1\tヴ\t\ntyped 1 of 1, misses 0\n"},
  };
  // On us, @ is Shift+2, so Shift goes down first. On jp it is a key of its own. The run is
  // finished by the @ press, so no release lines follow. A .rom table is not a key-definition
  // method, so type defaults to the US layout.
  for (const Case& c : cases) {
    std::vector<std::string> args{"type", "ローマ字/t.rom", "ヴ", "u@"};
    if (c.keyboard) args.insert(args.end(), {"--keyboard", c.keyboard});
    Result r = Run(args);
    EXPECT_EQ(r.rc, kExitOk) << r.err;
    EXPECT_EQ(r.out, c.out) << (c.keyboard ? c.keyboard : "default");
  }
}

// Every spelling the shipped table lists for a text types it through without a miss.
TEST_F(ToolInput, ShippedSpellingsTypeTheirTextWithoutMisses) {
  // The real program directory, so msime.rom is the shipped table and not a fixture file.
  const std::string home = UCHIKO_PROGRAM_DIR;
  for (const char* text : {"しゅっちょう", "ヴァイオリン", "きんえん", "コンピューター", "かんい"}) {
    // --max 400 caps how many spellings are listed.
    Result r = Run({"spellings", "ローマ字/msime.rom", text, "--max", "400"}, home);
    ASSERT_EQ(r.rc, kExitOk) << text << r.err;
    std::vector<std::string> spellings = LinesOf(r.out);
    ASSERT_FALSE(spellings.empty()) << text;
    // The order must be length first, then byte order within a length.
    EXPECT_TRUE(std::is_sorted(spellings.begin(), spellings.end(),
                               [](const std::string& a, const std::string& b) {
                                 return a.size() != b.size() ? a.size() < b.size() : a < b;
                               }))
        << text;
    // Equal strings are adjacent under that order, so finding no adjacent pair means no spelling
    // is listed twice.
    EXPECT_EQ(std::adjacent_find(spellings.begin(), spellings.end()), spellings.end()) << text;
    // Only the spellings at indices 0, 7, 14, … are replayed through type.
    for (size_t i = 0; i < spellings.size(); i += 7) {
      Result t = Run({"type", "ローマ字/msime.rom", text, spellings[i]}, home);
      std::vector<std::string> lines = LinesOf(t.out);
      ASSERT_FALSE(lines.empty());
      // A clean replay ends "typed N of N, misses 0", with N the text's character count.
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
