/*
 * Tests for the word-list stage and its weak-word subclass: how list lines parse, the order and
 * failures of a load, the runs Generate appends, how clear counts are kept and written out, and
 * how the weak stage repeats words. Many tests seed the shared generator with test::SeedSources
 * and rebuild the expected output from a CMtRand seeded alike, so the number and order of draws is
 * part of what they check. The overcome threshold is global state, so tests that change it set it
 * back to 5 before they end.
 */
#include "sources/word_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "helpers/message_recorder.h"
#include "platform/file_system.h"
#include "sources/stage_test_support.h"

namespace uchiko {
namespace {

using test::SJ;
using test::SjLines;
using test::TotalChars;

// A tab and then a marker character returns that character, and an empty line or a lone tab
// returns 0. Any line that does not start with a tab is a word line, even a single blank or a line
// with a tab inside it.
TEST(ParseWordLine, LineKinds) {
  struct Case {
    const char* line;
    int code;
  };
  const Case cases[] = {
      {"", 0},           {"\t*Title", '*'}, {"\t-about", '-'},  {"\t%rule", '%'},
      {"\t<TYPE WEAK>", '<'}, {"\t@inc.txt", '@'}, {"\t", 0}, {"word", kWordLine},
      {" ", kWordLine},  {"a\tb", kWordLine},
  };
  for (const Case& c : cases) {
    CWord w;
    EXPECT_EQ(ParseWordLine(c.line, w, nullptr), c.code) << c.line;
  }
}

// The second title replaces the first, while each description line is appended with a newline, so
// the empty "\t-" puts a blank line between "one" and "two".
TEST(ParseWordLine, TitleReplacesAndDescriptionAppends) {
  TLoadInfo info;
  CWord w;
  for (const char* line : {"\t*first", "\t-one", "\t*second", "\t-", "\t-two"})
    ParseWordLine(line, w, &info);
  EXPECT_EQ(info.title, "second");
  EXPECT_EQ(info.description, "one\n\ntwo\n");
}

// The count field is hex with 0x80000000 added, so "80000003" gives 3, and values below that bias
// or fields that do not parse give 0. A later field that yields a count replaces an earlier one,
// while one that yields none, as "junk" and "12" show, leaves it.
TEST(ParseWordLine, WordTextAndClearCount) {
  struct Case {
    const char* line;  // UTF-8
    const char* text;  // UTF-8
    int32_t clear;
  };
  const Case cases[] = {
      {"word", "word", 0},
      {"word\t80000003", "word", 3},
      {"word\t7fffffff", "word", 0},
      {"word\tnot a number", "word", 0},
      {"word\t80000003\t80000005", "word", 5},
      {"word\t80000005\tjunk\t12", "word", 5},
      {"word\t\t\t8000000c", "word", 12},             // runs of tabs are one separator
      {"word\t  0x80000007", "word", 7},             // blanks and 0x, as strtoul reads them
      {"word\t80ffffffgarbage", "word", 0xFFFFFF},   // digits up to the first non-digit
      {"word\t180000000", "word", 0},                // too large: 0xFFFFFFFF
      {"word\t-7fffffff", "word", 1},                // negated modulo 2^32: 0x80000001
      {"  spaced  \t80000001", "  spaced  ", 1},     // blanks belong to the text
      {"う゛ぁいおりん", "ヴぁいおりん", 0},
      {"鰍､゛", "鰍､゛", 0},  // bytes 8A 82 A4 81 4A: no う゛ at a character start
  };
  for (const Case& c : cases) {
    CWord w;
    // Preset to 99 so that the cases expecting 0 prove the parser sets the count rather than
    // keeping what was there.
    w.clearCount = 99;
    ASSERT_EQ(ParseWordLine(SJ(c.line), w, nullptr), kWordLine) << c.line;
    EXPECT_EQ(w.text, SJ(c.text)) << c.line;
    EXPECT_EQ(w.clearCount, c.clear) << c.line;
  }
}

// Only five of the nine lines are words: the blank, title, rule and include lines are dropped, and
// both "pear" lines stay. An index past the end (5) or below zero (-1) reads as an empty text.
TEST(CWordStage, LoadSortsKeepsDuplicatesAndSkipsOtherLines) {
  CWordStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"pear", "", "\t*title", "\t%rule", "apple", "\t@x", "pear",
                                  "Zebra", "\xE3\x81\x82"}),
                         0));
  ASSERT_EQ(stage.Count(), 5);
  EXPECT_EQ(stage.WordText(0), "Zebra");  // byte order: capitals first
  EXPECT_EQ(stage.WordText(1), "apple");
  EXPECT_EQ(stage.WordText(2), "pear");
  EXPECT_EQ(stage.WordText(3), "pear");
  EXPECT_EQ(stage.WordText(4), SJ("あ"));  // lead byte 0x82 after ASCII
  EXPECT_EQ(stage.WordText(5), "");
  EXPECT_EQ(stage.WordText(-1), "");
}

