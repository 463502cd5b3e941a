// The key-definition files and the key-name file of the program folder: they load, name only
// known keys, and type the shipped Japanese word list key by key without a miss.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "helpers/test_util.h"
#include "input/input_test_util.h"
#include "input/key_method_mayu.h"
#include "input/key_names.h"
#include "input/keyboard.h"
#include "input/roma.h"
#include "input/typing_run.h"
#include "platform/file_system.h"
#include "sources/word_stage.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;
using M = CKeyMethodMayu;

class ShippedKeyDefinitions : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = ProgramFolder();
    SetProgramFolder(UCHIKO_PROGRAM_DIR);
    auto names = std::make_shared<CKeyNames>();
    ASSERT_TRUE(names->LoadFile(KeyNameFilePath()));
    names_ = names;
  }
  void TearDown() override { SetProgramFolder(previous_); }

  // Loads a file of the program folder through the holder. The program's key names are read
  // once per process, from whichever folder was the program folder then (another test may
  // have had a temporary one), so the method is then read again with this folder's names.
  bool Load(CRoma& roma, const char* utf8Path) {
    str path = SJ(utf8Path);
    if (!roma.LoadFile(path)) return false;
    auto* method = dynamic_cast<M*>(roma.Method());
    strs lines;
    if (!method || ReadLines(lines, path) != 0) return false;
    *method = M(names_);
    return method->Load(lines);
  }

  // Plays keys named as the tool takes them: +NAME holds a key, -NAME releases it, NAME
  // presses and releases it.
  void Play(CTypingRun& run, std::string_view keys) {
    strs words;
    Split(words, SJ(keys), " ", true);
    for (const str& w : words) {
      bool press = w[0] != '-', release = w[0] != '+';
      str name = press && release ? w : w.substr(1);
      uint32_t vk = names_->Code(name);
      ASSERT_TRUE(vk > 0 && vk < 256) << U8(name);
      if (press) Step(run, static_cast<uint8_t>(vk), true);
      if (release) Step(run, static_cast<uint8_t>(vk), false);
    }
  }

  void Step(CTypingRun& run, uint8_t vk, bool down) {
    down ? keyboard_.Press(vk) : keyboard_.Release(vk);
    input_.Update(vk);
    run.Key(input_.Event());
  }

  std::shared_ptr<const CKeyNames> names_;
  CSimulatedKeyboard keyboard_{kJapaneseKeyboardType};
  CKeyboardSourceScope layout_{&keyboard_};
  CKeyInput input_{&keyboard_};

private:
  std::string previous_;
};

std::vector<str> KeyDefinitionFiles() {
  std::vector<str> out;
  for (const DirEntry& e : ListDirectory(SJ("ローマ字"))) {
    str path = JoinPath(SJ("ローマ字"), e.name);
    strs lines;
    if (!e.directory && ReadLines(lines, path) == 0 && !lines.empty() &&
        CRoma::IsKeyDefinitionHeader(lines[0]))
      out.push_back(path);
  }
  return out;
}

TEST_F(ShippedKeyDefinitions, EveryFileLoadsAndNamesOnlyKnownKeys) {
  std::vector<str> files = KeyDefinitionFiles();
  EXPECT_GE(files.size(), 2u);
  for (const str& path : files) {
    SCOPED_TRACE(U8(path));
    CRoma roma;
    ASSERT_TRUE(Load(roma, U8(path).c_str()));
    const auto& m = dynamic_cast<const M&>(*roma.Method());
    ASSERT_NE(m.FindKeymap(M::kGlobal), nullptr);
    for (const auto& [name, km] : m.Keymaps()) {
      // An unknown key name reads as code 0.
      EXPECT_EQ(km.mods.count(0), 0u) << U8(name);
      for (const auto& [from, to] : km.subst) EXPECT_TRUE(from != 0 && to != 0) << U8(name);
      for (const auto& [pattern, events] : km.defs) {
        std::string where = U8(name) + " " + U8(m.PatternText(pattern));
        EXPECT_NE(pattern.key, 0u) << where;
        EXPECT_EQ(pattern.mods.count(0), 0u) << where;
        EXPECT_FALSE(events.empty()) << where;
        for (const M::TEvent& e : events) {
          if (e.kind == M::kEventChar) {
            EXPECT_TRUE(e.value == 8 || !CodeToText(e.value).empty()) << where;
          } else if (e.kind == M::kEventPrefix) {
            EXPECT_NE(m.FindKeymap(e.name), nullptr) << where;
          }
        }
      }
    }
  }
}

TEST_F(ShippedKeyDefinitions, SelectionListNamesFilesThatLoad) {
  strs lines;
  ASSERT_EQ(ReadLines(lines, SJ("ローマ字\\_SelectFile.txt")), 0);
  std::set<str> listed;
  for (const str& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    strs fields;
    Split(fields, line, "\t", true);
    str path = JoinPath(SJ("ローマ字"), fields[0]);
    CRoma roma;
    EXPECT_TRUE(roma.LoadFile(path)) << U8(path);
    listed.insert(path);
  }
  for (const str& path : KeyDefinitionFiles()) EXPECT_EQ(listed.count(path), 1u) << U8(path);
}

