#include "input/key_method_roma.h"

#include <gtest/gtest.h>

#include <random>

#include "helpers/test_util.h"
#include "input/input_test_util.h"
#include "input/roma.h"
#include "input/typing_run.h"

namespace uchiko {
namespace {

using test::Lines;
using test::PressOf;
using test::SJ;
using test::U8;

using Entry = std::tuple<std::string, std::string, bool>;  // kana, spelling, followed (UTF-8)

std::vector<Entry> EntriesOf(const CKeyMethodRoma& m, const char* kanaUtf8) {
  std::vector<Entry> out;
  auto [from, to] = m.Entries().equal_range(SJ(kanaUtf8));
  for (auto it = from; it != to; ++it)
    out.emplace_back(U8(it->second.kana), it->second.romaji, it->second.followed);
  return out;
}

TEST(RomajiTable, FieldsAreSeparatedByAnyBlankRun) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;  // UTF-8
  } cases[] = {
      {"ka\tか", {"ka", "か"}},
      {"ka  か", {"ka", "か"}},
      {" \t ka \t か  extra ", {"ka", "か", "extra"}},
      {"ka\x01\x1fか", {"ka", "か"}},
      {"\"\"\"\"\t”", {"\"", "”"}},         // a quote written as a quoted field
      {"\" \"\t　", {" ", "　"}},            // a blank written as a quoted field
      {"\"\"\tx", {"", "x"}},                 // a quoted empty field
      {"\"ab\"cd", {"ab", "cd"}},             // text right after the closing quote
      {"\"abc", {"ab"}},                      // unclosed: the line's last byte is lost
      {"\"", {""}},
      {"ソ\tx", {"ソ", "x"}},                 // the second byte of ソ is a backslash
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) {
    strs fields = SplitTableFields(SJ(c.line));
    std::vector<std::string> got;
    for (const str& f : fields) got.push_back(U8(f));
    EXPECT_EQ(got, c.fields) << c.line;
  }
}

TEST(RomajiTable, LoadNormalisesKanaAndMarksFollowedSpellings) {
  CKeyMethodRoma m;
  ASSERT_TRUE(m.Load(Lines("\t<header or comment>\n"
                           "\tkya\tきゃ\n"
                           "ka\tか\n"
                           "ka  か\n"
                           "ki\tキ\n"
                           "va\tヴァ\n"
                           "n’\tん\n"
                           "si\tし\n"
                           "shi\tし\n"
                           "ti\tち\n"
                           "ti\tて\n"
                           "KA\tか\n"
                           "lonely\n"
                           "\n")));
  EXPECT_EQ(EntriesOf(m, "か"), (std::vector<Entry>{{"か", "ka", false}, {"か", "ka", false},
                                                    {"か", "KA", false}}));
  EXPECT_EQ(EntriesOf(m, "き"), (std::vector<Entry>{{"き", "ki", false}}));
  EXPECT_EQ(EntriesOf(m, "う゛ぁ"), (std::vector<Entry>{{"う゛ぁ", "va", false}}));
  EXPECT_EQ(EntriesOf(m, "ん"), (std::vector<Entry>{{"ん", "n", true}}));
  EXPECT_EQ(EntriesOf(m, "し"), (std::vector<Entry>{{"し", "si", false}, {"し", "shi", false}}));
  EXPECT_TRUE(EntriesOf(m, "きゃ").empty());
  EXPECT_EQ(EntriesOf(m, "て"), (std::vector<Entry>{{"て", "ti", false}}));
  EXPECT_EQ(m.Entries().size(), 10u);

  // The spelling map keeps the spelling as written, first line winning.
  const auto& sp = m.SpellingKana();
  EXPECT_EQ(sp.count(SJ("n’")), 1u);
  EXPECT_EQ(sp.count("n"), 0u);
  EXPECT_EQ(U8(sp.at("ti")), "ち");
  EXPECT_EQ(U8(sp.at("KA")), "か");
}