// The expected list parses each text the same way Load does, so any tab handling cancels out. It
// is then sorted byte by byte as unsigned char, which puts 0x82, 0xA0 and 0xE0 after ASCII.
TEST(CWordStage, LoadSortsByUnsignedBytesWhateverThePrefixes) {
  // Long shared prefixes, prefixes of each other, high bytes: the cases a prefix sort can
  // get wrong.
  std::mt19937 rng(17);
  const char alphabet[] = {'a', 'b', '\x82', '\xA0', '\xE0', ' '};
  std::vector<str> texts;
  for (int i = 0; i < 5000; ++i) {
    str t = i % 3 == 0 ? "prefix12" : (i % 3 == 1 ? "prefix1" : "");
    for (unsigned n = rng() % 12; n > 0; --n) t += alphabet[rng() % sizeof alphabet];
    // An empty text would be an empty line (code 0), not a word.
    if (!t.empty() && t[0] != '\t') texts.push_back(t);
  }
  strs lines;
  for (const str& t : texts) lines.Add(t);
  CWordStage stage;
  ASSERT_TRUE(stage.Load(lines, 0));
  std::vector<str> expected;
  for (const str& t : texts) {
    CWord w;
    if (ParseWordLine(t, w, nullptr) == kWordLine) expected.push_back(w.text);
  }
  std::sort(expected.begin(), expected.end(), [](const str& a, const str& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  });
  ASSERT_EQ(stage.Count(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(stage.WordText(static_cast<int>(i)), expected[i]) << i;
}

// A load that finds no word lines returns false and leaves the earlier list untouched, so "kept"
// is still the only word.
TEST(CWordStage, LoadWithoutWordsFailsAndKeepsTheList) {
  CWordStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"kept"}), 0));
  EXPECT_FALSE(stage.Load(SjLines({"", "\t*only a title", "\t-and a description"}), 0));
  ASSERT_EQ(stage.Count(), 1);
  EXPECT_EQ(stage.WordText(0), "kept");
}

// The one shown case has ShowInfo, a description and at least one word. Each of the other cases
// lacks at least one of these. The message text is the joined description, and its caption is the
// title.
TEST(CWordStage, ShowInfoShowsTheDescriptionCaptionedWithTheTitle) {
  struct Case {
    strs lines;
    int flags;
    bool shown;
  };
  const Case cases[] = {
      {SjLines({"\t*英単語", "\t-一行目", "\t-二行目", "word"}), ShowInfo, true},
      {SjLines({"\t*英単語", "\t-一行目", "word"}), ShowProgress, false},
      {SjLines({"\t*英単語", "word"}), ShowInfo | ShowProgress, false},
      {SjLines({"\t-一行目", "\t-二行目"}), ShowInfo, false},  // no words: no successful load
  };
  for (const Case& c : cases) {
    test::MessageRecorder recorder;
    CWordStage stage;
    stage.Load(c.lines, c.flags);
    ASSERT_EQ(recorder.shown.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(recorder.shown[0].text, SJ("一行目\n二行目\n"));
      EXPECT_EQ(recorder.shown[0].caption, SJ("英単語"));
      EXPECT_EQ(recorder.shown[0].buttons, MsgButtons::Ok);
    }
  }
}

