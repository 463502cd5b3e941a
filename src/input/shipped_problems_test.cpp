// The shipped problem files as practice draws them: the long constant texts give a whole
// 2000-character run that the romaji table types, and the grammars make sentences that make
// sense.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "helpers/test_util.h"
#include "input/auto_typist.h"
#include "input/roma.h"
#include "input/typing_run.h"
#include "platform/file_system.h"
#include "sources/stage.h"
#include "sources/stage_test_support.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

// Each test points the program folder at the shipped data and restores the previous folder
// afterwards, so relative paths such as 問題\... and ローマ字\... reach the shipped files.
class ShippedProblems : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = ProgramFolder();
    SetProgramFolder(UCHIKO_PROGRAM_DIR);
  }
  void TearDown() override { SetProgramFolder(previous_); }

private:
  std::string previous_;
};

// Types `text` with the first strokes the method offers; the number of misses, or -1 when
// some character finds no strokes.
int TypeThrough(CRoma& roma, const str& text, std::string* stuck) {
  // Each round asks the typist for the strokes of the next stretch of the text that is still left
  // and plays every key event of those strokes into the run, until the run reports that it is
  // finished.
  const CAutoTypist typist(roma);
  CTypingRun run(roma, text, false);
  while (!run.Finished()) {
    const std::vector<const TStroke*> path = typist.Next(roma, run.Rest(), false);
    if (path.empty()) {
      *stuck = U8(SubChars(run.Rest(), 0, 10));
      return -1;
    }
    for (const TStroke* s : path)
      for (const TKeyState& ks : s->events) run.Key(ks);
  }
  return static_cast<int>(run.Misses());
}

TEST_F(ShippedProblems, LongConstantTextsFillA2000CharacterRunThatTheRomajiTableTypes) {
  strs selection;
  ASSERT_EQ(ReadLines(selection, SJ("問題\\_SelectFile.txt")), 0);
  struct Case {
    const char* file;
    size_t least;  // characters of the whole text at least
  } cases[] = {
      {"jc_長文_日本語.mon", 3000},
      {"ec_長文_Eng.mon", 3000},
  };
  for (const Case& c : cases) {
    const str path = SJ("問題\\") + SJ(c.file);
    bool listed = false;
    // A selection line lists the file only when it starts with the file name followed directly by
    // a TAB; rfind with position 0 is a starts-with test.
    for (const str& line : selection) listed |= line.rfind(SJ(c.file) + "\t", 0) == 0;
    EXPECT_TRUE(listed) << c.file << " is not in the selection list";

    CStage stage;
    ASSERT_TRUE(stage.Open(path, 0)) << c.file;
    EXPECT_EQ(stage.SourceClass(), TStageClass::Const) << c.file;
    strs all, run, again;
    // A limit of a million characters draws the whole text, which must reach the case's minimum
    // length.
    ASSERT_TRUE(stage.Generate(all, 1000000)) << c.file;
    EXPECT_GE(test::TotalChars(all), c.least) << c.file;
    // Two 2000-character runs must each reach 2000 characters and take fewer pieces than the whole
    // text. They must also match each other and begin with the first piece of the whole text,
    // which shows that a constant text starts again at its head on every run.
    ASSERT_TRUE(stage.Generate(run, 2000));
    ASSERT_TRUE(stage.Generate(again, 2000));
    const str text = test::Joined(run);
    EXPECT_GE(CharCount(text), 2000u) << c.file;
    EXPECT_LT(run.size(), all.size()) << c.file << ": the run took the whole text";
    EXPECT_EQ(test::Joined(again), text) << c.file << ": a constant text starts over each run";
    EXPECT_EQ(run[0], all[0]) << c.file;

    CRoma roma;
    ASSERT_TRUE(roma.LoadFile(SJ("ローマ字\\msime.rom")));
    std::string stuck;
    // The romaji table must type the whole run with zero misses; a -1 would mean some character
    // had no strokes.
    EXPECT_EQ(TypeThrough(roma, text, &stuck), 0) << c.file << " " << stuck;
  }
}

// A fact a sentence must keep: when it holds `when` (at its start when that begins with "^"),
// it holds none of `never`.
struct TRule {
  // Matched by Holds, so a leading "^" ties it to the start of the sentence.
  const char* when;
  std::vector<const char*> never;
};

