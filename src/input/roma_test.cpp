/*
 * Tests for CRoma, the holder that loads a method file and judges key events against the expected
 * text. Each press goes through Feed and then Judge, and the judgement reads 1 when the typed keys
 * give the expected text, 0 while more keys are needed and -1 on a miss. The tests cover loading
 * and falling back on failure, the direct-character buffer and its cap, judging half-width text
 * with and without a method, what Display shows, and clones that keep typing on their own.
 */
#include "input/roma.h"

#include <gtest/gtest.h>

#include "helpers/test_util.h"
#include "input/input_test_util.h"
#include "input/key_method_roma.h"

namespace uchiko {
namespace {

using test::PressOf;
using test::ReleaseOf;
using test::SJ;
using test::TempProgramFolder;
using test::U8;

// Feeds the presses of `keys` and returns the last judgement.
int TypeKeys(CRoma& roma, std::string_view keys, const str& expected, bool correction = false) {
  // Stays 0 when `keys` is empty, so an empty key string reads as "still pending".
  int j = 0;
  for (char c : keys) {
    // Judge follows every Feed, so the returned value is the judgement after the last key only; a
    // miss on an earlier key is not reported.
    roma.Feed(PressOf(c), expected);
    j = roma.Judge(expected, correction);
  }
  return j;
}

TEST(Roma, LoadFileInstallsTheMethodOrKeepsTheOldOne) {
  TempProgramFolder home;
  // The table files use LF and CRLF line endings, and both load as tables.
  home.Put(SJ("ローマ字\\a.rom"), SJ("ka\tか\n"));
  home.Put(SJ("ローマ字\\b.rom"), SJ("ki\tき\r\n"));
  home.Put(SJ("ローマ字\\empty.rom"), "");
  // Neither line is a usable entry (one starts with a TAB, the other has none), so this file must
  // fail like the empty one.
  home.Put(SJ("ローマ字\\comments.rom"), SJ("\tka\tか\nlonely\n"));
  home.Put(SJ("ローマ字\\mayu.def"), SJ("\t<romtype mayu>\nA = か\n"));
  home.Put(SJ("ローマ字\\spaced.rom"), SJ(" <romtype mayu>\nku\tく\n"));
  home.Put(SJ("ローマ字\\untabbed.rom"), SJ("<romtype mayu>\nke\tけ\n"));

  CRoma roma;
  EXPECT_EQ(roma.Method(), nullptr);
  ASSERT_TRUE(roma.LoadFile(SJ("ローマ字\\a.rom")));
  EXPECT_EQ(roma.FileName(), SJ("ローマ字\\a.rom"));
  EXPECT_NE(dynamic_cast<CKeyMethodRoma*>(roma.Method()), nullptr);

  // Each failing load (no file, no lines, no usable line) must keep both the old file name and the
  // old table, which still turns "ka" into か.
  for (const char* bad : {"ローマ字\\missing.rom", "ローマ字\\empty.rom", "ローマ字\\comments.rom"}) {
    EXPECT_FALSE(roma.LoadFile(SJ(bad))) << bad;
    EXPECT_EQ(roma.FileName(), SJ("ローマ字\\a.rom")) << bad;
    EXPECT_EQ(TypeKeys(roma, "ka", SJ("か")), 1) << "the old table still judges after " << bad;
    // Clears the keys typed here so the next round starts from nothing.
    roma.Clear();
  }

  // The key-definition header is recognised only exactly.
  ASSERT_TRUE(roma.LoadFile(SJ("ローマ字\\mayu.def")));
  // The exact header gives a method that is not the romaji table; a leading space or a missing TAB
  // below still loads as a table.
  EXPECT_EQ(dynamic_cast<CKeyMethodRoma*>(roma.Method()), nullptr);
  EXPECT_EQ(roma.FileName(), SJ("ローマ字\\mayu.def"));
  ASSERT_TRUE(roma.LoadFile(SJ("ローマ字\\spaced.rom")));
  EXPECT_EQ(TypeKeys(roma, "ku", SJ("く")), 1);
  ASSERT_TRUE(roma.LoadFile(SJ("ローマ字\\untabbed.rom")));
  EXPECT_EQ(TypeKeys(roma, "ke", SJ("け")), 1);

  // A successful load starts from the reset state.
  ASSERT_TRUE(roma.LoadFile(SJ("ローマ字\\b.rom")));
  // A lone "k" against き is pending (0) and leaves something to display; reloading the same file
  // must wipe that state.
  EXPECT_EQ(TypeKeys(roma, "k", SJ("き")), 0);
  ASSERT_FALSE(roma.Display(SJ("き")).empty());
  ASSERT_TRUE(roma.LoadFile(SJ("ローマ字\\b.rom")));
  EXPECT_TRUE(roma.Display(SJ("き")).empty());
  EXPECT_TRUE(roma.Direct().empty());
}

TEST(Roma, DirectBufferHoldsTheKeysSinceTheLastCompletion) {
  CRoma roma;
  str expected = SJ("あ");
  // 25 presses leave only kDirectMax (20) bytes in the buffer.
  for (int i = 0; i < 25; ++i) roma.Feed(PressOf('x'), expected);
  EXPECT_EQ(roma.Direct(), std::string(CRoma::kDirectMax, 'x'));
  // Backspace removes one byte: 20 becomes 19.
  roma.Feed(PressOf('\b'), expected);
  EXPECT_EQ(roma.Direct().size(), CRoma::kDirectMax - 1);
  roma.Clear();
  // Backspace on an empty buffer leaves it empty and does not fail.
  roma.Feed(PressOf('\b'), expected);
  EXPECT_TRUE(roma.Direct().empty());
  // Releases and keys without a character add nothing; Tab, Enter and Space do.
  roma.Feed(ReleaseOf('A'), expected);
  roma.Feed(TKeyState(kVkShift), expected);
  roma.Feed(PressOf(' '), expected);
  roma.Feed(PressOf('\t'), expected);
  EXPECT_EQ(roma.Direct(), " \t");
  // Without a method Feed returns the character itself.
  EXPECT_EQ(roma.Feed(PressOf('Q'), expected), 'Q');
  EXPECT_EQ(roma.Feed(ReleaseOf('Q'), expected), 0);
}

TEST(Roma, HalfWidthTextIsJudgedByTheDirectBufferAndTheMethod) {
  CRoma table;
  ASSERT_TRUE(table.LoadLines(test::Lines("a\tあ\nka\tか\n"), "t.rom"));
  CRoma none;
  struct Case {
    CRoma* roma;
    const char* expected;
    const char* keys;
    int judge;
  } cases[] = {
      {&table, "A", "A", 1},   // the very character
      {&table, "a", "A", 1},   // the table folds the Shifted letter and accepts it
      {&table, "A", "a", -1},  // no folding the other way
      {&none, "a", "A", -1},
      {&none, "a", "a", 1},
      {&none, "あ", "a", 0},   // Japanese text cannot be typed without a method
      {&table, "あ", "a", 1},
      {&table, "b", "x", -1},
      {&table, " ", " ", 1},
      {&table, "かa", "ka", 1},
  };
  // Both holders are reused across cases, so each case resets first; otherwise keys from the
  // previous case would still be in the buffer.
  for (const Case& c : cases) {
    c.roma->Reset();
    EXPECT_EQ(TypeKeys(*c.roma, c.keys, SJ(c.expected)), c.judge) << c.expected << " / " << c.keys;
  }
  // Empty expected text judges 0 whatever was typed.
  table.Reset();
  // With empty expected text, the keys typed before make no difference to the judgement.
  TypeKeys(table, "zz", "");
  EXPECT_EQ(table.Judge("", false), 0);
}

TEST(Roma, DisplayShowsTheDirectBufferOnlyForHalfWidthText) {
  CRoma roma;
  ASSERT_TRUE(roma.LoadLines(test::Lines("ka\tか\n"), "t.rom"));
  // Shift+K against か: Display shows the method's folded "k" for Japanese text, the raw "K" for
  // half-width text, and nothing for empty text.
  TypeKeys(roma, "K", SJ("か"));
  EXPECT_EQ(roma.Display(SJ("か")), "k");  // the method's letters, folded
  EXPECT_EQ(roma.Display("x"), "K");       // the keys as typed
  EXPECT_EQ(roma.Display(""), "");

  CRoma none;
  // Without a method, the buffer is shown for half-width text only.
  none.Feed(PressOf('z'), "x");
  EXPECT_EQ(none.Display("x"), "z");
  EXPECT_EQ(none.Display(SJ("か")), "");
}

TEST(Roma, ClonesJudgeOnIndependently) {
  CRoma roma;
  ASSERT_TRUE(roma.LoadLines(test::Lines("ka\tか\nki\tき\n"), "t.rom"));
  str expected = SJ("か");
  // After "k" the original is pending. The copy then takes "i": "ki" gives き, not か, so it misses
  // (-1), while the original goes on with "a" to give か (1). The copy keeps the pending "k" but
  // keeps no link to the original.
  EXPECT_EQ(TypeKeys(roma, "k", expected), 0);
  std::unique_ptr<CRoma> copy = roma.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TypeKeys(*copy, "i", expected), -1);
  EXPECT_EQ(TypeKeys(roma, "a", expected), 1);
  EXPECT_EQ(copy->FileName(), "t.rom");
}

}  // namespace
}  // namespace uchiko