TEST(CWordStage, LoadReportsProgressFrom80To100) {
  strs lines;
  for (int i = 0; i < 1000; ++i) lines.Add(Format("w%04d", i));
  std::vector<int> seen;
  LoadingDisplay previous = SetLoadingDisplay([&](int p) { seen.push_back(p); });
  CWordStage stage;
  stage.Load(lines, ShowProgress);
  // SetLoadingDisplay returns the display it replaced, and putting that back keeps later tests
  // from reporting into this capture.
  SetLoadingDisplay(previous);
  // Lines 0, 256, 512, 768, then the end.
  EXPECT_EQ(seen, (std::vector<int>{80, 85, 90, 95, 100}));
}

// One three-character word and length 10: three copies give only 9 characters, so a fourth is
// added and the run ends at 12, past the length.
TEST(CWordStage, GenerateRepeatsUntilTheLengthIsReached) {
  test::SeedSources(1);
  CWordStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"あいう"}), 0));
  strs out;
  ASSERT_TRUE(stage.Generate(out, 10));
  EXPECT_EQ(out, (strs{SJ("あいう"), SJ("あいう"), SJ("あいう"), SJ("あいう")}));
}

// Generate adds after what out already holds instead of clearing it.
TEST(CWordStage, GenerateAppends) {
  test::SeedSources(1);
  CWordStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"ab"}), 0));
  strs out{"before"};
  ASSERT_TRUE(stage.Generate(out, 2));
  EXPECT_EQ(out, (strs{"before", "ab"}));
}

// A stage with no words fails even for length 0, while a loaded one succeeds at length 0 and adds
// nothing.
TEST(CWordStage, LengthZeroAndEmptySource) {
  CWordStage empty;
  strs out;
  EXPECT_FALSE(empty.Generate(out, 50));
  EXPECT_FALSE(empty.Generate(out, 0));
  CWordStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"word"}), 0));
  EXPECT_TRUE(stage.Generate(out, 0));
  EXPECT_TRUE(out.empty());
}

// Output positions 5 and 11 are blanks, one after each fifth word: ten one-character words plus
// two blanks make 12 characters.
TEST(CWordStage, OneCharacterWordsGetABlankAfterEveryFifthAcrossPasses) {
  // Three words per pass, so the run of one-character words carries over between passes.
  test::SeedSources(7);
  CWordStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"あ", "い", "う"}), 0));
  strs out;
  ASSERT_TRUE(stage.Generate(out, 12));
  ASSERT_EQ(out.size(), 12u);
  for (size_t i = 0; i < out.size(); ++i) {
    if (i == 5 || i == 11)
      EXPECT_EQ(out[i], " ") << i;
    else
      EXPECT_NE(out[i], " ") << i;
  }
  EXPECT_EQ(TotalChars(out), 12u);
}

TEST(CWordStage, ShuffledPassesNeverRepeatAWordWithinAPass) {
  test::SeedSources(3);
  strs lines;
  for (int i = 0; i < 40; ++i) lines.Add(Format("w%02d", i));
  CWordStage stage;
  ASSERT_TRUE(stage.Load(lines, 0));
  strs out;
  // Forty words of three characters give 120 characters a pass, so length 360 ends exactly at the
  // end of the third pass.
  ASSERT_TRUE(stage.Generate(out, 3 * 40 * 3));  // exactly three passes
  ASSERT_EQ(out.size(), 120u);
  for (size_t pass = 0; pass < 3; ++pass) {
    std::set<str> seen(out.Items().begin() + pass * 40, out.Items().begin() + (pass + 1) * 40);
    EXPECT_EQ(seen.size(), 40u) << "pass " << pass;
  }
  // And the passes are shuffled differently.
  EXPECT_FALSE(std::equal(out.begin(), out.begin() + 40, out.begin() + 40));
}

