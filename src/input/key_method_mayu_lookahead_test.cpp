// The look-ahead of the key-definition engine against a plain search of every way, and the
// files whose judgements an earlier look-ahead cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "helpers/test_util.h"
#include "input/input_test_util.h"
#include "input/key_definition_samples.h"
#include "input/key_method_mayu.h"
#include "input/key_names.h"
#include "input/roma.h"
#include "platform/file_system.h"

namespace uchiko {
namespace {

using test::Lines;
using test::SJ;
using test::U8;
using M = CKeyMethodMayu;

constexpr uint32_t kK = 0x4B, kSlash = 0xBF;

std::shared_ptr<const CKeyNames> TestNames() {
  static const std::shared_ptr<const CKeyNames> names = [] {
    auto n = std::make_shared<CKeyNames>();
    str text;
    for (char c = 'A'; c <= 'Z'; ++c) text += Format("%c 0x%02X\n", c, c);
    for (char c = '0'; c <= '9'; ++c) text += Format("%c 0x%02X\n", c, c);
    for (int i = 0; i < 10; ++i) text += Format("LOCK%d 0x%X\n", i, 0x20000 + i);
    text += "Shift 0x10\nSlash 0xBF\n";
    n->Load(Lines(text));
    return n;
  }();
  return names;
}

M Loaded(std::string_view body) {
  M m(TestNames());
  EXPECT_TRUE(m.Load(Lines("\t<romtype mayu>\n" + std::string(body))));
  return m;
}

// ---------------------------------------------------------------- the plain search

// Tries every definition of the state's keymap and goes on from every keymap one enters that
// is neither GLOBAL nor already on the way, without bounds or shortcuts.
bool FullSearch(const M& m, const M::TState& s, std::string_view expected,
                std::set<str>& way) {
  const M::TKeyMap* km = m.FindKeymap(s.keymap);
  if (!km) return false;
  for (const auto& [pattern, events] : km->defs) {
    bool onlyBackspaces = true;
    for (const M::TEvent& e : events)
      onlyBackspaces = onlyBackspaces && e.kind == M::kEventChar && e.value == 8;
    if (onlyBackspaces) continue;
    M::TState t = s;
    for (const M::TEvent& e : events) M::ExecEvent(t, e);
    if (!t.text.empty() && expected.substr(0, t.text.size()) == t.text) return true;
    if (t.keymap == M::kGlobal || way.count(t.keymap)) continue;
    way.insert(t.keymap);
    bool found = FullSearch(m, t, expected, way);
    way.erase(t.keymap);
    if (found) return true;
  }
  return false;
}

int FullCheckLoop(const M& m, const M::TState& s, std::string_view expected) {
  std::set<str> way{s.keymap};
  return FullSearch(m, s, expected, way) ? 1 : -1;
}

// Judge's steps around the look-ahead, with the plain search's answer `full`.
int FullJudge(const M& m, const M::TState& s, const str& expected, int full) {
  if (!m.FindKeymap(s.keymap)) return -1;
  if (s.text.empty()) return 0;
  if (expected.compare(0, s.text.size(), s.text) == 0) return static_cast<int>(CharCount(s.text));
  return full > 0 ? 0 : -1;
}
int FullJudge(const M& m, const M::TState& s, const str& expected) {
  return FullJudge(m, s, expected, FullCheckLoop(m, s, expected));
}

// Compares the method's look-ahead and judgement of one state with the plain search's.
void ExpectSameAsFullSearch(M& m, const M::TState& s, const str& expected,
                            const std::string& where) {
  auto what = [&] {
    return where + "\ntext " + U8(s.text) + " keymap " + s.keymap + " expected " + U8(expected);
  };
  int full = FullCheckLoop(m, s, expected);
  EXPECT_EQ(m.CheckLoop(s, expected), full) << what();
  m.SetState(s);
  EXPECT_EQ(m.Judge(expected, false), FullJudge(m, s, expected, full)) << what();
}

// ---------------------------------------------------------------- generated files

// Small files of few keymaps, where the plain search stays cheap, built to meet every case
// the look-ahead leaves out: prefixes that enter each other, GLOBAL, themselves or nothing,
// Backspaces and marks anywhere in an event list, and characters that a mark changes.
struct TGenerated {
  std::string file;  // UTF-8
  std::vector<str> keymaps;
};

// Some words are two events: a character taken back and another typed, and a half-width
// character that a lead byte 0x82 left at the end of a text pairs with into a kana (う), then
// the mark that makes it ヴ.
const char* const kEventWords[] = {"か", "は", "う", "さ", "が", "ぱ", "x", "ｩ", "゛", "゜", "BS",
                                   "&Toggle(LOCK1)", "BS さ", "､ ゛"};
const char* const kTargets[] = {"GLOBAL", "M1", "M2", "M3", "M4", "NOWHERE"};

TGenerated Generate(std::mt19937& rng) {
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  TGenerated g;
  size_t keymaps = 1 + pick(5);
  bool backspaces = pick(2);  // half the files have none at all
  for (size_t k = 0; k < keymaps; ++k) {
    str name = kTargets[k];
    g.keymaps.push_back(name);
    g.file += "keymap " + name + "\n";
    size_t defs = 1 + pick(5);
    for (size_t d = 0; d < defs; ++d) {
      std::string events;
      size_t count = pick(4);
      for (size_t e = 0; e < count; ++e) {
        const char* word = kEventWords[pick(std::size(kEventWords))];
        if (!backspaces && std::string_view(word).substr(0, 2) == "BS") word = "゛";
        events += std::string(word) + " ";
      }
      if (pick(3) != 0) events += Format("&Prefix(%s)", kTargets[pick(std::size(kTargets))]);
      g.file += Format("%c = %s\n", 'A' + static_cast<int>(d), events.c_str());
    }
  }
  g.keymaps.push_back("NOWHERE");
  return g;
}

// Texts of the characters the files type (and, rarely, a lone lead byte at the end), and
// expected texts that agree with them up to some point and then go on as a mark, another
// character or nothing would make them.
str RandomChars(std::mt19937& rng, size_t count) {
  static const char* const kChars[] = {"か", "は", "う", "さ", "が", "ぱ", "ヴ", "x", "ｩ", "゛"};
  str out;
  for (size_t i = 0; i < count; ++i) out += SJ(kChars[rng() % std::size(kChars)]);
  return out;
}

str RandomText(std::mt19937& rng) {
  str text = RandomChars(rng, rng() % 6);
  if (rng() % 8 == 0) text += '\x82';
  return text;
}

str RandomExpected(std::mt19937& rng, const str& text) {
  str expected = text.substr(0, rng() % (text.size() + 1));
  if (rng() % 3 == 0) {
    M::TState s;
    s.text = expected;
    M::ExecEvent(s, {M::kEventChar, rng() % 2 ? 0x814Au : 0x814Bu, 0, {}});
    expected = s.text;
  }
  return expected + RandomChars(rng, rng() % 3);
}

// The text after a few keys picked at random from the state on, so that expected texts are
// often just within reach, or just out of it.
str WalkedText(const M& m, M::TState s, std::mt19937& rng) {
  for (int step = 1 + static_cast<int>(rng() % 4); step > 0; --step) {
    const M::TKeyMap* km = m.FindKeymap(s.keymap);
    if (!km || km->defs.empty()) break;
    auto def = std::next(km->defs.begin(), static_cast<long>(rng() % km->defs.size()));
    for (const M::TEvent& e : def->second) M::ExecEvent(s, e);
  }
  return s.text + RandomChars(rng, rng() % 4 == 0);
}

TEST(KeyDefinitionLookAhead, SameJudgementsAsAFullSearch) {
  std::mt19937 rng(20240613);
  Cstrprintf trace;
  for (int round = 0; round < 3000; ++round) {
    TGenerated g = Generate(rng);
    M m = Loaded(g.file);
    // The traced search simulates what the quiet one may pass over.
    m.SetTrace(round % 4 == 0 ? &trace : nullptr);
    for (int i = 0; i < 12; ++i) {
      M::TState s;
      s.text = RandomText(rng);
      s.keymap = g.keymaps[rng() % g.keymaps.size()];
      s.locks[1] = rng() % 2;
      str expected = rng() % 2 ? RandomExpected(rng, s.text) : WalkedText(m, s, rng);
      ExpectSameAsFullSearch(m, s, expected, "round " + std::to_string(round) + "\n" + g.file);
      trace.ClearBuffer();
    }
    if (HasFailure()) break;  // one file is enough to read
  }
}

// ---------------------------------------------------------------- shipped files

// Every text of one or two characters the shipped layouts type, judged against expected
// texts that differ from it in its last character (by every character the layout types),
// that go on after it, or that differ from its start.
TEST(KeyDefinitionLookAhead, ShippedFilesJudgeAsAFullSearch) {
  struct TFolder {
    std::string previous = ProgramFolder();
    TFolder() { SetProgramFolder(UCHIKO_PROGRAM_DIR); }
    ~TFolder() { SetProgramFolder(previous); }
  } folder;
  auto names = std::make_shared<CKeyNames>();
  ASSERT_TRUE(names->LoadFile(KeyNameFilePath()));
  int files = 0;
  for (const DirEntry& e : ListDirectory(SJ("ローマ字"))) {
    str path = JoinPath(SJ("ローマ字"), e.name);
    strs lines;
    if (e.directory || ReadLines(lines, path) != 0 || lines.empty() ||
        !CRoma::IsKeyDefinitionHeader(lines[0]))
      continue;
    ++files;
    M m(names);
    ASSERT_TRUE(m.Load(lines)) << U8(path);
    std::set<str> typed;
    for (const auto& [name, km] : m.Keymaps())
      for (const auto& [pattern, events] : km.defs)
        for (const M::TEvent& ev : events)
          if (ev.kind == M::kEventChar && !CodeToText(ev.value).empty())
            typed.insert(CodeToText(ev.value));
    std::vector<str> texts(typed.begin(), typed.end());
    for (const str& a : typed)
      for (const char* b : {"か", "は", "う", "あ"}) texts.push_back(SJ(b) + a);
    for (const auto& [name, km] : m.Keymaps()) {
      for (const str& text : texts) {
        M::TState s;
        s.text = text;
        s.keymap = name;
        str head = text.substr(0, LastChar(text));
        std::vector<str> expected{text + SJ("あ"), SJ("ん") + text};
        for (const str& c : typed) expected.push_back(head + c + SJ("い"));
        for (uint32_t mark : {0x814Au, 0x814Bu}) {
          M::TState marked;
          marked.text = text;
          M::ExecEvent(marked, {M::kEventChar, mark, 0, {}});
          expected.push_back(marked.text + SJ("い"));
        }
        for (const str& x : expected) ExpectSameAsFullSearch(m, s, x, U8(path));
      }
    }
  }
  EXPECT_GE(files, 2);
}

// ---------------------------------------------------------------- files once cut short


TEST(KeyDefinitionLookAhead, ManyPrefixKeymapsBeforeTheMark) {
  for (int keymaps : {20, 24, 100}) {
    M m = Loaded(ManyPrefixKeymaps(keymaps, 92));
    m.KeyInput(TKeyState(kK));
    EXPECT_EQ(U8(m.Display()), "か");
    EXPECT_EQ(m.Judge(SJ("がく"), false), 0) << keymaps;  // ゛ is still to come
    EXPECT_EQ(m.Judge(SJ("さく"), false), -1) << keymaps;
    m.KeyInput(TKeyState(kSlash));
    EXPECT_EQ(m.Judge(SJ("がく"), false), 1) << keymaps;
  }
}

std::string Repeat(const std::string& word, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += word;
  return out;
}

// Ways to the expected text that run long, go deep or come back to a keymap by another way.
TEST(KeyDefinitionLookAhead, LongWaysAreFollowedToTheEnd) {
  std::string deep = "P = &Prefix(M0)\n";
  for (int i = 0; i < 40; ++i)
    deep += Format("keymap M%d\nP = &Prefix(M%d)\n", i, i + 1) + "A = あ\nB = い\n";
  deep += "keymap M40\nD = ゛\n";
  std::string overrun = "P = " + Repeat("x ", 74) + "&Prefix(Undo)\nkeymap Undo\nQ = " +
                        Repeat("BS ", 74) + "゛\n";
  // X is first searched on the way GLOBAL, Y, X with か, where the way back to Y, which would
  // type く, is closed; by the way GLOBAL, X it is open.
  std::string otherWay = "A = &Prefix(Y)\n"
                         "B = &Prefix(X)\n"
                         "keymap X\n"
                         "D = ゛\n"
                         "E = BS く &Prefix(Y)\n"
                         "keymap Y\n"
                         "C = &Prefix(X)\n"
                         "F = ゛\n"
                         "G = BS さ &Prefix(Z)\n"
                         "keymap Z\n"
                         "H = &Prefix(Y)\n";
  // The same with the closed way one keymap further down: W, searched first on the way
  // GLOBAL, Y, W, X, is held back by X's way to Y.
  std::string fartherDown = "A = &Prefix(Y)\n"
                            "B = &Prefix(W)\n"
                            "keymap Y\n"
                            "C = &Prefix(W)\n"
                            "F = ゛\n"
                            "keymap W\n"
                            "I = &Prefix(X)\n"
                            "keymap X\n"
                            "E = BS く &Prefix(Y)\n";
  // Two Backspaces from two keymaps that enter each other, then the mark from a third.
  std::string backspacesAround = "P = &Prefix(X)\n"
                                 "keymap X\n"
                                 "B = BS &Prefix(Y)\n"
                                 "keymap Y\n"
                                 "B = BS &Prefix(Z)\n"
                                 "C = &Prefix(X)\n"
                                 "keymap Z\n"
                                 "C = &Prefix(Y)\n"
                                 "D = ゛\n";
  struct Case {
    const char* what;
    const std::string& file;
    const char* text;
    const char* expected;
    int judge;
  } cases[] = {
      {"mark 41 prefix keymaps down", deep, "か", "が", 0},
      {"nothing there either", deep, "か", "ぐ", -1},
      {"text 74 characters too long, then as many Backspaces", overrun, "か", "が", 0},
      {"a keymap met again on another way", otherWay, "か", "ぐ", 0},
      {"none of the ways", otherWay, "か", "ず", -1},
      {"a keymap held back further down", fartherDown, "か", "ぐ", 0},
      {"Backspaces around a cycle", backspacesAround, "かささ", "が", 0},
      {"one Backspace too few", backspacesAround, "かさささ", "が", -1},
  };
  for (const Case& c : cases) {
    M m = Loaded(c.file);
    m.SetState({SJ(c.text), "GLOBAL", {}});
    EXPECT_EQ(m.Judge(SJ(c.expected), false), c.judge) << c.what;
    EXPECT_EQ(m.Judge(SJ(c.expected), false), FullJudge(m, m.State(), SJ(c.expected))) << c.what;
  }
}

// Every keymap enters every other one, typing or taking back a character on the way: far too
// many ways to search them all for an expected text that none of them reaches.
std::string EndlessWays(int keymaps) {
  std::string file = "K = か\nA = &Prefix(C0)\n";
  for (int i = 0; i < keymaps; ++i) {
    file += Format("keymap C%d\n", i);
    for (int j = 0; j < keymaps; ++j) {
      if (j == i) continue;
      file += Format("%c = ゐ &Prefix(C%d)\n", 'A' + j, j);
      file += Format("Shift-%c = BS &Prefix(C%d)\n", 'A' + j, j);
    }
  }
  return file;
}

TEST(KeyDefinitionLookAhead, GivingUpIsNoMissAndIsNoted) {
  str notes;
  Cdprintf::Sink old = Cdprintf::SetSink([&notes](const str& t) { notes += t; });
  M m = Loaded(EndlessWays(10));
  m.KeyInput(TKeyState(kK));
  EXPECT_EQ(m.CheckLoop(m.State(), SJ("さ")), 0);
  EXPECT_EQ(m.Judge(SJ("さ"), false), 0);
  Cdprintf::SetSink(old);
  const std::string note = "key definitions: look-ahead from GLOBAL gave up after ";
  ASSERT_GE(notes.size(), note.size());
  EXPECT_EQ(notes.substr(0, note.size()), note);
  EXPECT_EQ(notes.substr(notes.size() - 10), ", no miss\n");
  EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 2);  // one for each search

  // The same ways with fewer keymaps are searched to the end.
  M few = Loaded(EndlessWays(4));
  few.KeyInput(TKeyState(kK));
  EXPECT_EQ(few.CheckLoop(few.State(), SJ("さ")), -1);
  EXPECT_EQ(few.Judge(SJ("さ"), false), FullJudge(few, few.State(), SJ("さ")));
}

}  // namespace
}  // namespace uchiko