// "^けさ、" holds only for sentences that start with けさ、, while "りょこう" holds anywhere in the
// sentence. An empty `what` holds for every sentence.
bool Holds(const std::string& sentence, std::string_view what) {
  if (!what.empty() && what[0] == '^') return sentence.rfind(what.substr(1), 0) == 0;
  return sentence.find(what) != std::string::npos;
}

// The sentences of `count` generations of `length` characters from the grammar, in UTF-8.
std::vector<std::string> Sentences(const char* file, unsigned length, int count) {
  std::vector<std::string> out;
  CStage stage;
  if (!stage.Open(SJ("問題\\") + SJ(file), 0)) {
    ADD_FAILURE() << "cannot open " << file;
    return out;
  }
  // A fixed seed, set once before all the generations, makes the drawn sentences the same on every
  // test run.
  test::SeedSources(0x5EED);
  for (int i = 0; i < count; ++i) {
    strs pieces;
    EXPECT_TRUE(stage.Generate(pieces, length)) << file;
    // Every piece of a generation becomes one entry, converted to UTF-8 so the checks can compare
    // against literal text.
    for (const str& p : pieces) out.push_back(U8(p));
  }
  return out;
}

void ExpectRules(const std::vector<std::string>& sentences, const std::vector<TRule>& rules) {
  for (const std::string& s : sentences)
    for (const TRule& r : rules) {
      // A rule whose `when` is absent from the sentence puts no limit on it.
      if (!Holds(s, r.when)) continue;
      for (const char* n : r.never) {
        EXPECT_FALSE(Holds(s, n)) << "\"" << s << "\" has " << r.when << " and " << n;
      }
    }
}

// Many different sentences: the pairs did not narrow the grammar down to a few.
void ExpectVariety(const std::vector<std::string>& sentences) {
  // Duplicates collapse in the set.
  const std::set<std::string> distinct(sentences.begin(), sentences.end());
  EXPECT_GE(sentences.size(), 2000u);
  // At least 70% of the sentences must be distinct, checked in integers: 2000 sentences need at
  // least 1400 distinct ones.
  EXPECT_GE(distinct.size() * 10, sentences.size() * 7)
      << distinct.size() << " of " << sentences.size();
}