// Expected output is rebuilt by shuffling indices with a separate generator and the same seed. The
// second pass starts from the order the first pass left, not from the sorted list.
TEST(CWordStage, EachPassShufflesThePreviousOrderByFisherYates) {
  constexpr int kWords = 40;
  strs lines;
  for (int i = 0; i < kWords; ++i) lines.Add(Format("w%02d", i));  // sorted: word i is "w%02d"
  for (uint32_t seed : {1u, 3u, 0x9E3779B9u}) {
    test::SeedSources(seed);
    CWordStage stage;
    ASSERT_TRUE(stage.Load(lines, 0));
    strs out;
    ASSERT_TRUE(stage.Generate(out, 2 * kWords * 3));  // exactly two passes
    // Drawn again from a generator of its own: swap i with a draw below i + 1, i = 1 .. k-1,
    // and the second pass starts from the order the first one left.
    CMtRand random;
    random.Seed(seed);
    std::vector<int> order(kWords);
    std::iota(order.begin(), order.end(), 0);
    strs expected;
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 1; i < order.size(); ++i)
        std::swap(order[i], order[random.Next() % static_cast<uint32_t>(i + 1)]);
      for (int k : order) expected.Add(Format("w%02d", k));
    }
    EXPECT_EQ(out, expected) << "seed " << seed;
  }
}

// The cases take 0, 0, 1 and 6 draws, i.e. size - 1 draws but none for sizes 0 and 1. A reference
// generator is advanced that many times, and its next value must match the global generator's. The
// shuffled list must still hold each index once.
TEST(ShuffleIndices, DrawsOncePerIndexAfterTheFirst) {
  struct Case {
    size_t size;
    int draws;
  };
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {7, 6}};
  for (const Case& c : cases) {
    test::SeedSources(5);
    std::vector<uint32_t> list(c.size);
    std::iota(list.begin(), list.end(), 0u);
    ShuffleIndices(list);
    CMtRand reference;
    reference.Seed(5);
    for (int i = 0; i < c.draws; ++i) reference.Next();
    // The shared generator stands where the reference does.
    EXPECT_EQ(GlobalRandom().Next(), reference.Next()) << "size " << c.size;
    std::vector<uint32_t> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint32_t> all(c.size);
    std::iota(all.begin(), all.end(), 0u);
    EXPECT_EQ(sorted, all) << "size " << c.size;
  }
}

// kLargeListWords four-character words switch Generate to independent draws. 1,600,000 characters
// is 400,000 words, and no two neighbours may be equal.
TEST(CWordStage, LargeListsNeverDrawTheSameWordTwiceInARow) {
  test::SeedSources(11);
  strs lines;
  for (uint32_t i = 0; i < kLargeListWords; ++i) lines.Add(Format("%04x", i));
  CWordStage stage;
  ASSERT_TRUE(stage.Load(lines, 0));
  strs out;
  // About 400,000 draws: without the redraw a repeat would be all but certain.
  ASSERT_TRUE(stage.Generate(out, 1600000));
  ASSERT_EQ(TotalChars(out), 1600000u);
  for (size_t i = 1; i < out.size(); ++i) ASSERT_NE(out[i], out[i - 1]) << "at " << i;
  // No blanks in this mode.
  for (const str& p : out) ASSERT_EQ(p.size(), 4u);
}

// Existing counts are clamped to 0 .. kMaxClearCount: "b" 3 - 5 gives 0, "d" 0xFFFF + 1 stays
// 0xFFFF, and "f" 0 + 2 gives 2. Missing words go in at their sorted place with 0, whatever the
// delta.
TEST(CWordStage, UpdateWeakClampsOrInserts) {
  CWordStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"b\t80000003", "d\t8000ffff", "f"}), 0));
  stage.UpdateWeak("b", -5);
  stage.UpdateWeak("d", 1);
  stage.UpdateWeak("f", 2);
  stage.UpdateWeak("c", -1);   // inserted with 0
  stage.UpdateWeak("a", 7);    // inserted with 0 at the front
  const auto& w = stage.Words();
  ASSERT_EQ(w.size(), 5u);
  const std::pair<const char*, int32_t> expected[] = {{"a", 0}, {"b", 0}, {"c", 0},
                                                      {"d", 0xFFFF}, {"f", 2}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(w[i].text, expected[i].first);
    EXPECT_EQ(w[i].clearCount, expected[i].second) << w[i].text;
  }
}

