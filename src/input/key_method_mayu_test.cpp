/*
 * Tests the key-definition input method, covering the names of keys and modifiers, the parsing of
 * a definition file into keymaps, patterns, substitutions and events, and the engine that turns
 * key events into text, keymap switches and lock toggles. The engine also judges that text against
 * an expected string, looking ahead through prefix keymaps. Helpers build a method from a
 * definition body with a fixed key-name table, and build key states with a changed key plus held
 * keys. Engine tests feed keys through KeyInput and then read Display, State or Judge. The last
 * tests go through the CRoma holder and a CTypingRun.
 */
#include "input/key_method_mayu.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "helpers/test_util.h"
#include "input/input_test_util.h"
#include "input/roma.h"
#include "input/typing_run.h"

namespace uchiko {
namespace {

using test::Lines;
using test::SJ;
using test::U8;
using M = CKeyMethodMayu;

// Each letter's code is its ASCII value, the same value TestNames gives the letter, so Pat('B')
// and Pat(kA) use the same kind of code.
constexpr uint32_t kA = 0x41, kD = 0x44, kK = 0x4B, kL = 0x4C, kP = 0x50, kS = 0x53, kU = 0x55,
                   kX = 0x58;
// These values match the Shift, Henkan, Space and BackSpace lines that TestNames loads.
constexpr uint32_t kShift = 0x10, kHenkan = 0x1C, kSpace = 0x20, kBack = 0x08;

// The table is built once, on the first call, through a function-local static, and every method in
// the file shares it.
std::shared_ptr<const CKeyNames> TestNames() {
  static const std::shared_ptr<const CKeyNames> names = [] {
    auto n = std::make_shared<CKeyNames>();
    str text;
    // Each letter maps to its own code, so 'K' gives the line "K 0x4B".
    for (char c = 'A'; c <= 'Z'; ++c) text += Format("%c 0x%02X\n", c, c);
    // LOCK0..LOCK9 map to 0x20000..0x20009, so "Lock3" in the key-names test resolves to 0x20003.
    for (int i = 0; i < 10; ++i) text += Format("LOCK%d 0x%X\n", i, 0x20000 + i);
    text += "Shift 0x10\nHenkan 0x1C\nSpace 0x20\nBackSpace 8\n";
    n->Load(Lines(text));
    return n;
  }();
  return names;
}

// A method loaded from the body of a key-definition file (UTF-8, without the header).
M Loaded(std::string_view body) {
  M m(TestNames());
  // The header line is prepended so the body is read as a key-definition file. A failed Load is
  // recorded as a test failure, but the method is still returned.
  EXPECT_TRUE(m.Load(Lines("\t<romtype mayu>\n" + std::string(body))));
  return m;
}

// Key events as the keyboard tracker builds them: the key, and the keys held meanwhile.
TKeyState Down(uint32_t vk, std::initializer_list<uint32_t> held = {}) {
  // The changed key comes from the TKeyState constructor. Held keys are only marked kDown, so
  // EventPattern treats them as held rather than as the key of the event.
  TKeyState ks(vk);
  for (uint32_t h : held) ks[h] = TKeyState::kDown;
  return ks;
}
TKeyState Up(uint32_t vk, std::initializer_list<uint32_t> held = {}) {
  // Starts from an empty state and marks only vk as released, so the event's key is a release.
  TKeyState ks;
  ks[vk] = TKeyState::kReleased;
  for (uint32_t h : held) ks[h] = TKeyState::kDown;
  return ks;
}

// A pattern is a key code plus the set of modifier codes active with it. Key 0 stands for a
// modifier pressed or released alone.
M::TPattern Pat(uint32_t key, M::TModSet mods = {}) { return {key, std::move(mods)}; }
// The value is the character code of the first character of the SJ form of the text.
M::TEvent Char(const char* utf8) { return {M::kEventChar, CharCodeAt(SJ(utf8), 0), 0, {}}; }
M::TEvent Toggle(uint32_t lock, int mode) { return {M::kEventToggle, lock, mode, {}}; }
M::TEvent Prefix(const char* name) { return {M::kEventPrefix, 0, 0, name}; }

// Looks only at the named keymap's own defs and never at its parents. Returns null when either the
// keymap or the pattern is absent.
const M::TEvents* Def(const M& m, std::string_view keymap, const M::TPattern& p) {
  const M::TKeyMap* km = m.FindKeymap(keymap);
  if (!km) return nullptr;
  auto it = km->defs.find(p);
  return it == km->defs.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- key names

TEST(KeyNameFile, ModifierNamesAndTraceNames) {
  M m(TestNames());
  // Names are trimmed and matched without regard to case, so " shift " finds Shift.
  EXPECT_EQ(m.KeyCode(" shift "), kShift);
  EXPECT_EQ(m.KeyCode("U"), 0x55u);  // a key name; only as a modifier is it "released"
  // As modifiers, "u" and "d" are read as the release and press markers, and unknown names give 0.
  EXPECT_EQ(m.ModifierCode(" u\t"), M::kUpCode);
  EXPECT_EQ(m.ModifierCode("d"), M::kDownCode);
  EXPECT_EQ(m.ModifierCode("Lock3"), 0x20003u);
  EXPECT_EQ(m.ModifierCode("Nothing"), 0u);

  // CodeName gives upper-case trace names for known codes, "?" plus two hex digits for unknown
  // ones, and an empty string for 0.
  EXPECT_EQ(m.CodeName(0), "");
  EXPECT_EQ(m.CodeName(M::kUpCode), "Up");
  EXPECT_EQ(m.CodeName(M::kDownCode), "Dn");
  EXPECT_EQ(m.CodeName(kHenkan), "HENKAN");
  EXPECT_EQ(m.CodeName(0xE5), "?E5");
  // The pattern text is the key in two hex digits, then its name, then the modifier names joined
  // by "-". For example, Shift, Up and LOCK1 give "SHIFT-Up-LOCK1".
  EXPECT_EQ(m.PatternText(Pat(kA)), "(41:A)");
  EXPECT_EQ(m.PatternText(Pat(kA, {kShift, M::kUpCode, 0x20001})), "(41:A:SHIFT-Up-LOCK1)");
  EXPECT_EQ(m.PatternText(Pat(0, {kShift})), "(00::SHIFT)");
}

// ---------------------------------------------------------------- key-definition file

TEST(KeyDefinitionFile, EventWords) {
  // Each word is parsed alone. ok says whether ParseEvent accepts it, and the event is compared
  // only when it does. A leading "&" is dropped. "BS" means code 8 only as the whole word, Toggle
  // takes LOCK0..LOCK9 with an optional on or off, and Prefix upper-cases its trimmed argument.
  struct Case {
    const char* word;
    bool ok;
    M::TEvent event;
  } cases[] = {
      {"か", true, Char("か")},
      {"かき", true, Char("か")},  // only the first character counts
      {"x", true, Char("x")},
      {"BS", true, {M::kEventChar, 8, 0, {}}},
      {"bs", true, {M::kEventChar, 8, 0, {}}},
      {"BSX", true, Char("B")},
      {"&x", true, Char("x")},
      {"&BS", true, {M::kEventChar, 8, 0, {}}},
      {"&", true, {M::kEventChar, 0, 0, {}}},
      {"&toggle(LOCK1)", true, Char("t")},  // the action names are case-sensitive
      {"&Toggle(LOCK1)", true, Toggle(1, M::kToggleFlip)},
      {"&Toggle(lock2,on)", true, Toggle(2, M::kToggleOn)},
      {"&Toggle( Lock3 , Off )", true, Toggle(3, M::kToggleOff)},
      {"&Toggle(LOCK)", true, Toggle(0, M::kToggleFlip)},      // no number reads as 0
      {"&Toggle(LOCK0x9)", true, Toggle(9, M::kToggleFlip)},   // automatic base
      {"&Toggle(LOCK12", true, Toggle(1, M::kToggleFlip)},     // the last character goes
      {"&Toggle(LOCK10)", false, {}},
      {"&Toggle(LOCK-1)", false, {}},
      {"&Toggle(KEY1)", false, {}},
      {"&Toggle(LOCK1,maybe)", false, {}},
      {"&Toggle(LOCK1,on,off)", false, {}},
      {"&Toggle()", false, {}},
      {"&Toggle(", false, {}},
      {"&Prefix(daku)", true, Prefix("DAKU")},
      {"&Prefix( Daku )", true, Prefix("DAKU")},
      {"&Prefix(", true, Prefix("")},
      {"&Prefix(だく)", true, {M::kEventPrefix, 0, 0, SJ("だく")}},
  };
  for (const Case& c : cases) {
    M::TEvent e;
    // ParseEvent is static and is given the SJ form of each word.
    EXPECT_EQ(M::ParseEvent(SJ(c.word), e), c.ok) << c.word;
    if (c.ok) {
      EXPECT_EQ(e, c.event) << c.word;
    }
  }
}

TEST(KeyDefinitionFile, DefinitionLines) {
  // Each line reads "keys = events". Lines that come before any keymap statement go to a GLOBAL
  // keymap that is created implicitly.
  M m = Loaded("A = か き\n"
               "B = かき\n"
               "C = &Toggle(LOCK1) x\n"
               "D = &Toggle(LOCK10) x\n"
               "E = x &Toggle(LOCK10) y\n"
               "F=か\n"
               "G = か\tき\n"               // only spaces separate events
               "H = か # き\n"
               "S-A = a\n"
               "U-A = u\n"
               "Shift-LOCK2-A = s\n"
               "A = again\n"                // a pattern keeps its first definition
               "Nothing = n\n"
               "= e\n"
               "Shift- = m\n"
               "I =\n"
               "J\n"                        // no "=": ignored
               "Keymap X\n");               // not a keymap statement (capital K)
  using Es = M::TEvents;
  // D and E show that an invalid event word ends the list. D keeps no events, E keeps the ones
  // before it, and both patterns are still defined.
  struct Case {
    M::TPattern pattern;
    Es events;
  } cases[] = {
      {Pat(kA), {Char("か"), Char("き")}},
      {Pat('B'), {Char("か")}},
      {Pat('C'), {Toggle(1, M::kToggleFlip), Char("x")}},
      {Pat(kD), {}},
      {Pat('E'), {Char("x")}},
      {Pat('F'), {Char("か")}},
      {Pat('G'), {Char("か")}},
      {Pat('H'), {Char("か")}},
      {Pat(kA, {kS}), {Char("a")}},
      {Pat(kA, {M::kUpCode}), {Char("u")}},
      {Pat(kA, {kShift, 0x20002}), {Char("s")}},
      {Pat(0), {Char("n")}},  // the unknown name is code 0, and the later "= e" is ignored
      {Pat(0, {kShift}), {Char("m")}},
      {Pat('I'), {}},
  };
  const M::TKeyMap* global = m.FindKeymap("GLOBAL");
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->name, "");  // created implicitly
  // There are 14 definitions. The repeated "A", and "= e", which has the same pattern as
  // "Nothing", add no entries.
  EXPECT_EQ(global->defs.size(), std::size(cases));
  for (const Case& c : cases) {
    const M::TEvents* events = Def(m, "GLOBAL", c.pattern);
    ASSERT_NE(events, nullptr) << m.PatternText(c.pattern);
    EXPECT_EQ(*events, c.events) << m.PatternText(c.pattern);
  }
  // The capitalised "Keymap X" line created no keymap.
  EXPECT_EQ(m.Keymaps().size(), 1u);
}

TEST(KeyDefinitionFile, KeymapsInheritModifiersAndKeepTheirFirstParent) {
  M m = Loaded("mod Shift\n"
               "A = a\n"
               "keymap Kana : Global\n"
               "mod Henkan\n"
               "keymap Early\n"
               "mod -= Shift\n"
               "keymap Late\n"
               "keymap Kana : Other\n"   // exists: its parent stays
               "K = k\n"
               "keymap Child:Orphan:ignored\n"
               "keymap Kana\n"
               "keymap  SPACED :  Early \n");
  // storedName is the name field. Keymaps created implicitly (GLOBAL, and ORPHAN for its child)
  // store an empty name, while lookups use upper-cased names.
  struct Case {
    const char* name;
    const char* storedName;
    const char* parent;
    M::TModSet mods;
  } cases[] = {
      {"GLOBAL", "", "", {kShift}},                 // implicit; the later mod statements
      {"KANA", "KANA", "GLOBAL", {kShift, kHenkan}},  // went to other keymaps
      {"EARLY", "EARLY", "", {kHenkan}},
      {"LATE", "LATE", "", {kHenkan}},
      {"CHILD", "CHILD", "ORPHAN", {}},
      {"ORPHAN", "", "", {}},                       // created empty for its child
      {"SPACED", "SPACED", "EARLY", {kHenkan}},
  };
  EXPECT_EQ(m.Keymaps().size(), std::size(cases));
  for (const Case& c : cases) {
    const M::TKeyMap* km = m.FindKeymap(c.name);
    ASSERT_NE(km, nullptr) << c.name;
    EXPECT_EQ(km->name, c.storedName) << c.name;
    EXPECT_EQ(km->parent, c.parent) << c.name;
    EXPECT_EQ(km->mods, c.mods) << c.name;
  }
  // "K = k" follows "keymap Kana : Other", so naming an existing keymap makes it current again.
  EXPECT_NE(Def(m, "GLOBAL", Pat(kA)), nullptr);
  EXPECT_NE(Def(m, "KANA", Pat(kK)), nullptr);
}

TEST(KeyDefinitionFile, Substitutions) {
  // A subst line maps each listed key to the key after "=" in the current keymap.
  M m = Loaded("subst Space X = Henkan\n"
               "subst Space = A\n"         // an existing substitution is kept
               "subst B A\n"               // no "=": ignored
               "keymap Other\n"
               "subst\tSpace = B\n"        // a TAB does not make a subst statement
               "subst Space = Shift\n");
  // Space keeps its first target, Henkan, and X from the same line maps there too.
  EXPECT_EQ(m.FindKeymap("GLOBAL")->subst,
            (std::map<uint32_t, uint32_t>{{kSpace, kHenkan}, {kX, kHenkan}}));
  // OTHER holds only the statement whose "subst" is followed by a space.
  EXPECT_EQ(m.FindKeymap("OTHER")->subst, (std::map<uint32_t, uint32_t>{{kSpace, kShift}}));
}

TEST(KeyDefinitionFile, AKeymapWithoutANameFailsTheLoad) {
  // Each of these lines is a keymap statement with an empty name before the colon.
  for (const char* line : {"keymap :", "keymap : Global", "keymap \t: x"}) {
    M m(TestNames());
    EXPECT_FALSE(m.Load(Lines(std::string("\t<romtype mayu>\nA = a\n") + line + "\nB = b\n")))
        << line;
  }
  // "keymap" alone is trimmed to a line without the statement's space: ignored.
  M m(TestNames());
  EXPECT_TRUE(m.Load(Lines("\t<romtype mayu>\nkeymap\nkeymap  \t\n")));
  // Nothing was defined, so not even GLOBAL exists.
  EXPECT_TRUE(m.Keymaps().empty());
}

// Only a first line that is exactly a tab plus "<romtype mayu>" makes the holder create this
// method.
TEST(KeyDefinitionFile, HolderRecognisesTheHeaderExactly) {
  struct Case {
    const char* header;
    bool mayu;
  } cases[] = {
      {"\t<romtype mayu>", true},
      {"\t<romtype mayu> ", false},
      {"\t\t<romtype mayu>", false},
  };
  for (const Case& c : cases) {
    CRoma roma;
    // The load succeeds for each header, so only the type of the method differs.
    ASSERT_TRUE(roma.LoadLines(Lines(std::string(c.header) + "\nka\tか\n"), "x")) << c.header;
    EXPECT_EQ(dynamic_cast<CKeyMethodMayu*>(roma.Method()) != nullptr, c.mayu) << c.header;
  }
  // A failed key-definition load leaves the previous method in place.
  CRoma roma;
  ASSERT_TRUE(roma.LoadLines(Lines("\t<romtype mayu>\n"), "first"));
  EXPECT_FALSE(roma.LoadLines(Lines("\t<romtype mayu>\nkeymap :\n"), "second"));
  // The failed load does not take the second file name either.
  EXPECT_EQ(roma.FileName(), "first");
  EXPECT_NE(dynamic_cast<CKeyMethodMayu*>(roma.Method()), nullptr);
}

// ---------------------------------------------------------------- engine

TEST(KeyDefinitionEngine, CharacterEvents) {
  // Marks combine with a preceding hiragana that takes them. Otherwise they are appended. Code 8
  // removes the last character.
  struct Case {
    const char* before;
    M::TEvent event;
    const char* after;
  } cases[] = {
      {"", Char("゛"), "゛"},
      {"", Char("゜"), "゜"},
      {"あ", Char("゛"), "あ゛"},
      {"う", Char("゛"), "ヴ"},
      {"へ", Char("゜"), "ぺ"},
      {"か", Char("゜"), "か゜"},
      {"カ", Char("゛"), "カ゛"},   // katakana take no marks
      {"が", Char("゛"), "が゛"},
      {"xか", {M::kEventChar, 8, 0, {}}, "x"},
      {"", {M::kEventChar, 8, 0, {}}, ""},
      {"a", Char("ｱ"), "aｱ"},
      {"a", {M::kEventChar, 0x1F, 0, {}}, "a"},     // control codes append nothing
      {"a", {M::kEventChar, 0x81, 0, {}}, "a"},     // a lone lead byte neither
      {"a", {M::kEventChar, 0x85A0, 0, {}}, "a"},   // nor an undefined double byte
      {"a", {M::kEventChar, 0x12345, 0, {}}, "a"},
  };
  for (const Case& c : cases) {
    M::TState s;
    s.text = SJ(c.before);
    // ExecEvent returns 0 for every character event, including ones that leave the text unchanged.
    EXPECT_EQ(M::ExecEvent(s, c.event), 0) << c.before;
    EXPECT_EQ(U8(s.text), c.after) << c.before << " + " << c.event.value;
  }
  // Every kana that takes a mark, and what it becomes.
  const std::string plain = "かきくけこさしすせそたちつてとはひふへほ";
  const std::string voiced = "がぎぐげござじずぜぞだぢづでどばびぶべぼ";
  for (size_t i = 0; i < CharCount(SJ(plain)); ++i) {
    M::TState s;
    s.text = SubChars(SJ(plain), i, 1);
    M::ExecEvent(s, Char("゛"));
    EXPECT_EQ(s.text, SubChars(SJ(voiced), i, 1)) << i;
  }
  // The leading "x" shows that only the last character combines with the mark.
  const std::string semi = "ぱぴぷぺぽ", base = "はひふへほ";
  for (size_t i = 0; i < 5; ++i) {
    M::TState s;
    s.text = "x" + SubChars(SJ(base), i, 1);
    M::ExecEvent(s, Char("゜"));
    EXPECT_EQ(s.text, "x" + SubChars(SJ(semi), i, 1)) << i;
  }
}

TEST(KeyDefinitionEngine, BackspaceRemovesOneCharacterOfAnyText) {
  // Texts from bytes that are lead bytes, trail bytes or both, in runs of any length.
  const unsigned char bytes[] = {0x41, 0x82, 0x9F, 0xE0, 0xF1, 0x5C, 0xA0, 0x40};
  // A fixed seed and a linear congruential step make the 2000 texts the same on every run, with
  // lengths cycling through 0..12.
  uint32_t seed = 7;
  for (int round = 0; round < 2000; ++round) {
    str text;
    size_t n = round % 13;
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += static_cast<char>(bytes[(seed >> 16) % std::size(bytes)]);
    }
    M::TState s;
    s.text = text;
    M::ExecEvent(s, {M::kEventChar, 8, 0, {}});
    // The expected result is the text cut at LastChar, the offset of its last character. Empty
    // text stays empty.
    EXPECT_EQ(s.text, text.substr(0, text.empty() ? 0 : LastChar(text))) << round;
  }
}

TEST(KeyDefinitionEngine, ToggleAndPrefixEvents) {
  M::TState s;
  // Flip inverts locks[3], and On and Off set it whatever its value was.
  EXPECT_EQ(M::ExecEvent(s, Toggle(3, M::kToggleFlip)), 0);
  EXPECT_TRUE(s.locks[3]);
  EXPECT_EQ(M::ExecEvent(s, Toggle(3, M::kToggleOn)), 0);
  EXPECT_TRUE(s.locks[3]);
  EXPECT_EQ(M::ExecEvent(s, Toggle(3, M::kToggleFlip)), 0);
  EXPECT_FALSE(s.locks[3]);
  EXPECT_EQ(M::ExecEvent(s, Toggle(3, M::kToggleOff)), 0);
  EXPECT_FALSE(s.locks[3]);
  M::TState before = s;
  // Lock 10 is out of range and a default event has no kind, so both return -1. The comparison
  // below shows the state is untouched.
  EXPECT_EQ(M::ExecEvent(s, Toggle(10, M::kToggleOn)), -1);
  EXPECT_EQ(M::ExecEvent(s, M::TEvent{}), -1);
  EXPECT_EQ(s, before);
  // Prefix sets the keymap name even when no such keymap exists.
  EXPECT_EQ(M::ExecEvent(s, Prefix("NOWHERE")), 0);
  EXPECT_EQ(s.keymap, "NOWHERE");
}

TEST(KeyDefinitionEngine, EventPatterns) {
  // Shift and Henkan are this keymap's modifiers. Space stands in for Henkan, and X for K.
  M m = Loaded("mod Shift Henkan\n"
               "subst Space = Henkan\n"
               "subst X = K\n");
  const M::TKeyMap& km = *m.FindKeymap("GLOBAL");
  M::TState locks;
  // Locks 0 and 9 appear in the pattern as the codes of LOCK0 and LOCK9.
  locks.locks[0] = locks.locks[9] = true;
  struct Case {
    const char* what;
    TKeyState ks;
    M::TState state;
    M::TPattern pattern;
  } cases[] = {
      {"press", Down(kA), {}, Pat(kA)},
      {"release", Up(kA), {}, Pat(kA, {M::kUpCode})},
      {"held modifiers", Down(kA, {kShift, kHenkan}), {}, Pat(kA, {kShift, kHenkan})},
      {"held keys that are no modifiers", Down(kA, {kK}), {}, Pat(kA)},
      {"substituted modifier", Down(kA, {kSpace}), {}, Pat(kA, {kHenkan})},
      {"substituted key", Down(kX), {}, Pat(kK)},
      {"modifier alone", Down(kShift), {}, Pat(0, {kShift})},
      {"modifier released", Up(kShift), {}, Pat(0)},
      {"locks", Down(kA), locks, Pat(kA, {0x20000, 0x20009})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m.EventPattern(km, c.ks, c.state), c.pattern) << c.what;

  // Of several changed keys the highest code wins; a release on the way leaves its mark.
  TKeyState both = Down(kA);
  // A (0x41) and K (0x4B) are both newly pressed, and the higher code, K, is the key.
  both[kK] = TKeyState::kDown | TKeyState::kPressed;
  EXPECT_EQ(m.EventPattern(km, both, {}), Pat(kK));
  // A released and K pressed give K with the Up marker.
  TKeyState mixed = Up(kA);
  mixed[kK] = TKeyState::kDown | TKeyState::kPressed;
  EXPECT_EQ(m.EventPattern(km, mixed, {}), Pat(kK, {M::kUpCode}));
  // Codes outside 8..239 carry no state.
  TKeyState outside;
  // 0xF0 and 5 lie outside 8..239, so no key is taken and the pattern is empty.
  outside[0xF0] = TKeyState::kDown | TKeyState::kPressed;
  outside[5] = TKeyState::kDown | TKeyState::kPressed;
  EXPECT_EQ(m.EventPattern(km, outside, {}), Pat(0));
}

// The keymap of the judgement examples: K gives か, D the voiced mark, P enters DAKU for が.
constexpr const char* kDakuFile =
    "K = か\n"
    "D = ゛\n"
    "P = &Prefix(Daku)\n"
    "U = カ\n"
    "keymap Daku\n"
    "K = が\n";

// One key press, with the display expected after it and the Judge result expected for it.
struct JudgeStep {
  uint32_t key;
  const char* text;    // after the key
  int judge;
};

// Only presses are sent. After each press the display and the judgement against expected are both
// checked.
void RunSteps(M& m, const char* expected, std::initializer_list<JudgeStep> steps) {
  for (const JudgeStep& s : steps) {
    m.KeyInput(Down(s.key));
    EXPECT_EQ(U8(m.Display()), s.text) << expected << " key " << s.key;
    EXPECT_EQ(m.Judge(SJ(expected), false), s.judge) << expected << " key " << s.key;
  }
}

// Judge gives 1 when the text matches the start of the expected string, 0 when some further key
// can still make it match, and -1 otherwise. For example, か against がく gives 0 because D turns it
// into が.
TEST(KeyDefinitionEngine, JudgesWithOneKeyOfLookAhead) {
  struct Case {
    const char* expected;
    std::initializer_list<JudgeStep> steps;
  } cases[] = {
      {"がく", {{kK, "か", 0}, {kD, "が", 1}}},
      {"がく", {{kP, "", 0}, {kK, "が", 1}}},
      {"かく", {{kK, "か", 1}}},
      {"さ", {{kK, "か", -1}}},
      {"か", {{kD, "゛", -1}}},
      {"か", {{kU, "カ", -1}}},          // katakana never match the folded text
      {"か", {{kA, "", 0}, {kK, "か", 1}}},  // an undefined key changes nothing
      {"が", {{kP, "", 0}, {kA, "", 0}, {kK, "が", 1}}},  // ... and keeps the prefix
  };
  for (const Case& c : cases) {
    M m = Loaded(kDakuFile);
    RunSteps(m, c.expected, c.steps);
  }
}

TEST(KeyDefinitionEngine, PrefixKeymapHoldsForOneKey) {
  M m = Loaded(kDakuFile);
  m.KeyInput(Down(kP));
  EXPECT_EQ(m.State().keymap, "DAKU");
  // The pressed key here is P, so only the keymap name is checked.
  m.KeyInput(Up(kP));  // a release with no definition: the prefix stays
  EXPECT_EQ(m.State().keymap, "DAKU");
  m.KeyInput(Down(kK));
  // K is used in DAKU, giving が, and the keymap drops back to GLOBAL, so the next K gives か.
  EXPECT_EQ(m.State().keymap, "GLOBAL");
  m.KeyInput(Down(kK));
  EXPECT_EQ(U8(m.Display()), "がか");
}

TEST(KeyDefinitionEngine, BackspaceUndoesOneCharacterAndLeavesThePrefix) {
  // The added line gives the BackSpace release a definition in GLOBAL.
  M m = Loaded(std::string(kDakuFile) + "keymap Global\nU-BackSpace = x\n");
  m.KeyInput(Down(kK));
  m.KeyInput(Down(kP));
  ASSERT_EQ(m.State().keymap, "DAKU");
  // The BackSpace press removes か and leaves the DAKU prefix, returning 1.
  EXPECT_EQ(m.KeyInput(Down(kBack)), 1);
  EXPECT_EQ(m.State().keymap, "GLOBAL");
  EXPECT_EQ(m.Display(), "");
  // The press still returns 1 even though the text is already empty.
  EXPECT_EQ(m.KeyInput(Down(kBack)), 1);  // nothing left to remove
  EXPECT_EQ(m.Display(), "");
  // The press is never looked up, its release is.
  EXPECT_EQ(m.KeyInput(Up(kBack)), 0);
  EXPECT_EQ(m.Display(), "x");
}

// Clear keeps the locks, while Reset clears them.
TEST(KeyDefinitionEngine, LocksSurviveClearButNotReset) {
  M m = Loaded("L = &Toggle(LOCK1)\n"
               "mod Shift\n"
               "A = あ\n"
               "LOCK1-A = ア\n"
               "Shift-A = ぁ\n");
  m.KeyInput(Down(kA));
  EXPECT_EQ(U8(m.Display()), "あ");
  m.KeyInput(Down(kL));
  m.Clear();
  EXPECT_TRUE(m.State().locks[1]);
  m.KeyInput(Down(kA));
  // LOCK1 is still on after Clear, so the LOCK1-A definition applies.
  EXPECT_EQ(U8(m.Display()), "ア");
  m.Reset();
  EXPECT_FALSE(m.State().locks[1]);
  // With LOCK1 off after Reset, Shift-A applies.
  m.KeyInput(Down(kA, {kShift}));
  EXPECT_EQ(U8(m.Display()), "ぁ");
}

TEST(KeyDefinitionEngine, ParentsAreSearchedAndParentCyclesEnd) {
  // A lookup falls back along the parent chain. Self is its own parent, so the chain ends there.
  M m = Loaded("A = a\n"
               "keymap Child : Global\n"
               "B = b\n"
               "K = &Prefix(Child)\n"
               "keymap Self : Self\n"
               "D = d\n");
  struct Case {
    const char* keymap;
    uint32_t key;
    const char* text;
  } cases[] = {
      {"CHILD", kA, "a"},   // from the parent
      {"CHILD", 'B', "b"},
      {"GLOBAL", 'B', ""},  // parents only, never children
      {"SELF", kD, "d"},
      {"SELF", kX, ""},     // the keymap is its own parent: the search ends
  };
  for (const Case& c : cases) {
    M::TState s;
    s.keymap = c.keymap;
    // Each case starts in the given keymap with empty text.
    m.SetState(s);
    m.KeyInput(Down(c.key));
    EXPECT_EQ(m.Display(), c.text) << c.keymap << " " << c.key;
  }
}

TEST(KeyDefinitionEngine, UnknownOrMissingKeymapsMakeEveryJudgementAMiss) {
  // X enters a keymap that no statement defines.
  M m = Loaded(kDakuFile + std::string("keymap Global\nX = &Prefix(Nowhere)\n"));
  m.KeyInput(Down(kX));
  EXPECT_EQ(m.State().keymap, "NOWHERE");
  // Any judgement in a missing keymap is -1.
  EXPECT_EQ(m.Judge(SJ("か"), false), -1);
  m.KeyInput(Down(kK));  // nothing happens in a keymap that does not exist
  EXPECT_EQ(m.Display(), "");
  m.KeyInput(Down(kBack));
  // BackSpace returns to GLOBAL, where K can still produce か.
  EXPECT_EQ(m.Judge(SJ("か"), false), 0);

  M noGlobal = Loaded("keymap Other\nK = か\n");
  // With no GLOBAL keymap, and with an empty file, every judgement is a miss.
  EXPECT_EQ(noGlobal.Judge(SJ("か"), false), -1);
  M empty = Loaded("");
  EXPECT_EQ(empty.Judge(SJ("か"), false), -1);
}

TEST(KeyDefinitionEngine, LookAheadFollowsPrefixChains) {
  // The voiced mark is three prefix keys away; backspace-only and empty definitions are
  // never tried.
  M m = Loaded("K = か\n"
               "Q = BS BS\n"
               "R =\n"
               "P = &Prefix(M1)\n"
               "keymap M1\n"
               "P = &Prefix(M2)\n"
               "keymap M2\n"
               "P = &Prefix(M3)\n"
               "keymap M3\n"
               "D = ゛\n");
  // After か, が is reachable through P, P, P and then D in M3.
  m.KeyInput(Down(kK));
  EXPECT_EQ(m.Judge(SJ("が"), false), 0);
  EXPECT_EQ(m.Judge(SJ("ぐ"), false), -1);
  // CheckLoop, called directly with the current state, gives 1 where Judge gives 0.
  EXPECT_EQ(m.CheckLoop(m.State(), SJ("が")), 1);

  // A keymap that takes back the character and types another is a way forward too.
  M back = Loaded("K = か\nP = &Prefix(Fix)\nkeymap Fix\nS = BS さ\n");
  // S in Fix removes か and types さ, so さ counts as reachable.
  back.KeyInput(Down(kK));
  EXPECT_EQ(back.Judge(SJ("さ"), false), 0);
}

TEST(KeyDefinitionEngine, LookAheadThroughCyclicPrefixesEnds) {
  // Every keymap enters every other one: searching every path would never finish.
  std::string file = "K = か\nA = &Prefix(C0)\n";
  const int n = 24;
  for (int i = 0; i < n; ++i) {
    file += Format("keymap C%d\n", i);
    for (int j = 0; j < n; ++j)
      if (j != i) file += Format("%c = &Prefix(C%d)\n", 'A' + j, j);
    file += "Z = &Toggle(LOCK1)\n";
  }
  file += "keymap Self\nA = &Prefix(Self)\nB = &Prefix(Global)\n";
  M m = Loaded(file);
  m.KeyInput(Down(kK));
  // No keymap defines a voiced mark, so the search has to end with -1.
  EXPECT_EQ(m.Judge(SJ("が"), false), -1);
  // SELF can enter itself and GLOBAL, and starts here with text か and no locks.
  m.SetState({SJ("か"), "SELF", {}});
  EXPECT_EQ(m.Judge(SJ("が"), false), -1);

  // The answer is still found behind a cycle.
  M found = Loaded("K = か\nA = &Prefix(X)\nkeymap X\nA = &Prefix(Y)\n"
                   "keymap Y\nA = &Prefix(X)\nB = &Prefix(Z)\nkeymap Z\nD = ゛\n");
  found.KeyInput(Down(kK));
  EXPECT_EQ(found.Judge(SJ("が"), false), 0);
}

TEST(KeyDefinitionEngine, ParenthesisNoteGoesToTheDebugger) {
  str seen;
  // The sink collects all debug output while the method runs, and is restored before the result is
  // checked.
  Cdprintf::Sink old = Cdprintf::SetSink([&seen](const str& t) { seen += t; });
  M m = Loaded("A = (\n");
  m.KeyInput(Down(kA));
  // The display "(" matches the start of "(x".
  EXPECT_EQ(m.Judge("(x", false), 1);
  Cdprintf::SetSink(old);
  // Only the "(" and a newline were printed.
  EXPECT_EQ(seen, "(\n");
}

TEST(KeyDefinitionEngine, TraceOfAKey) {
  Cstrprintf trace;
  M m = Loaded(kDakuFile);
  // The trace receives, for each key, the pattern, the keymap where it was found, the events and
  // the resulting state.
  m.SetTrace(&trace);
  m.KeyInput(Down(kP));
  m.KeyInput(Down(kK));
  // The P key is found in GLOBAL, whose stored name is empty. K is found in DAKU and returns to
  // Global. The lock field shows ten digits, one per lock.
  EXPECT_EQ(U8(trace.Buffer()),
            "Mayu::KeyMain\n"
            "NowPat:(50:P) \n"
            "発見()\n"
            "Event PREFIX DAKU \n"
            "State (now() keymap(DAKU) lock(0000000000)) \n"
            "Mayu::KeyMain\n"
            "NowPat:(4B:K) \n"
            "発見(DAKU)\n"
            "Event CHAR が \n"
            "Globalに戻る \n"
            "State (now(が) keymap(GLOBAL) lock(0000000000)) \n");
}

TEST(KeyDefinitionEngine, CloneCarriesTheStateAndStaysIndependent) {
  M m = Loaded(kDakuFile);
  m.KeyInput(Down(kK));
  // The clone starts with the original's text.
  std::unique_ptr<CKeyMethodBase> copy = m.Clone();
  copy->KeyInput(Down(kD));
  EXPECT_EQ(U8(copy->Display()), "が");
  // The D sent to the copy left the original's text as it was.
  EXPECT_EQ(U8(m.Display()), "か");
}

// ---------------------------------------------------------------- through the holder

TEST(KeyDefinitionEngine, TypingRunCorrectsMissesInBothModes) {
  // The same run is made without correction and with it.
  for (bool correction : {false, true}) {
    CRoma roma;
    // The holder makes its own method; give it one with the test names.
    ASSERT_TRUE(roma.LoadLines(Lines("\t<romtype mayu>\n"), "x"));
    auto* method = dynamic_cast<M*>(roma.Method());
    ASSERT_NE(method, nullptr);
    *method = Loaded(kDakuFile);

    // The expected text is がか.
    CTypingRun run(roma, SJ("がか"), correction);
    EXPECT_EQ(run.Key(Down(kK)), 0);
    EXPECT_EQ(run.Key(Up(kK)), 0);
    // The second K gives かか, which no further key turns into がか, so it counts as a miss.
    EXPECT_EQ(run.Key(Down(kK)), -1);   // かか cannot become がか
    EXPECT_EQ(run.Misses(), 1u);
    if (correction) {
      // With correction on, BackSpace first removes the wrong か.
      EXPECT_EQ(run.Key(Down(kBack)), 0);
    }
    // In both modes D now turns the remaining か into が, so in the mode without correction the
    // missed か is already gone from the text.
    EXPECT_EQ(run.Key(Down(kD)), 1) << correction;
    EXPECT_EQ(run.Key(Down(kK)), 1);
    EXPECT_TRUE(run.Finished());
    // The correcting keys add no further misses.
    EXPECT_EQ(run.Misses(), 1u);
  }
}

}  // namespace
}  // namespace uchiko