bool EndsWith(const std::string& s, std::string_view end) {
  // The size check comes first, so compare is never given a start position that lies before the
  // beginning of the string.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST_F(ShippedProblems, JapaneseGrammarPairsWordsThatFit) {
  // 60 generations of 1000 characters; ExpectVariety then requires at least 2000 sentences from
  // them.
  const std::vector<std::string> sentences = Sentences("jg_短文_日本語.mon", 1000, 60);
  ExpectVariety(sentences);
  // The time word a sentence starts with decides the verb's tense (past: "た" or "だ").
  const std::vector<const char*> past{"きのう、", "きのうは", "きのうのよる、", "おととい、", "けさ、",
                                      "ゆうべ、", "せんしゅう、", "せんげつ、", "きょねん、",
                                      "このあいだ、", "なつまつりのよる、"};
  const std::vector<const char*> future{"あした、", "あしたは", "あさって、", "らいしゅう、", "らいげつ、",
                                        "らいねん、", "こんど、", "いつか、", "こんどのなつやすみに、"};
  for (const std::string& s : sentences) {
    EXPECT_TRUE(EndsWith(s, "。")) << s;
    EXPECT_EQ(s.find_first_of("<>!@"), std::string::npos) << s;
    // The past tense is read from the ending alone: た。 or だ。.
    const bool pastForm = EndsWith(s, "た。") || EndsWith(s, "だ。");
    for (const char* p : past) {
      if (s.rfind(p, 0) == 0) {
        EXPECT_TRUE(pastForm) << s;
      }
    }
    for (const char* p : future) {
      if (s.rfind(p, 0) == 0) {
        EXPECT_FALSE(pastForm) << s;
      }
    }
    // Habitual time words must take the polite present, ending in ます。.
    if (s.rfind("まいあさ、", 0) == 0 || s.rfind("まいばん、", 0) == 0) {
      EXPECT_TRUE(EndsWith(s, "ます。")) << s;
    }
  }
  // The rules below keep land animals out of ponds and rivers, water animals out of forests,
  // fields, gardens and parks, and ground animals off trees and roofs.
  const std::vector<const char*> landAnimals{"ねこ", "いぬ", "うさぎ", "りす", "はと", "しか", "きつね", "せみ"};
  const std::vector<const char*> waterAnimals{"さかな", "こい", "かめ", "あひる", "かも"};
  const std::vector<const char*> groundAnimals{"いぬ", "うさぎ", "かえる", "しか", "きつね", "かめ"};
  ExpectRules(sentences, {
      // creatures where they live
      {"^いけに", landAnimals},
      {"^かわに", landAnimals},
      {"^もりに", waterAnimals},
      {"^はたけに", waterAnimals},
      {"^にわに", waterAnimals},
      {"^こうえんに", waterAnimals},
      {"^きのうえに", groundAnimals},
      {"^やねのうえに", groundAnimals},
      // what one does for a reason
      {"あめがふっていたので", {"さんぽ", "ピクニック", "およぎ", "ふとん", "やまにのぼり", "うみへ"}},
      {"いいてんきだったので", {"いえで", "ねました"}},
      {"さむかったので", {"つめたい", "アイス", "かきごおり", "およぎ"}},
      {"あつかったので", {"あたたかい", "あついおちゃ", "コート", "ストーブ"}},
      {"つかれていたので", {"ジョギング", "およぎ", "やまにのぼり"}},
      {"かぜがつよかったので", {"ふとんをそとに", "せんたくものをそと"}},
      {"あしたはれたら", {"ゲーム", "トランプ", "へやを"}},
      {"あめがやんだら", {"ゲーム", "トランプ", "へやを"}},
      // times of day
      {"^けさ、", {"ばんごはん", "おふろ", "ねむり", "ほし", "はなび", "つき"}},
      {"^まいあさ、", {"ばんごはん", "おふろ", "ねむり"}},
      {"^ゆうべ、", {"あさごはん", "ラジオたいそう", "かおをあらい", "はやくおき"}},
      {"^まいばん、", {"あさごはん", "ラジオたいそう", "かおをあらい", "はやくおき"}},
      // a trip far away takes more than a day's notice
      {"りょこう", {"^きのう", "^おととい", "^けさ", "^ゆうべ", "^あした、", "^あさって", "^にちようび"}},
      // tastes
      {"あまいです", {"カレー", "キムチ", "わさび", "みそしる", "ラーメン"}},
      {"からいです", {"ケーキ", "アイス", "プリン", "クッキー", "チョコレート"}},
      {"つめたいです", {"スープ", "みそしる", "ラーメン", "うどん"}},
      {"あたたかいです", {"アイスクリーム", "かきごおり", "すいか"}},
      // places
      {"しずかです", {"えき", "デパート", "おまつり", "しょうてんがい"}},
      {"にぎやかです", {"としょかん", "もり", "びじゅつかん"}},
  });
}