// Each update goes to both the stage and a plain sorted-vector model, and the stage must match the
// model on count, texts and clear counts. The cases vary the list size, the number of updates, how
// often words repeat and how often the stage is read in between.
TEST(CWordStage, UpdateWeakGivesWhatInsertingEachNewWordInPlaceGives) {
  // New words wait beside the list until something reads it; whatever comes between, the
  // list must be the one that inserting each new word in its place at once gives.
  struct Case {
    const char* name;
    uint32_t seed;
    int listWords;
    int updates;
    int letters;    // alphabet size: few letters give many repeats
    int readEvery;  // 0: no reads until the end
  };
  const Case cases[] = {
      {"a few new words", 1, 300, 40, 26, 0},
      {"more new words than wait aside", 2, 100, 3000, 26, 0},
      {"repeats of new words", 3, 20, 500, 3, 0},
      {"reads between the updates", 4, 200, 800, 6, 7},
      {"a read after every update", 5, 50, 300, 4, 1},
      {"an empty list", 6, 0, 200, 5, 13},
  };
  const int deltas[] = {-1, 1, 2, 0, -70000, 70000};
  for (const Case& c : cases) {
    std::mt19937 rng(c.seed);
    const auto randomWord = [&] {
      str w;
      for (unsigned n = 1 + rng() % 4; n > 0; --n) w += static_cast<char>('a' + rng() % c.letters);
      return w;
    };
    // The model: a sorted list, new words inserted in place with a clear count of 0.
    std::vector<CWord> model;
    // Finds the word with lower_bound on a CWord built from the text, and adds the delta in 64
    // bits before clamping, so ±70000 deltas cannot overflow.
    const auto update = [&model](const str& word, int delta) {
      auto it = std::lower_bound(model.begin(), model.end(), CWord(word));
      if (it != model.end() && it->text == word)
        it->clearCount = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{it->clearCount} + delta, 0, kMaxClearCount));
      else
        model.insert(it, CWord(word, 0));
    };
    // A list of distinct words in random order, with small clear counts.
    std::set<str> distinct;
    strs lines;
    while (distinct.size() < static_cast<size_t>(c.listWords)) {
      const str w = randomWord() + randomWord();
      if (!distinct.insert(w).second) continue;
      const int32_t clear = static_cast<int32_t>(rng() % 8);
      // Writes the count with the 0x80000000 bias, e.g. 3 becomes "\t80000003", so Load reads back
      // the model's value.
      lines.Add(w + Format("\t%08x", 0x80000000u + clear));
      model.emplace_back(w, clear);
    }
    std::sort(model.begin(), model.end());
    CWordStage stage;
    if (!lines.empty()) {
      ASSERT_TRUE(stage.Load(lines, 0)) << c.name;
    }
    for (int i = 0; i < c.updates; ++i) {
      // About one update in three reuses a word already in the model; the rest are random words,
      // which with few letters often repeat.
      const str w = rng() % 3 == 0 && !model.empty() ? model[rng() % model.size()].text : randomWord();
      const int delta = deltas[rng() % std::size(deltas)];
      stage.UpdateWeak(w, delta);
      update(w, delta);
      // Counting and reading here makes the stage fold its waiting words into the list in the
      // middle of the updates; with readEvery 1 this happens after every update.
      if (c.readEvery != 0 && i % c.readEvery == 0) {
        ASSERT_EQ(stage.Count(), static_cast<int>(model.size())) << c.name << " update " << i;
        // The model has at least one word after any update, so this modulo is never by zero.
        const int k = static_cast<int>(rng() % model.size());
        ASSERT_EQ(stage.WordText(k), model[k].text) << c.name << " update " << i;
      }
    }
    const auto& words = stage.Words();
    ASSERT_EQ(words.size(), model.size()) << c.name;
    for (size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(words[i].text, model[i].text) << c.name << " at " << i;
      ASSERT_EQ(words[i].clearCount, model[i].clearCount) << c.name << " " << words[i].text;
    }
  }
}

