// The method files and the Japanese word list of the program folder work together.
#include <gtest/gtest.h>

#include <filesystem>

#include "helpers/test_util.h"
#include "input/input_test_util.h"
#include "input/key_method_roma.h"
#include "input/roma.h"
#include "input/typing_run.h"
#include "platform/file_system.h"
#include "sources/word_stage.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

class ShippedData : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = ProgramFolder();
    SetProgramFolder(UCHIKO_PROGRAM_DIR);
  }
  void TearDown() override { SetProgramFolder(previous_); }

private:
  std::string previous_;
};

TEST_F(ShippedData, EveryMethodFileLoads) {
  size_t tables = 0, definitions = 0;
  for (const DirEntry& e : ListDirectory(SJ("ローマ字"))) {
    if (e.directory || e.name == "keydef.txt" || e.name == "_SelectFile.txt") continue;
    str path = JoinPath(SJ("ローマ字"), e.name);
    strs lines;
    ASSERT_EQ(ReadLines(lines, path), 0) << U8(path);
    bool keyDefinition = !lines.empty() && CRoma::IsKeyDefinitionHeader(lines[0]);
    CRoma roma;
    EXPECT_TRUE(roma.LoadFile(path)) << U8(path);
    EXPECT_EQ(roma.FileName(), path);
    EXPECT_EQ(dynamic_cast<CKeyMethodRoma*>(roma.Method()) == nullptr, keyDefinition) << U8(path);
    ++(keyDefinition ? definitions : tables);
  }
  EXPECT_GE(tables, 1u);
  EXPECT_GE(definitions, 1u);
}

// A spelling for a word made from the table alone: the longest kana head with a plain
// entry, the doubled consonant before a consonant, "nn"-style entries for ん.
std::string SpellFromTable(const CKeyMethodRoma& m, const str& word) {
  str text = ToHiragana(word, true);  // the table's own form of ヴ
  std::vector<str> chars;
  for (size_t i = 0; i < text.size();) {
    size_t next = NextCharIndex(text, i);
    chars.push_back(text.substr(i, next - i));
    i = next;
  }
  size_t longest = 1;
  for (const auto& [kana, e] : m.Entries()) longest = std::max(longest, CharCount(kana));
  auto plain = [&](const str& kana) -> const str* {
    auto [from, to] = m.Entries().equal_range(kana);
    for (auto it = from; it != to; ++it)
      if (!it->second.followed) return &it->second.romaji;
    return nullptr;
  };
  auto unit = [&](size_t i, size_t& used) -> std::string {
    if (!IsLeadByte(static_cast<unsigned char>(chars[i][0]))) {
      used = 1;
      return chars[i];
    }
    for (size_t n = std::min(longest, chars.size() - i); n >= 1; --n) {
      str head;
      for (size_t k = 0; k < n; ++k) head += chars[i + k];
      if (const str* r = plain(head)) {
        used = n;
        return *r;
      }
    }
    used = 0;
    return "";
  };
  std::string out;
  for (size_t i = 0; i < chars.size();) {
    size_t used = 0;
    if (chars[i] == SJ("っ") && i + 1 < chars.size()) {
      std::string next = unit(i + 1, used);
      char c = next.empty() ? 0 : next[0];
      bool blocked = false;
      for (const auto& [kana, e] : m.Entries())
        blocked |= e.romaji.size() >= 2 && e.romaji[0] == c && e.romaji[1] == c;
      if (c >= 'b' && c <= 'z' && std::string("eiou").find(c) == std::string::npos && !blocked) {
        out += c;
        ++i;
        continue;
      }
    }
    std::string s = unit(i, used);
    if (used == 0) return "";
    out += s;
    i += used;
  }
  return out;
}