TEST_F(ShippedProblems, EnglishGrammarPairsWordsThatFit) {
  // 80 generations of 1000 characters.
  const std::vector<std::string> sentences = Sentences("eg_短文_Eng.mon", 1000, 80);
  ExpectVariety(sentences);
  // Subjects, longest first so that "Tom and Emma" is not taken for "Tom".
  const std::vector<std::pair<std::string, bool>> subjects{
      {"Tom and Emma ", true},    {"My parents ", true},      {"The children ", true},
      {"Our neighbors ", true},   {"The students ", true},    {"My friends ", true},
      {"We ", true},              {"They ", true},            {"You ", true},
      {"I ", true},  // takes the plain form, as the plural does
      {"My mother ", false},      {"My father ", false},      {"My brother ", false},
      {"My sister ", false},      {"My uncle ", false},       {"Our teacher ", false},
      {"The old man ", false},    {"The little girl ", false}, {"The new student ", false},
      {"The doctor ", false},     {"Her friend ", false},     {"His cousin ", false},
      {"Tom ", false},            {"Emma ", false},           {"Ken ", false},
      {"Yuki ", false},           {"Anna ", false},           {"David ", false}};
  const std::set<std::string> singularOnly{
      "is",    "does",   "wants", "eats",   "drinks", "writes",  "watches", "plays",
      "makes", "visits", "buys",  "cleans", "goes",   "studies", "rides",   "takes",
      "calls", "washes", "walks", "sings",  "feeds",  "listens", "reads"};
  const std::set<std::string> pluralOnly{"are",   "were",  "do",    "want", "eat",   "drink",
                                         "write", "watch", "play",  "make", "visit", "buy",
                                         "clean", "go",    "study", "ride", "take",  "call",
                                         "wash",  "walk",  "sing",  "feed", "listen"};
  const std::set<std::string> skills{"play", "make", "ride", "swim", "speak", "read", "sing"};
  const std::string vowels = "aeiou";
  for (const std::string& s : sentences) {
    // Each sentence ends in ". " or "? ", with a trailing space, so sentences joined together stay
    // apart.
    EXPECT_TRUE(EndsWith(s, ". ") || EndsWith(s, "? ")) << s;
    EXPECT_TRUE(s[0] >= 'A' && s[0] <= 'Z') << s;
    EXPECT_EQ(s.find_first_of("<>!@"), std::string::npos) << s;
    EXPECT_EQ(s.find("  "), std::string::npos) << s;
    std::vector<std::string> words;
    for (size_t at = 0; at < s.size();) {
      size_t end = s.find_first_of(" ,.?", at);
      if (end == std::string::npos) end = s.size();
      if (end > at) words.push_back(s.substr(at, end - at));
      at = end + 1;
    }
    // Looks only at adjacent pairs; the condition also keeps an empty word list from looping.
    for (size_t i = 0; i + 1 < words.size(); ++i) {
      // "a" before a consonant sound, "an" before a vowel
      const bool vowel = vowels.find(words[i + 1][0]) != std::string::npos;
      if (words[i] == "a" || words[i] == "A") {
        EXPECT_FALSE(vowel) << s;
      }
      if (words[i] == "an" || words[i] == "An") {
        EXPECT_TRUE(vowel) << s;
      }
      // "can" only with what can be learned
      if (words[i] == "can") {
        EXPECT_TRUE(skills.count(words[i + 1])) << s;
      }
    }
    // Only the first subject that matches counts, which is why the list puts longer subjects first
    // and the loop breaks after a match.
    for (const auto& [subject, plural] : subjects) {
      if (s.rfind(subject, 0) != 0) continue;
      // The verb comes right after the subject, so its index is the subject's space count. "Tom
      // and Emma " has 3 spaces, so the verb is words[3].
      const std::string verb = words[std::count(subject.begin(), subject.end(), ' ')];
      // A plural subject must not take a verb from the singular-only set, and a singular subject
      // must not take one from the plural-only set.
      EXPECT_EQ(plural ? singularOnly.count(verb) : pluralOnly.count(verb), 0u) << s;
      // "I" takes the plain form like a plural, yet never "are" or "were".
      if (subject == "I ") {
        EXPECT_TRUE(verb != "are" && verb != "were") << s;
      } else if (plural) {
        EXPECT_NE(verb, "was") << s;
      }
      break;
    }
  }
  // Weather causes, tastes, places, and objects that do not belong on desks, shelves or tables;
  // "^When" keeps some past actions out of sentences that open with a when-clause.
  ExpectRules(sentences, {
      {"because it was raining", {"beach", "park", "long walk", "picnic"}},
      {"because the weather was nice", {"at home"}},
      {"because it was cold", {"water", "ice cream", "beach"}},
      {"because it was hot", {"coat", "hot soup"}},
      {"^The cake is", {"spicy", "salty", "bitter", "hot"}},
      {"^The ice cream is", {"spicy", "salty", "bitter", "hot"}},
      {"^The coffee is", {"salty", "spicy", "cold"}},
      {"^The library is", {"crowded", "noisy"}},
      {"^The museum is", {"crowded", "noisy"}},
      {"^The beach is", {"quiet", "dark"}},
      {"chairs", {"on the desk", "in the box", "on the shelf", "on the table"}},
      {"bikes", {"on the desk", "in the box", "on the shelf", "on the table"}},
      {"cats", {"on the desk", "in the box", "on the shelf", "on the table"}},
      {"a red", {"cat", "dog", "bird", "rabbit"}},
      {"a heavy", {"cat", "dog", "bird", "rabbit"}},
      {"^When", {"washed the dishes", "studied", "read "}},
  });
}

}  // namespace
}  // namespace uchiko