// Each case loads a list, applies updates and checks the whole file text. Case two: "a" goes in
// with 0, then +70000 clamps to 0xFFFF, giving "8000ffff". Case four: the empty word sorts first,
// so its line starts with the tab.
TEST(CWordStage, TheWeakListTextHasTheNewWordsInPlace) {
  // The text is written before the new words join the list.
  struct Case {
    std::vector<const char*> list;
    std::vector<std::pair<const char*, int>> updates;
    const char* text;
  };
  const Case cases[] = {
      {{"b\t80000003", "d"}, {{"c", -1}, {"a", 1}, {"e", 2}, {"d", 4}},
       "a\t80000000\r\nb\t80000003\r\nc\t80000000\r\nd\t80000004\r\ne\t80000000\r\n"},
      {{"b"}, {{"a", 0}, {"a", 70000}}, "a\t8000ffff\r\nb\t80000000\r\n"},
      {{"b\t80000001"}, {{"b", -1}}, "b\t80000000\r\n"},
      {{}, {{"zz", 1}, {"z", 1}, {"", 1}}, "\t80000000\r\nz\t80000000\r\nzz\t80000000\r\n"},
  };
  for (const Case& c : cases) {
    CWordStage stage;
    strs lines;
    for (const char* l : c.list) lines.Add(l);
    if (!lines.empty()) {
      ASSERT_TRUE(stage.Load(lines, 0)) << c.text;
    }
    for (const auto& [word, delta] : c.updates) stage.UpdateWeak(word, delta);
    EXPECT_EQ(stage.WeakListText(), str("\t<TYPE WEAK>\r\n") + c.text) << c.text;
    // Reading the list afterwards finds the same words.
    str again = "\t<TYPE WEAK>\r\n";
    // Building the text again from Words() must give the same string, so reading the list after
    // WeakListText neither loses nor reorders words.
    for (const CWord& w : stage.Words())
      again += w.text + Format("\t%08x\r\n", 0x80000000u + static_cast<uint32_t>(w.clearCount));
    EXPECT_EQ(again, stage.WeakListText()) << c.text;
  }
}

// With threshold 5, "a" (5) and "c" (7) are returned in list order and removed, while "b" (4) and
// "d" (0) stay. A second call finds nothing.
TEST(CWordStage, TakeOvercomeRemovesWordsAtTheThreshold) {
  SetOvercomeThreshold(5);
  CWordStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"a\t80000005", "b\t80000004", "c\t80000007", "d"}), 0));
  EXPECT_EQ(stage.TakeOvercome(), (strs{"a", "c"}));
  ASSERT_EQ(stage.Count(), 2);
  EXPECT_EQ(stage.WordText(0), "b");
  EXPECT_EQ(stage.WordText(1), "d");
  EXPECT_TRUE(stage.TakeOvercome().empty());
}