TEST_F(ShippedKeyDefinitions, KeyNameFileNamesEveryLock) {
  for (int n = 0; n < M::kLockCount; ++n) {
    EXPECT_EQ(names_->Code(Format("LOCK%d", n)), M::kLockCode + static_cast<uint32_t>(n));
    EXPECT_EQ(names_->Name(M::kLockCode + static_cast<uint32_t>(n)), Format("LOCK%d", n));
  }
  // The pseudo names of the pattern syntax are no key names.
  EXPECT_EQ(names_->Code("U"), 0x55u);
  EXPECT_EQ(names_->Code("D"), 0x44u);
}

// ---------------------------------------------------------------- JIS kana layout

// The kana engraved on a Japanese keyboard, by key name: plain and with Shift.
struct TKanaKey {
  const char* key;
  const char* plain;
  const char* shifted;
};
constexpr TKanaKey kJisKana[] = {
    {"1", "ぬ", ""},       {"2", "ふ", ""},       {"3", "あ", "ぁ"},      {"4", "う", "ぅ"},
    {"5", "え", "ぇ"},     {"6", "お", "ぉ"},     {"7", "や", "ゃ"},      {"8", "ゆ", "ゅ"},
    {"9", "よ", "ょ"},     {"0", "わ", "を"},     {"Minus", "ほ", ""},    {"Caret", "へ", ""},
    {"Yen", "ー", ""},     {"Q", "た", ""},       {"W", "て", ""},        {"E", "い", "ぃ"},
    {"R", "す", ""},       {"T", "か", ""},       {"Y", "ん", ""},        {"U", "な", ""},
    {"I", "に", ""},       {"O", "ら", ""},       {"P", "せ", ""},        {"Atmark", "゛", ""},
    {"LeftSquareBracket", "゜", "「"},            {"A", "ち", ""},        {"S", "と", ""},
    {"D", "し", ""},       {"F", "は", ""},       {"G", "き", ""},        {"H", "く", ""},
    {"J", "ま", ""},       {"K", "の", ""},       {"L", "り", ""},        {"Semicolon", "れ", ""},
    {"Colon", "け", ""},   {"RightSquareBracket", "む", "」"},            {"Z", "つ", "っ"},
    {"X", "さ", ""},       {"C", "そ", ""},       {"V", "ひ", ""},        {"B", "こ", ""},
    {"N", "み", ""},       {"M", "も", ""},       {"Comma", "ね", "、"},  {"Period", "る", "。"},
    {"Slash", "め", "・"}, {"Ro", "ろ", ""},      {"Space", "　", ""},
};

// The keys that type a text on the JIS kana layout: a voiced kana is its plain kana and ゛,
// a semi-voiced one its plain kana and ゜. Characters no key gives are collected in `missing`.
std::string JisKeys(const str& text, std::string& missing) {
  static const std::map<str, std::string> keys = [] {
    std::map<str, std::string> k;
    for (const TKanaKey& kk : kJisKana) {
      k.emplace(SJ(kk.plain), kk.key);
      if (*kk.shifted) k.emplace(SJ(kk.shifted), std::string("+Shift ") + kk.key + " -Shift");
    }
    auto marked = [&k](const char* with, const char* without, const char* mark) {
      str w = SJ(with), wo = SJ(without);
      for (size_t i = 0; i < CharCount(w); ++i)
        k.emplace(SubChars(w, i, 1), k.at(SubChars(wo, i, 1)) + " " + mark);
    };
    marked("がぎぐげござじずぜぞだぢづでどばびぶべぼ", "かきくけこさしすせそたちつてとはひふへほ",
           "Atmark");
    marked("ぱぴぷぺぽ", "はひふへほ", "LeftSquareBracket");
    marked("ヴ", "う", "Atmark");
    return k;
  }();
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t next = NextCharIndex(text, i);
    str ch = text.substr(i, next - i);
    auto it = keys.find(ch);
    if (it == keys.end()) {
      missing += U8(ch);
    } else {
      out += it->second + " ";
    }
    i = next;
  }
  return out;
}

