#include "sources/gene_stage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "helpers/message_recorder.h"
#include "helpers/test_util.h"
#include "platform/file_system.h"
#include "sources/random.h"
#include "sources/stage_test_support.h"

namespace uchiko {
namespace {

using test::SJ;
using test::SjLines;
using test::U8;

constexpr std::string_view kHeader = "\t<TYPE GENERATE>";

// The example grammar: every sentence is (太郎|花子)は(りんご|いちごケーキ|ケーキ)を食べた。
strs ExampleLines() {
  return SjLines({kHeader, "<who>は<what>を食べた。", "\t%who", "太郎", "花子", "\t%what", "りんご",
                  "<fruit, null>ケーキ", "\t%fruit", "いちご"});
}

class GeneStageTest : public testing::Test {
protected:
  void SetUp() override { test::SeedSources(20240611); }

  void LoadUtf8(std::initializer_list<std::string_view> grammar) {
    strs lines;
    lines.Add(str(kHeader));
    for (std::string_view l : grammar) lines.Add(SJ(l));
    ASSERT_TRUE(stage.Load(lines, 0));
  }

  // UTF-8 texts of `count` sentences, each from its own Generate(1), all expected to succeed.
  std::vector<std::string> Sentences(int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
      strs out;
      EXPECT_TRUE(stage.Generate(out, 1)) << U8(test::Joined(out));
      if (out.size() != 1) {
        ADD_FAILURE() << "pieces: " << out.size();
        break;
      }
      texts.push_back(U8(out[0]));
    }
    return texts;
  }

  std::set<std::string> SentenceSet(int count) {
    std::vector<std::string> texts = Sentences(count);
    return {texts.begin(), texts.end()};
  }

  // The one error piece of a failed generation, as UTF-8 ("" when it did not fail).
  std::string ErrorPiece(unsigned length = 1) {
    strs out;
    if (stage.Generate(out, length)) {
      ADD_FAILURE() << "generation did not fail: " << U8(test::Joined(out));
      return "";
    }
    EXPECT_EQ(GrammarErrors().size(), 1u) << "one error per failed sentence";
    return U8(out.back());
  }