TEST(CWordStage, SaveWeakWritesTheWeakListFormat) {
  test::TempProgramFolder folder;
  CWordStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"b"}), 0));
  stage.UpdateWeak("a", 0);
  for (int i = 0; i < 12; ++i) stage.UpdateWeak("a", 1);
  ASSERT_TRUE(stage.SaveWeak("weak.mon"));
  // "a" goes in with 0 and is raised twelve times, so its line reads 0x8000000c; the file is CR LF
  // throughout.
  EXPECT_EQ(folder.Get("weak.mon"), "\t<TYPE WEAK>\r\na\t8000000c\r\nb\t80000000\r\n");

  // Into a folder that does not exist.
  EXPECT_FALSE(stage.SaveWeak("missing\\weak.mon"));
  EXPECT_FALSE(FileExists("missing\\weak.mon"));
  // And why, for the caller's note.
  std::string error;
  // On failure the error text names the path, here containing "missing".
  EXPECT_FALSE(stage.SaveWeak("missing\\weak.mon", &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// Both stage kinds are checked. A list holding only the empty word must make Generate return false
// rather than loop, and adding "ab" makes it succeed.
TEST(CWordStage, EmptyWordsAloneCannotFillARun) {
  // UpdateWeak("") is the only way to get an empty word; a list of just that must not spin.
  for (bool weak : {false, true}) {
    std::unique_ptr<CWordStage> stage;
    if (weak)
      stage = std::make_unique<CWeakStage>();
    else
      stage = std::make_unique<CWordStage>();
    stage->UpdateWeak("", -1);
    ASSERT_EQ(stage->Count(), 1);
    strs out;
    EXPECT_FALSE(stage->Generate(out, 10)) << weak;
    // With another word there is progress again.
    stage->UpdateWeak("ab", 0);
    test::SeedSources(5);
    EXPECT_TRUE(stage->Generate(out, 10)) << weak;
    EXPECT_GE(TotalChars(out), 10u);
  }
}

// ---------------------------------------------------------------- weak-word source

TEST(CWeakStage, EachChosenWordComesBackThresholdPlusOneTimes) {
  // With threshold 5, each chosen word comes back six times. Two two-character words give 24
  // characters in the bag, and only ten words (20 characters) are taken.
  SetOvercomeThreshold(5);
  test::SeedSources(21);
  CWeakStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"\t<TYPE WEAK>", "あい\t80000000", "うえ\t80000000", "おか\t80000001"}), 0));
  strs out;
  ASSERT_TRUE(stage.Generate(out, 20));
  // Two words six times each fill the bag (24 >= 20); ten of those twelve come out.
  ASSERT_EQ(out.size(), 10u);
  std::map<str, int> counts;
  for (const str& p : out) ++counts[p];
  EXPECT_EQ(counts.size(), 2u);
  for (const auto& [word, n] : counts) EXPECT_LE(n, 6) << test::U8(word);
}

// Blanks do not count toward the length: 12 one-character words plus two blanks make 14 pieces.
TEST(CWeakStage, OneCharacterWordsGetUncountedBlanks) {
  SetOvercomeThreshold(5);
  test::SeedSources(2);
  CWeakStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"あ", "い", "う"}), 0));
  strs out;
  ASSERT_TRUE(stage.Generate(out, 12));
  ASSERT_EQ(out.size(), 14u);
  EXPECT_EQ(out[5], " ");
  EXPECT_EQ(out[11], " ");
  EXPECT_EQ(TotalChars(out), 14u);  // 12 characters and the two blanks
}

// Threshold 0 means each chosen word appears once, so three two-character words fill length 6 with
// no repeats.
TEST(CWeakStage, ThresholdZeroGivesEveryChosenWordOncePerPass) {
  SetOvercomeThreshold(0);
  test::SeedSources(4);
  CWeakStage stage;
  ASSERT_TRUE(stage.Load(SjLines({"ab", "cd", "ef"}), 0));
  strs out;
  ASSERT_TRUE(stage.Generate(out, 6));
  std::set<str> distinct(out.begin(), out.end());
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(distinct.size(), 3u);
  SetOvercomeThreshold(5);
}

// A very large threshold and a negative one must both still end with exactly 10 characters.
TEST(CWeakStage, OutOfRangeThresholdsStillEnd) {
  for (int threshold : {0x7FFFFFFF, -3}) {
    SetOvercomeThreshold(threshold);
    test::SeedSources(9);
    CWeakStage stage;
    ASSERT_TRUE(stage.Load(SjLines({"ab", "cd"}), 0));
    strs out;
    ASSERT_TRUE(stage.Generate(out, 10)) << threshold;
    EXPECT_EQ(TotalChars(out), 10u) << threshold;
  }
  SetOvercomeThreshold(5);
}

// A weak stage with no words fails; once loaded, length 0 succeeds and adds nothing.
TEST(CWeakStage, LengthZeroAndEmptySource) {
  CWeakStage stage;
  strs out;
  EXPECT_FALSE(stage.Generate(out, 10));
  ASSERT_TRUE(stage.Load(SjLines({"ab"}), 0));
  EXPECT_TRUE(stage.Generate(out, 0));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(stage.SupportsWeak());
}

}  // namespace
}  // namespace uchiko