TEST(RomajiTable, LoadWithoutEntriesFailsAndKeepsTheOldTables) {
  CKeyMethodRoma m;
  EXPECT_FALSE(m.Load(Lines("\tka\tか\nlonely\n\n")));
  EXPECT_FALSE(m.Load(strs{}));
  ASSERT_TRUE(m.Load(Lines("ka\tか\n")));
  EXPECT_FALSE(m.Load(Lines("only-one-field\n")));
  EXPECT_EQ(m.Entries().size(), 1u);
  EXPECT_EQ(m.Entries().begin()->second.romaji, "ka");
}

// The table of the matcher's examples.
class RomajiMatcher : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m.Load(Lines("nn\tん\nn’\tん\nna\tな\nka\tか\nltu\tっ\nxtu\tっ\n"
                             "si\tし\nshi\tし\nsya\tしゃ\n")));
  }

  // Types the letters ("\b" is Backspace) and returns the judgement after the last.
  int Type(std::string_view letters, const char* expectedUtf8, bool correction = false) {
    int j = 0;
    for (char c : letters) {
      m.KeyInput(PressOf(c));
      j = m.Judge(SJ(expectedUtf8), correction);
    }
    return j;
  }

  CKeyMethodRoma m;
};

TEST_F(RomajiMatcher, CandidatesCombineFollowedAndDoubledSpellings) {
  struct Case {
    const char* text;
    std::vector<std::pair<unsigned, std::string>> candidates;
  } cases[] = {
      {"んか", {{1, "nn"}, {2, "nka"}}},
      {"んな", {{1, "nn"}}},  // nna would begin like nn
      {"ん", {{1, "nn"}}},    // nothing follows
      {"っか", {{1, "ltu"}, {1, "xtu"}, {2, "kka"}}},
      {"っな", {{1, "ltu"}, {1, "xtu"}}},  // nn is a spelling of its own
      {"っa", {{1, "ltu"}, {1, "xtu"}}},   // only consonant letters double
      {"しゃ", {{1, "si"}, {1, "shi"}, {2, "sya"}}},
      {"a", {{1, "a"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<unsigned, std::string>> got;
    for (const auto& cand : m.MakeCandidates(SJ(c.text))) got.emplace_back(cand.count, cand.spelling);
    EXPECT_EQ(got, c.candidates) << c.text;
  }
}

TEST_F(RomajiMatcher, JudgesTypedLettersOutsideCorrectionMode) {
  struct Case {
    const char* expected;
    const char* letters;
    int judge;
  } cases[] = {
      {"んか", "n", 0},   {"んか", "nk", 0},   {"んか", "nka", 2}, {"んか", "nn", 1},
      {"んな", "n", 0},   {"んな", "nn", 1},   // na is typed on its own after the nn
      {"ん", "n", 0},     {"ん", "nn", 1},     {"ん", "nk", -1},
      {"っか", "ltu", 1}, {"っか", "xtu", 1},  {"っか", "k", 0},   {"っか", "kk", 0},
      {"っか", "kka", 2}, {"っか", "kx", -1},
      {"っな", "n", -1},  {"っな", "xtu", 1},
      {"しゃ", "s", 0},   {"しゃ", "si", 1},   {"しゃ", "sh", 0},  {"しゃ", "sya", 2},
      {"か", "ki", -1},   {"か", "KA", 1},     // typed letters are folded to lower case
      {"a", "A", 1},      {"a", "b", -1},      {"かa", "ka", 1},
  };
  for (const Case& c : cases) {
    m.Clear();
    EXPECT_EQ(Type(c.letters, c.expected), c.judge) << c.expected << " / " << c.letters;
  }
}

TEST_F(RomajiMatcher, WrongLettersStayUntilBackspacedOutsideCorrectionMode) {
  EXPECT_EQ(Type("ki", "か"), -1);
  EXPECT_TRUE(m.Committed().empty());
  EXPECT_EQ(m.Display(), "ki");
  EXPECT_EQ(Type("\b", "か"), 0);
  EXPECT_EQ(m.Display(), "k");
  EXPECT_EQ(Type("a", "か"), 1);
}

TEST_F(RomajiMatcher, CorrectionModeCommitsCompleteSpellings) {
  // Letters that spell nothing stay typed; one Backspace each.
  EXPECT_EQ(Type("x", "か", true), -1);
  EXPECT_EQ(m.Typed(), "x");
  EXPECT_EQ(Type("\b", "か", true), 0);

  // A wrong complete spelling becomes its kana and goes with one Backspace.
  EXPECT_EQ(Type("n", "か", true), -1);
  EXPECT_EQ(m.Typed(), "n");
  EXPECT_EQ(Type("a", "か", true), -1);
  EXPECT_EQ(U8(m.Display()), "な");
  EXPECT_TRUE(m.Typed().empty());
  EXPECT_EQ(Type("\b", "か", true), 0);
  EXPECT_TRUE(m.Display().empty());

  // A right completion on top of a wrong commit is still wrong; Backspaces take the commits
  // back from the last one.
  m.Clear();
  EXPECT_EQ(Type("na", "かか", true), -1);
  EXPECT_EQ(Type("ka", "かか", true), -1);
  EXPECT_EQ(U8(m.Committed()), "なか");
  EXPECT_EQ(m.CommitSizes(), (std::vector<unsigned>{1, 1}));
  EXPECT_EQ(Type("\b", "かか", true), -1);
  EXPECT_EQ(Type("\b", "かか", true), 0);
  EXPECT_EQ(Type("ka", "かか", true), 1);
  EXPECT_EQ(U8(m.Committed()), "か");

  // A combined spelling commits all it completes, and one Backspace removes all of it.
  m.Clear();
  EXPECT_EQ(Type("nka", "んかな", true), 2);
  EXPECT_EQ(m.CommitSizes(), (std::vector<unsigned>{2}));
  EXPECT_EQ(Type("\b", "んかな", true), 0);
  EXPECT_TRUE(m.Committed().empty());
}

// A commit made of letters typed after a wrong commit comes back off whole, leaving the
// wrong kana, which the next Backspace takes.
TEST_F(RomajiMatcher, BackspaceTakesBackTheCommitOnTopOfAWrongOne) {
  EXPECT_EQ(Type("na", "んか", true), -1);
  EXPECT_EQ(U8(m.Committed()), "な");
  EXPECT_EQ(Type("nka", "んか", true), -1);
  EXPECT_EQ(U8(m.Committed()), "なんか");
  EXPECT_EQ(m.CommitSizes(), (std::vector<unsigned>{1, 2}));
  EXPECT_EQ(Type("\b", "んか", true), -1);
  EXPECT_EQ(U8(m.Committed()), "な");
  EXPECT_EQ(U8(m.Display()), "な");
  EXPECT_EQ(m.CommitSizes(), (std::vector<unsigned>{1}));
  EXPECT_EQ(Type("\b", "んか", true), 0);
  EXPECT_TRUE(m.Display().empty());
  EXPECT_EQ(Type("nka", "んか", true), 2);
}

TEST_F(RomajiMatcher, ResetAndClearForgetEverything) {
  Type("na", "か", true);
  Type("k", "か", true);
  ASSERT_FALSE(m.Display().empty());
  m.Reset();
  EXPECT_TRUE(m.Display().empty());
  EXPECT_TRUE(m.CommitSizes().empty());
  EXPECT_EQ(m.Judge(SJ("か"), true), 0);
}

// っ by a doubled key, as a run judges it: consonant letters double, anything else typed
// twice is a miss at the っ.
TEST(RomajiMatcherDoubled, OnlyConsonantLettersTypeSmallTsu) {
  CRoma roma;
  ASSERT_TRUE(roma.LoadLines(
      Lines("a\tあ\ni\tい\nu\tう\ne\tえ\no\tお\n.\t。\n,\t、\n-\tー\n"
            "nn\tん\nn’\tん\nna\tな\nxtu\tっ\n"
            "ka\tか\nta\tた\nsa\tさ\nchi\tち\npa\tぱ\nya\tや\nwa\tわ\nha\tは\n"
            "fa\tふぁ\nja\tじゃ\nga\tが\nza\tざ\nda\tだ\nba\tば\nma\tま\nra\tら\n"
            "va\tヴぁ\nqa\tくぁ\nla\tぁ\nxa\tぁ\n"),
      "t.rom"));
  struct Case {
    const char* expected;
    const char* keys;
    const char* done;  // what the run completed
    unsigned misses;
  } cases[] = {
      {"あっあ", "aaa", "あ", 1},   {"っい", "ii", "", 1},     {"っう", "uu", "", 1},
      {"っえ", "ee", "", 1},       {"っお", "oo", "", 1},     {"あっ。", "a..", "あ", 1},
      {"っ、", ",,", "", 1},       {"っー", "--", "", 1},     {"っ1", "11", "", 1},
      {"っa", "aa", "", 1},
      {"っな", "nn", "", 1},       // nn is ん
      {"っか", "kka", "っか", 0},  {"っか", "KKA", "っか", 0}, // letters are folded
      {"った", "tta", "った", 0},  {"っさ", "ssa", "っさ", 0},  {"っち", "cchi", "っち", 0},
      {"っぱ", "ppa", "っぱ", 0},  {"っや", "yya", "っや", 0},  {"っわ", "wwa", "っわ", 0},
      {"っは", "hha", "っは", 0},  {"っふぁ", "ffa", "っふぁ", 0},
      {"っじゃ", "jja", "っじゃ", 0}, {"っが", "gga", "っが", 0}, {"っざ", "zza", "っざ", 0},
      {"っだ", "dda", "っだ", 0},  {"っば", "bba", "っば", 0},  {"っま", "mma", "っま", 0},
      {"っら", "rra", "っら", 0},  {"っヴぁ", "vva", "っヴぁ", 0},
      {"っくぁ", "qqa", "っくぁ", 0}, {"っぁ", "lla", "っぁ", 0}, {"っぁ", "xxa", "っぁ", 0},
      {"っk", "kk", "っk", 0},
  };
  for (const Case& c : cases) {
    CTypingRun run(roma, SJ(c.expected), false);
    for (char k : std::string_view(c.keys)) {
      TKeyState press = PressOf(k);
      run.Key(press);
      run.Key(test::ReleaseOf(static_cast<uint8_t>(press.code)));
    }
    EXPECT_EQ(U8(run.Done()), c.done) << c.expected << " / " << c.keys;
    EXPECT_EQ(run.Misses(), c.misses) << c.expected << " / " << c.keys;
  }
}

TEST(RomajiMatcherVu, ProblemTextsWithVuAreTypedWithTheSpellingsOfUVoicedMark) {
  CKeyMethodRoma m;
  ASSERT_TRUE(m.Load(Lines("vu\tヴ\nva\tヴァ\nu\tう\n@\t゛\nxa\tぁ\ni\tい\n"
                           "ltu\tっ\nn’\tん\nnn\tん\n")));
  struct Case {
    const char* expected;  // as the typing state passes it: ヴ is not folded
    const char* letters;
    int judge;             // in characters of the expected text
  } cases[] = {
      {"ヴ", "vu", 1},        {"ヴ", "v", 0},       {"ヴァイ", "va", 2},
      {"ヴァイ", "vu", 1},
      {"ヴ", "u", 0},         // う alone is half a ヴ: it goes on with the ゛
      {"ヴ", "u@", 1},        {"ヴィ", "u@", 1},
      {"ヴ", "ui", -1},
      {"う゛", "vu", 2},      {"う゛", "u", 1},     // the written form counts two characters
      {"っヴ", "vvu", 2},     {"んヴ", "nvu", 2},   {"いヴ", "i", 1},
  };
  for (const Case& c : cases) {
    m.Clear();
    int j = 0;
    for (char ch : std::string_view(c.letters)) {
      m.KeyInput(PressOf(ch));
      j = m.Judge(SJ(c.expected), false);
    }
    EXPECT_EQ(j, c.judge) << c.expected << " / " << c.letters;
  }

  // Without a spelling for ゛, the う of a ヴ leads nowhere.
  CKeyMethodRoma plain;
  ASSERT_TRUE(plain.Load(Lines("vu\tヴ\nu\tう\n")));
  plain.KeyInput(PressOf('u'));
  EXPECT_EQ(plain.Judge(SJ("ヴ"), false), -1);

  // Correction mode commits the problem text's own characters.
  m.Clear();
  m.KeyInput(PressOf('v'));
  m.KeyInput(PressOf('u'));
  EXPECT_EQ(m.Judge(SJ("ヴイ"), true), 1);
  EXPECT_EQ(U8(m.Committed()), "ヴ");
}

// Lists whose size doubles with every ん still judge exactly.
TEST(RomajiMatcherLookAhead, LongCombinationsAreJudgedWithoutTheFullList) {
  CKeyMethodRoma m;
  ASSERT_TRUE(m.Load(Lines("n’\tん\nm’\tん\nka\tか\nxtu\tっ\n")));
  str text = SJ("ん");
  for (int i = 0; i < 14; ++i) text += SJ("ん");
  text += SJ("か");
  bool truncated = false;
  m.MakeCandidates(text, 1000, &truncated);
  EXPECT_TRUE(truncated);

  std::string letters = "nmmnnmnmmmnnmnm";
  ASSERT_EQ(letters.size(), 15u);
  int j = 0;
  for (char c : letters + "k") {
    m.KeyInput(PressOf(c));
    j = m.Judge(text, false);
    ASSERT_EQ(j, 0);
  }
  m.KeyInput(PressOf('a'));
  EXPECT_EQ(m.Judge(text, false), 16);

  // っ runs: every っ by doubling, the last letter completing all of them.
  CKeyMethodRoma t;
  ASSERT_TRUE(t.Load(Lines("ka\tか\nxtu\tっ\n")));
  str tsu;
  for (int i = 0; i < 15; ++i) tsu += SJ("っ");
  tsu += SJ("か");
  EXPECT_EQ(t.FindSpelling(tsu, std::string(16, 'k') + "a").count, 16);
  EXPECT_TRUE(t.FindSpelling(tsu, std::string(16, 'k')).pending);
  EXPECT_FALSE(t.FindSpelling(tsu, std::string(15, 'k') + "a").pending);
  EXPECT_EQ(t.FindSpelling(tsu, "xtu").count, 1);
}

// The judgement's search against a plain scan of the whole candidate list, on random small
// tables and texts over few letters, so that spellings collide often.
TEST(RomajiMatcherLookAhead, SearchAgreesWithTheCandidateList) {
  const char* kana[] = {"ん", "っ", "か", "な", "ヴ", "う", "゛", "あ", "a", "き"};
  const char letters[] = "nkau@'";
  std::mt19937 rng(20240607);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  int compared = 0;
  for (int round = 0; round < 400; ++round) {
    std::string table;
    size_t entries = 1 + pick(9);
    for (size_t e = 0; e < entries; ++e) {
      std::string spelling;
      for (size_t k = pick(4); k > 0; --k) spelling += letters[pick(sizeof letters - 1)];
      bool followed = pick(3) == 0;
      if (spelling.empty())
        spelling = followed ? "\"’\"" : "\"\"";  // quoted, or the field would vanish
      else if (followed)
        spelling += "’";
      std::string k1 = kana[pick(8)];
      if (pick(4) == 0) k1 += kana[pick(8)];
      table += spelling + "\t" + k1 + "\n";
    }
    CKeyMethodRoma m;
    if (!m.Load(Lines(table))) continue;
    for (int t = 0; t < 10; ++t) {
      std::string text;
      for (size_t k = 1 + pick(6); k > 0; --k) text += kana[pick(10)];
      bool truncated = false;
      auto cands = m.MakeCandidates(SJ(text), 20000, &truncated);
      if (truncated) continue;
      for (int q = 0; q < 10; ++q) {
        std::string typed;
        if (!cands.empty() && pick(2) == 0) {
          // A beginning of a real candidate, so that matches and pending input occur.
          const std::string& s = cands[pick(cands.size())].spelling;
          typed = s.substr(0, s.empty() ? 0 : 1 + pick(s.size()));
        } else {
          for (size_t k = 1 + pick(5); k > 0; --k) typed += letters[pick(sizeof letters - 1)];
        }
        if (typed.empty()) continue;
        const CKeyMethodRoma::TSpellingMatch want = CKeyMethodRoma::ScanCandidates(cands, typed);
        CKeyMethodRoma::TSpellingMatch got = m.FindSpelling(SJ(text), typed);
        ASSERT_EQ(got.count, want.count) << table << "text " << text << " typed " << typed;
        if (want.count < 0) {
          ASSERT_EQ(got.pending, want.pending) << table << "text " << text << " typed " << typed;
        }
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace uchiko