TEST_F(ShippedKeyDefinitions, EveryJapaneseWordTypesOnTheJisKanaLayoutWithoutMisses) {
  CRoma roma;
  ASSERT_TRUE(Load(roma, "ローマ字\\kana_jis.def"));
  strs lines;
  ASSERT_EQ(ReadLines(lines, SJ("問題\\j_日本語.mon")), 0);
  CWordStage words;
  ASSERT_TRUE(words.Load(lines, 0));
  ASSERT_GT(words.Count(), 0);

  std::vector<std::string> failures;
  str all;
  std::string allKeys;
  for (int w = 0; w < words.Count(); ++w) {
    str word = words.WordText(w);
    std::string missing;
    std::string keys = JisKeys(ToHiragana(word), missing);
    if (!missing.empty()) {
      failures.push_back(U8(word) + ": no key for " + missing);
      continue;
    }
    CTypingRun run(roma, word, false);
    Play(run, keys);
    if (!run.Finished() || run.Misses() != 0)
      failures.push_back(U8(word) + " typed as " + keys + ": " + U8(run.Done()) + ", " +
                         std::to_string(run.Misses()) + " misses");
    all += word;
    allKeys += keys;
  }
  ASSERT_TRUE(failures.empty()) << failures.size() << " words fail, first: " << failures[0];

  // The whole list as one run: the look-ahead then also sees the next words.
  for (bool correction : {false, true}) {
    CTypingRun run(roma, all, correction);
    Play(run, allKeys);
    EXPECT_TRUE(run.Finished()) << correction;
    EXPECT_EQ(run.Misses(), 0u) << correction;
  }
}

TEST_F(ShippedKeyDefinitions, JisKanaLayoutTypesEveryKanaAndMark) {
  CRoma roma;
  ASSERT_TRUE(Load(roma, "ローマ字\\kana_jis.def"));
  str text = SJ("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ"
                "らりるれろわをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽヴ"
                "ぁぃぅぇぉゃゅょっー、。「」・　カタカナ");
  std::string missing;
  std::string keys = JisKeys(ToHiragana(text), missing);
  ASSERT_EQ(missing, "");
  CTypingRun run(roma, text, false);
  Play(run, keys);
  EXPECT_TRUE(run.Finished());
  EXPECT_EQ(run.Misses(), 0u);
  EXPECT_EQ(run.Done(), text);
}

TEST_F(ShippedKeyDefinitions, JisKanaWrongKeysAreCorrected) {
  CRoma roma;
  ASSERT_TRUE(Load(roma, "ローマ字\\kana_jis.def"));
  // か then the semi-voiced mark cannot become が: one miss, removed before the next key.
  CTypingRun run(roma, SJ("がき"), false);
  Play(run, "T");
  EXPECT_EQ(run.LastJudge(), 0);
  Play(run, "LeftSquareBracket");
  EXPECT_EQ(run.LastJudge(), -1);
  Play(run, "Atmark G");
  EXPECT_TRUE(run.Finished());
  EXPECT_EQ(run.Misses(), 1u);
}

// ---------------------------------------------------------------- NICOLA

TEST_F(ShippedKeyDefinitions, NicolaWordsWithThumbShift) {
  struct Case {
    const char* word;
    const char* keys;
  } cases[] = {
      {"がっこう", "+Henkan W -Henkan +Henkan Semicolon -Henkan R A"},
      {"ぱぴぷぺぽ", "+Muhenkan Y P N Comma L -Muhenkan"},  // the thumb held on
      {"ヴァイオリン", "+Henkan A -Henkan +Muhenkan Q -Muhenkan L +Henkan J -Henkan "
                       "+Muhenkan E -Muhenkan Semicolon"},
      {"でんしゃ", "+Space D -Space Semicolon S +Muhenkan R -Muhenkan"},  // Space is a thumb
      {"にほんご", "+Henkan U -Henkan Period Semicolon +Henkan R -Henkan"},
      {"つくえ、ゆめ。", "O I +Muhenkan W -Muhenkan Atmark +Henkan M -Henkan N Q"},
  };
  CRoma roma;
  ASSERT_TRUE(Load(roma, "ローマ字\\nicola.def"));
  for (const Case& c : cases) {
    CTypingRun run(roma, SJ(c.word), false);
    Play(run, c.keys);
    EXPECT_TRUE(run.Finished()) << c.word << ": " << U8(run.Done());
    EXPECT_EQ(run.Misses(), 0u) << c.word;
  }
}

TEST_F(ShippedKeyDefinitions, NicolaThumbAfterTheKeyIsTooLate) {
  CRoma roma;
  ASSERT_TRUE(Load(roma, "ローマ字\\nicola.def"));
  // No time window: W before the thumb is か, and no key turns か into が.
  CTypingRun run(roma, SJ("が"), false);
  Play(run, "+W");
  EXPECT_EQ(run.LastJudge(), -1);
  EXPECT_EQ(U8(run.Display()), "か");
  // The thumb goes down while W is still held: the wrong か goes, nothing new comes.
  Play(run, "+Henkan -W -Henkan");
  EXPECT_EQ(run.LastJudge(), 0);
  EXPECT_EQ(U8(run.Display()), "");
  Play(run, "+Henkan W -Henkan");
  EXPECT_TRUE(run.Finished());
  EXPECT_EQ(run.Misses(), 1u);
}

}  // namespace
}  // namespace uchiko