  CGeneStage stage;
};

TEST_F(GeneStageTest, ExampleGrammarMakesEverySentenceOfItsLanguage) {
  ASSERT_TRUE(stage.Load(ExampleLines(), 0));
  const std::set<std::string> all = {
      "太郎はりんごを食べた。", "太郎はいちごケーキを食べた。", "太郎はケーキを食べた。",
      "花子はりんごを食べた。", "花子はいちごケーキを食べた。", "花子はケーキを食べた。"};
  EXPECT_EQ(SentenceSet(300), all);
  EXPECT_FALSE(stage.IsEmpty());
  EXPECT_FALSE(stage.SupportsWeak());
  EXPECT_EQ(stage.Count(), 0);
}

TEST_F(GeneStageTest, GeneratesWholeSentencesUntilTheLengthIsReached) {
  ASSERT_TRUE(stage.Load(ExampleLines(), 0));
  // Sentences have 11 to 14 characters.
  struct Case {
    unsigned length;
    size_t pieces;
  };
  for (Case c : {Case{1, 1}, Case{11, 1}, Case{20, 2}, Case{22, 2}}) {
    strs out;
    out.Add("before");
    ASSERT_TRUE(stage.Generate(out, c.length));
    EXPECT_EQ(out.size(), c.pieces + 1) << "length " << c.length;
    EXPECT_EQ(out[0], "before");
    EXPECT_GE(test::TotalChars(out) - 6, c.length);
  }
  strs none;
  EXPECT_TRUE(stage.Generate(none, 0));
  EXPECT_TRUE(none.empty());
}

// One draw for the alternative of every expanded rule and one for every group, even with a
// single choice; none for "null" or a binding.
TEST_F(GeneStageTest, DrawsInTheOrderOfTheWalk) {
  ASSERT_TRUE(stage.Load(ExampleLines(), 0));
  for (uint32_t seed : {1u, 4357u, 99u}) {
    GlobalRandom().Seed(seed);
    CMtRand mirror;
    mirror.Seed(seed);
    for (int i = 0; i < 100; ++i) {
      RandomBelow(mirror, 1);  // main
      RandomBelow(mirror, 1);  // <who>
      std::string want = RandomBelow(mirror, 2) == 0 ? "太郎" : "花子";
      want += "は";
      RandomBelow(mirror, 1);  // <what>
      const uint32_t what = RandomBelow(mirror, 2);
      if (what == 0) {
        want += "りんご";
      } else {
        if (RandomBelow(mirror, 2) == 0) {  // <fruit, null>
          RandomBelow(mirror, 1);           // fruit
          want += "いちご";
        }
        want += "ケーキ";
      }
      want += "を食べた。";
      strs out;
      ASSERT_TRUE(stage.Generate(out, 1));
      ASSERT_EQ(U8(out[0]), want) << "seed " << seed << ", sentence " << i;
    }
    EXPECT_TRUE(GlobalRandom() == mirror) << "seed " << seed;
  }

  LoadUtf8({"<who,!x><@x,null>", "\t%who", "a", "b"});
  GlobalRandom().Seed(7);
  CMtRand mirror;
  mirror.Seed(7);
  for (int i = 0; i < 100; ++i) {
    RandomBelow(mirror, 1);                              // main
    RandomBelow(mirror, 1);                              // <who,!x>
    std::string want = RandomBelow(mirror, 2) ? "b" : "a";  // who
    if (RandomBelow(mirror, 2) == 0) want += want;       // <@x,null>
    strs out;
    ASSERT_TRUE(stage.Generate(out, 1));
    ASSERT_EQ(U8(out[0]), want) << "sentence " << i;
  }
  EXPECT_TRUE(GlobalRandom() == mirror);
}

TEST_F(GeneStageTest, Bindings) {
  struct Case {
    const char* main;
    std::set<std::string> sentences;
  };
  const Case cases[] = {
      // The first group binds its text, the second repeats it.
      {"<who,!x>と<@x>", {"太郎と太郎", "花子と花子"}},
      // Bindings are looked up before rules; before the binding the rule of that name counts.
      {"<@who><who,!who><@who>", {"規則太郎太郎", "規則花子花子"}},
      // Of several binding items the last counts.
      {"<who,!x,!y><@y>", {"太郎太郎", "花子花子"}},
      // A lone exclamation mark is no binding and no choice.
      {"<who,!>", {"太郎", "花子"}},
      // An empty expansion is bound as well.
      {"<null,!x>[<@x>]", {"[]"}},
      // A binding made inside a deeper rule is seen by the whole sentence.
      {"<inner>/<@z>", {"太郎/太郎", "花子/花子"}},
  };
  for (const Case& c : cases) {
    LoadUtf8({c.main, "\t%who", "太郎", "花子", "\t%@who", "規則", "\t%inner", "<who,!z>"});
    EXPECT_EQ(SentenceSet(60), c.sentences) << c.main;
  }
}

TEST_F(GeneStageTest, UnsetBindingsAreUnknownNames) {
  LoadUtf8({"<@x><who,!x>", "\t%who", "太郎"});
  EXPECT_EQ(ErrorPiece(), "<@x> is empty!    ");

  // Bindings end with their sentence: once a sentence of the second kind comes after one that
  // bound @x, it must still fail.
  LoadUtf8({"<who,!x>", "<@x>", "\t%who", "太郎"});
  strs out;
  EXPECT_FALSE(stage.Generate(out, 1000));
  EXPECT_EQ(U8(out.back()), "<@x> is empty!    ");
}

TEST_F(GeneStageTest, LiteralTextAndEscapes) {
  struct Case {
    const char* alternative;
    const char* sentence;
  };
  const Case cases[] = {
      {"\\<who>", "<who>"},
      {"a\\\\b", "a\\b"},
      {"a>b", "a>b"},
      {"end\\", "end"},
      {"\\表", "表"},
      // 表 and ソ end in the byte of a backslash: they are characters, not escapes.
      {"表<who>", "表太郎"},
      {"ソ\\<who>", "ソ<who>"},
      // "う゛" is read as "ヴ" in alternatives.
      {"う゛ァ<who>", "ヴァ太郎"},
  };
  for (const Case& c : cases) {
    LoadUtf8({c.alternative, "\t%who", "太郎"});
    EXPECT_EQ(SentenceSet(5), std::set<std::string>{c.sentence}) << c.alternative;
  }
}

TEST_F(GeneStageTest, GroupSyntax) {
  struct Case {
    const char* alternative;
    std::set<std::string> sentences;
  };
  const Case cases[] = {
      {"< who , what >", {"太郎", "りんご"}},
      {"<w h o>", {"太郎"}},
      {"<who,,what,>", {"太郎", "りんご"}},
      // An unclosed group keeps only the items that a comma ended.
      {"<who,what", {"太郎"}},
  };
  for (const Case& c : cases) {
    LoadUtf8({c.alternative, "\t%who", "太郎", "\t%what", "りんご"});
    const std::set<std::string> got = SentenceSet(40);
    EXPECT_EQ(got, c.sentences) << c.alternative;
  }
}

TEST_F(GeneStageTest, GrammarErrors) {
  struct Case {
    std::vector<std::string_view> grammar;
    const char* piece;
  };
  const Case cases[] = {
      {{}, "<main> is empty!    "},
      {{"\t%other", "x"}, "<main> is empty!    "},
      {{"<nope>"}, "<nope> is empty!    "},
      {{"<who>", "\t%who"}, "<who> is empty!    "},
      // A section name keeps its blanks: "who " is another rule.
      {{"<who>", "\t%who ", "太郎"}, "<who> is empty!    "},
      {{"<loop>", "\t%loop", "<loop>"}, "400:InfiniteRecursiveCall! in (loop)     "},
      {{"前<>後<who>", "\t%who", "太郎"}, "InvalidGroup <>後<who>    "},
      {{"<,>"}, "InvalidGroup <,>    "},
      {{"<!x>"}, "InvalidGroup <!x>    "},
      {{"<who"}, "InvalidGroup <who    "},
      // "<" and "\" are ordinary inside a group.
      {{"<<who>", "\t%who", "太郎"}, "<<who> is empty!    "},
      {{"<who\\>", "\t%who", "太郎"}, "<who\\> is empty!    "},
      // An error ends the sentence: the later group is never expanded.
      {{"<who><nope><other>", "\t%who", "太郎"}, "<nope> is empty!    "},
      {{"<who><nope>", "\t%who", "<deep>", "\t%deep", "<gone>"}, "<gone> is empty!    "},
  };
  for (const Case& c : cases) {
    strs lines;
    lines.Add(str(kHeader));
    for (std::string_view l : c.grammar) lines.Add(SJ(l));
    ASSERT_TRUE(stage.Load(lines, 0));
    strs out;
    out.Add("kept");
    EXPECT_FALSE(stage.Generate(out, 50)) << c.piece;
    ASSERT_EQ(out.size(), 2u) << c.piece;
    EXPECT_EQ(out[0], "kept");
    EXPECT_EQ(U8(out[1]), c.piece);
    ASSERT_EQ(GrammarErrors().size(), 1u) << c.piece;
    EXPECT_EQ(U8(GrammarErrors()[0]) + "    ", c.piece);
  }
}

TEST_F(GeneStageTest, ErrorEndsAGenerationAfterTheSentencesBeforeIt) {
  LoadUtf8({"あ", "あ", "あ", "<nope>"});
  strs out;
  EXPECT_FALSE(stage.Generate(out, 100000));
  ASSERT_GE(out.size(), 1u);
  EXPECT_EQ(U8(out.back()), "<nope> is empty!    ");
  for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_EQ(U8(out[i]), "あ");
}

// Depth 0 is main; 256 levels below it are allowed, the 257th is not.
TEST_F(GeneStageTest, NestingLimitIsExact) {
  auto chain = [](int rules) {
    strs lines;
    lines.Add(str(kHeader));
    lines.Add("<r1>");
    for (int i = 1; i <= rules; ++i) {
      lines.Add("\t%r" + std::to_string(i));
      lines.Add(i < rules ? "<r" + std::to_string(i + 1) + ">" : "x");
    }
    return lines;
  };
  ASSERT_TRUE(stage.Load(chain(CGeneStage::kMaxDepth), 0));
  strs out;
  EXPECT_TRUE(stage.Generate(out, 1));
  EXPECT_EQ(test::Joined(out), "x");

  ASSERT_TRUE(stage.Load(chain(CGeneStage::kMaxDepth + 1), 0));
  EXPECT_EQ(ErrorPiece(), "400:InfiniteRecursiveCall! in (r257)     ");
}

TEST_F(GeneStageTest, Load) {
  test::MessageRecorder messages;
  // Alternatives before the first section belong to main; a section named twice collects
  // both; line 0 is never grammar; other tab lines are ignored.
  const strs lines = SjLines({"見出し行\t<TYPE GENERATE>", "<who>", "\t*題名", "\t-説明一", "\t%who",
                              "太郎\t80000001", "\tこれは無視", "", "\t%what", "りんご", "\t%who",
                              "花子", "\t-説明二", "\t%main", "<what>"});
  ASSERT_TRUE(stage.Load(lines, ShowInfo));
  EXPECT_EQ(U8(stage.Info().title), "題名");
  EXPECT_EQ(U8(stage.Info().description), "説明一\n説明二\n");
  EXPECT_EQ(stage.RuleNames(), (strs{"main", "what", "who"}));
  EXPECT_EQ(stage.Alternatives("main"), (strs{"<who>", "<what>"}));
  EXPECT_EQ(stage.Alternatives("who"), SjLines({"太郎", "花子"}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(U8(messages.shown[0].text), "説明一\n説明二\n");
  EXPECT_EQ(U8(messages.shown[0].caption), "題名");

  // Loading again starts afresh; without ShowInfo nothing is shown.
  ASSERT_TRUE(stage.Load(SjLines({kHeader, "x", "\t-説明"}), 0));
  EXPECT_EQ(stage.RuleNames(), (strs{"main"}));
  EXPECT_EQ(U8(stage.Info().description), "説明\n");
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_FALSE(stage.SaveWeak("x.mon"));
}

// Grammars that never finish on their own end with a grammar error instead of looping or
// exhausting memory.
TEST_F(GeneStageTest, RunawayGrammarsEndWithAnError) {
  struct Case {
    std::vector<std::string_view> grammar;
    unsigned length;
    const char* piece;
  };
  const Case cases[] = {
      // Every sentence is empty.
      {{"<null>"}, 1, "403:OnlyEmptySentences! in (main)     "},
      {{"", "<e>", "\t%e", "<null,null>"}, 42195, "403:OnlyEmptySentences! in (main)     "},
      // Each level doubles the text: 2^40 bytes in one sentence.
      {{"<a>", "\t%a", "<b><b>", "\t%b", "<c><c>", "\t%c", "<d><d>", "\t%d", "<e><e>", "\t%e",
        "<f><f>", "\t%f", "<g><g>", "\t%g", "<h><h>", "\t%h", "<i><i>", "\t%i", "<j><j>", "\t%j",
        "<k><k>", "\t%k", "<l><l>", "\t%l", "<m><m>", "\t%m", "<n><n>", "\t%n", "<o><o>", "\t%o",
        "<p><p>", "\t%p", "<q><q>", "\t%q", "<r><r>", "\t%r", "<s><s>", "\t%s", "<t><t>", "\t%t",
        "<u><u>", "\t%u", "<v><v>", "\t%v", "<w><w>", "\t%w", "<x><x>", "\t%x", "<y><y>", "\t%y",
        "<z><z>", "\t%z", "<aa><aa>", "\t%aa", "<ab><ab>", "\t%ab", "<ac><ac>", "\t%ac",
        "<ad><ad>", "\t%ad", "<ae><ae>", "\t%ae", "<af><af>", "\t%af", "<ag><ag>", "\t%ag",
        "<ah><ah>", "\t%ah", "<ai><ai>", "\t%ai", "<aj><aj>", "\t%aj", "<ak><ak>", "\t%ak",
        "<al><al>", "\t%al", "<am><am>", "\t%am", "<an><an>", "\t%an", "<ao><ao>", "\t%ao",
        "ゆ"},
       1, "402:SentenceTooLong! in (ao)     "},
      // Bindings that double themselves.
      {{"<x,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a>"
        "<d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a><d,!a>",
        "\t%x", "xxxxxxxx", "\t%d", "<@a><@a>"},
       1, "402:SentenceTooLong! in (d)     "},
      // Four to the tenth expansions that all come to nothing.
      {{"<a>", "\t%a", "<b><b><b><b>", "\t%b", "<c><c><c><c>", "\t%c", "<d><d><d><d>", "\t%d",
        "<e><e><e><e>", "\t%e", "<f><f><f><f>", "\t%f", "<g><g><g><g>", "\t%g", "<h><h><h><h>",
        "\t%h", "<i><i><i><i>", "\t%i", "<j><j><j><j>", "\t%j", "<k><k><k><k>", "\t%k",
        "<null>"},
       1, "401:TooManyExpansions! in (k)     "},
  };
  for (const Case& c : cases) {
    strs lines;
    lines.Add(str(kHeader));
    for (std::string_view l : c.grammar) lines.Add(SJ(l));
    ASSERT_TRUE(stage.Load(lines, 0));
    strs out;
    EXPECT_FALSE(stage.Generate(out, c.length)) << c.piece;
    // The error is the only piece: empty sentences before it are not kept.
    ASSERT_EQ(out.size(), 1u) << c.piece;
    EXPECT_EQ(U8(out[0]), c.piece);
    EXPECT_EQ(GrammarErrors().size(), 1u) << c.piece;
  }
}

TEST_F(GeneStageTest, ProblemsAreFoundWithoutGenerating) {
  struct Case {
    std::vector<std::string_view> grammar;
    strs problems;
  };
  const Case cases[] = {
      {{"<who>", "\t%who", "a", "<null,@x>", "\t%other", "<who,!x>"}, {}},
      {{}, {"%main: <main> is empty!"}},
      // A fault in an alternative that is rarely chosen is found all the same.
      {{"a", "a", "a", "<rare>"}, {"%main: <rare> is empty!"}},
      {{"<who>", "<who>", "\t%who"}, {"%main: <who> is empty!"}},
      {{"x<,>y", "\t%r", "<@unbound>"}, {"%main: InvalidGroup <,>y", "%r: <@unbound> is empty!"}},
  };
  for (const Case& c : cases) {
    strs lines;
    lines.Add(str(kHeader));
    for (std::string_view l : c.grammar) lines.Add(SJ(l));
    ASSERT_TRUE(stage.Load(lines, 0));
    EXPECT_EQ(stage.Problems(), c.problems) << (c.problems.empty() ? "" : c.problems[0]);
  }
}

// Sentences that are sometimes empty are no error: the others fill the length.
TEST_F(GeneStageTest, OccasionalEmptySentencesAreFine) {
  LoadUtf8({"<null>", "<null>", "<null>", "あ"});
  strs out;
  ASSERT_TRUE(stage.Generate(out, 500));
  EXPECT_EQ(test::TotalChars(out), 500u);
}

// Through the façade: a grammar file opens as a grammar whatever the case of its header.
TEST(GeneStageOpen, OpensGrammarFiles) {
  test::TempProgramFolder folder;
  test::SeedSources(5);
  folder.Put("g.mon", test::SjFile({"\t<type Generate>", "<who>です", "\t%who", "太郎"}));
  folder.Put("only_header.mon", test::SjFile({"\t<TYPE GENERATE>"}));
  CStage stage;
  ASSERT_TRUE(stage.Open("g.mon", 0));
  EXPECT_EQ(stage.SourceClass(), TStageClass::Gene);
  strs out;
  EXPECT_TRUE(stage.Generate(out, 7));
  EXPECT_EQ(U8(test::Joined(out)), "太郎です太郎です");

  // A grammar without alternatives is no empty source: it opens, and every generation fails.
  ASSERT_TRUE(stage.Open("only_header.mon", 0));
  EXPECT_FALSE(stage.IsEmpty());
  out.Clear();
  EXPECT_FALSE(stage.Generate(out, 50));
  EXPECT_EQ(out, strs{"<main> is empty!    "});
}

// Every grammar of the program folder's problem folder is sound and fills a marathon run.
TEST(ShippedGrammars, LoadAndGenerateWithoutErrors) {
  const std::string folder = std::string(UCHIKO_PROGRAM_DIR) + "/問題";
  struct UseFolder {
    std::string previous = ProgramFolder();
    UseFolder() { SetProgramFolder(UCHIKO_PROGRAM_DIR); }
    ~UseFolder() { SetProgramFolder(previous); }
  } use;
  int grammars = 0;
  for (const DirEntry& entry : ListDirectory(SJ("問題"))) {
    if (entry.directory || Extension(entry.name) != ".mon") continue;
    const str path = JoinPath(SJ("問題"), entry.name);
    strs lines;
    ReadLines(lines, path);
    if (lines.empty() || ChooseStageClass(lines[0]) != TStageClass::Gene) continue;
    ++grammars;
    SCOPED_TRACE(U8(path));
    CStage stage;
    ASSERT_TRUE(stage.Open(path, 0));
    const auto& grammar = dynamic_cast<const CGeneStage&>(stage.Source());
    strs problems = grammar.Problems();
    for (const str& p : problems) ADD_FAILURE() << U8(p);
    for (uint32_t seed : {1u, 2u, 3u}) {
      test::SeedSources(seed);
      strs out;
      EXPECT_TRUE(stage.Generate(out, 42195)) << U8(out.empty() ? str() : out.back());
      EXPECT_TRUE(GrammarErrors().empty());
      EXPECT_GE(test::TotalChars(out), 42195u);
    }
  }
  RecordProperty("grammars", grammars);
  EXPECT_GE(grammars, 1) << "no grammar file in " << folder;
}

}  // namespace
}  // namespace uchiko