TEST_F(ShippedData, EveryJapaneseWordTypesWithTheRomajiTableWithoutMisses) {
  CRoma roma;
  ASSERT_TRUE(roma.LoadFile(SJ("ローマ字\\msime.rom")));
  const auto& table = dynamic_cast<const CKeyMethodRoma&>(*roma.Method());

  strs lines;
  ASSERT_EQ(ReadLines(lines, SJ("問題\\j_日本語.mon")), 0);
  CWordStage words;
  ASSERT_TRUE(words.Load(lines, 0));
  ASSERT_GT(words.Count(), 0);

  std::vector<std::string> failures;
  for (int w = 0; w < words.Count(); ++w) {
    str word = words.WordText(w);
    std::string keys = SpellFromTable(table, word);
    if (keys.empty()) {
      failures.push_back(U8(word) + ": no spelling in the table");
      continue;
    }
    CTypingRun run(roma, word, false);
    for (char c : keys) {
      TKeyState press = test::PressOf(c);
      run.Key(press);
      run.Key(test::ReleaseOf(static_cast<uint8_t>(press.code)));
    }
    if (!run.Finished() || run.Misses() != 0 || run.Done() != word)
      failures.push_back(U8(word) + " typed as " + keys + ": " + U8(run.Done()) + ", " +
                         std::to_string(run.Misses()) + " misses");
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " words fail, first: " << failures[0];
}

// With the shipped table, っ is typed by a doubled consonant letter and by nothing else
// typed twice.
TEST_F(ShippedData, OnlyDoubledConsonantsTypeSmallTsuWithTheRomajiTable) {
  CRoma roma;
  ASSERT_TRUE(roma.LoadFile(SJ("ローマ字\\msime.rom")));
  struct Case {
    const char* expected;
    const char* keys;
    bool typed;  // the whole text without a miss
  } cases[] = {
      {"あっあ", "aaa", false}, {"いっい", "iii", false}, {"っう", "uu", false},
      {"っえ", "ee", false},    {"っお", "oo", false},    {"あっ。", "a..", false},
      {"っ、", ",,", false},    {"っー", "--", false},    {"っ1", "11", false},
      {"っな", "nn", false},    // nn is ん
      {"っか", "kka", true},    {"った", "tta", true},    {"っさ", "ssa", true},
      {"っち", "cchi", true},   {"っぱ", "ppa", true},    {"っや", "yya", true},
      {"っわ", "wwa", true},    {"っは", "hha", true},    {"っふぁ", "ffa", true},
      {"っじゃ", "jja", true},  {"っが", "gga", true},    {"っざ", "zza", true},
      {"っだ", "dda", true},    {"っば", "bba", true},    {"っま", "mma", true},
      {"っら", "rra", true},    {"っヴぁ", "vva", true},  {"っくぁ", "qqa", true},
      {"っぁ", "xxa", true},    {"っぁ", "lla", true},
  };
  for (const Case& c : cases) {
    CTypingRun run(roma, SJ(c.expected), false);
    for (char k : std::string_view(c.keys)) {
      TKeyState press = test::PressOf(k);
      run.Key(press);
      run.Key(test::ReleaseOf(static_cast<uint8_t>(press.code)));
    }
    bool typed = run.Finished() && run.Misses() == 0;
    EXPECT_EQ(typed, c.typed) << c.expected << " / " << c.keys << ": " << U8(run.Done());
  }
}

// Types `keys` (one press and release per character, Shift for capitals and shifted marks)
// against `expected`; true when the run finishes without a miss.
bool TypesWithoutMiss(CRoma& roma, const str& expected, std::string_view keys, std::string* done) {
  CTypingRun run(roma, expected, false);
  for (char k : keys) {
    TKeyState press = test::PressOf(k);
    run.Key(press);
    run.Key(test::ReleaseOf(static_cast<uint8_t>(press.code)));
  }
  *done = U8(run.Done());
  return run.Finished() && run.Misses() == 0;
}

// Full-width letters and digits by their own keys, Japanese marks by the key nearest to them,
// and the spellings typists of other IMEs bring along.
TEST_F(ShippedData, RomajiTableTypesFullWidthCharactersMarksAndOtherImeSpellings) {
  CRoma roma;
  ASSERT_TRUE(roma.LoadFile(SJ("ローマ字\\msime.rom")));
  struct Case {
    std::string expected;  // UTF-8
    std::string keys;
    bool typed;  // the whole text without a miss
  };
  std::vector<Case> cases = {
      // marks
      {"【", "[", true},   {"】", "]", true},   {"〔", "[", true},   {"〕", "]", true},
      {"〈", "[", true},   {"〉", "]", true},   {"〈", "<", true},   {"〉", ">", true},
      {"《", "[", true},   {"》", "]", true},   {"《", "<", true},   {"》", ">", true},
      {"『", "[", true},   {"』", "]", true},   {"「", "[", true},   {"」", "]", true},
      {"“", "\"", true},  {"”", "\"", true},  {"〃", "\"", true},  {"―", "-", true},
      {"‐", "-", true},    {"〇", "0", true},   {"※", "*", true},   {"×", "*", true},
      {"～", "~", true},   {"々", "onaji", true}, {"〆", "shime", true},
      {"【】", "][", false},  // each bracket by the key on its own side
      {"《", ">", false},
      // っ before ち by "tch", besides the doubled consonants
      {"っち", "tchi", true},  {"っちゃ", "tcha", true}, {"っちゅ", "tchu", true},
      {"っちょ", "tcho", true}, {"っちぇ", "tche", true}, {"まっちゃ", "matcha", true},
      {"ぼっちゃん", "botchann", true}, {"っち", "cchi", true}, {"っち", "tti", true},
      {"っち", "tchu", false},
      // the other IME's spellings of foreign sounds, next to this table's own
      {"てぃ", "t'i", true},   {"てぃ", "thi", true},   {"でぃ", "d'i", true},   {"でぃ", "dhi", true},
      {"とぅ", "t'u", true},   {"とぅ", "twu", true},   {"どぅ", "d'u", true},   {"どぅ", "dwu", true},
      {"てゅ", "t'yu", true},  {"てゅ", "thu", true},   {"でゅ", "d'yu", true},  {"でゅ", "dhu", true},
      {"くぃ", "kwi", true},   {"くぇ", "kwe", true},   {"くぉ", "kwo", true},   {"くぁ", "kwa", true},
      {"パーティー", "pa-t'i-", true}, {"ディスク", "d'isuku", true}, {"クォーツ", "kwo-tu", true},
      {"てぃ", "t'e", false},
      {"ａｂ", "ba", false},  // each letter by its own key only
  };
  // Letters and digits: the full-width character by its own key, capitals with Shift. Input
  // is folded to small letters, so a capital is also typed without Shift.
  // ｎ takes nn: a spelling of n alone would forbid every n’ spelling of ん ("nka").
  for (int i = 0; i < 26; ++i) {
    const std::string small(1, static_cast<char>('a' + i)), capital(1, static_cast<char>('A' + i));
    const bool n = small == "n";
    cases.push_back({U8(CodeToText(0x8281 + i)), n ? "nn" : small, true});
    cases.push_back({U8(CodeToText(0x8260 + i)), n ? "NN" : capital, true});
    cases.push_back({U8(CodeToText(0x8260 + i)), n ? "nn" : small, true});
  }
  cases.push_back({"ｎ", "n", false});
  cases.push_back({"んか", "nka", true});
  cases.push_back({"きんえん", "kin'enn", true});
  for (int d = 0; d < 10; ++d)
    cases.push_back({U8(CodeToText(0x824F + d)), std::to_string(d), true});

  for (const Case& c : cases) {
    std::string done;
    EXPECT_EQ(TypesWithoutMiss(roma, SJ(c.expected), c.keys, &done), c.typed)
        << c.expected << " / " << c.keys << ": " << done;
  }
}

}  // namespace
}  // namespace uchiko
