#include "input/typing_run.h"

#include <gtest/gtest.h>

#include "helpers/test_util.h"
#include "input/input_test_util.h"

namespace uchiko {
namespace {

using test::PressOf;
using test::ReleaseOf;
using test::SJ;
using test::U8;

class TypingRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(roma.LoadLines(test::Lines("ka\tか\nki\tき\nna\tな\nnn\tん\nn’\tん\n"
                                           "ltu\tっ\ntu\tつ\nta\tた\n"),
                               "t.rom"));
  }
  // Presses (and releases) each character's key; returns the judgements of the presses.
  std::vector<int> Type(CTypingRun& run, std::string_view keys) {
    std::vector<int> judges;
    for (char c : keys) {
      TKeyState press = PressOf(c);
      judges.push_back(run.Key(press));
      run.Key(ReleaseOf(static_cast<uint8_t>(press.code)));
    }
    return judges;
  }
  CRoma roma;
};

TEST_F(TypingRunTest, CompletedCharactersLeaveTheTextInItsOwnForm) {
  CTypingRun run(roma, SJ("カンナa"), false);
  EXPECT_EQ(U8(run.Expected()), "かんなa");
  EXPECT_EQ(Type(run, "kann"), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(U8(run.Done()), "カン");
  EXPECT_EQ(Type(run, "na"), (std::vector<int>{0, 1}));
  EXPECT_FALSE(run.Finished());
  EXPECT_EQ(Type(run, "a"), (std::vector<int>{1}));
  EXPECT_TRUE(run.Finished());
  EXPECT_EQ(run.Typed(), 4u);
  EXPECT_EQ(run.Misses(), 0u);
  // Keys after the end are not judged.
  EXPECT_EQ(Type(run, "x"), (std::vector<int>{0}));
}

TEST_F(TypingRunTest, OneMissPerWrongPositionWithAutomaticCorrection) {
  CTypingRun run(roma, SJ("かき"), false);
  // Three wrong keys at the same place cost one miss; each is removed before the next key.
  EXPECT_EQ(Type(run, "kxyz"), (std::vector<int>{0, -1, -1, -1}));
  EXPECT_EQ(run.Misses(), 1u);
  EXPECT_EQ(run.Display(), "kz");  // the wrong letter stays visible until the next key
  EXPECT_EQ(Type(run, "a"), (std::vector<int>{1}));
  EXPECT_EQ(run.Misses(), 1u);
  // After the position is right again, the next wrong key counts again.
  EXPECT_EQ(Type(run, "q"), (std::vector<int>{-1}));
  EXPECT_EQ(run.Misses(), 2u);
  // A release names no key: it does not trigger the correction and keeps the judgement.
  EXPECT_EQ(run.Key(ReleaseOf('Q')), -1);
  EXPECT_EQ(Type(run, "ki"), (std::vector<int>{0, 1}));
  EXPECT_TRUE(run.Finished());
  EXPECT_EQ(run.Misses(), 2u);
}

TEST_F(TypingRunTest, CorrectionModeNeedsTheUsersBackspace) {
  CTypingRun run(roma, SJ("かき"), true);
  EXPECT_EQ(Type(run, "kika"), (std::vector<int>{0, -1, -1, -1}));
  EXPECT_EQ(run.Misses(), 1u);
  EXPECT_EQ(U8(run.Display()), "きか");
  EXPECT_EQ(Type(run, "\b"), (std::vector<int>{-1}));
  EXPECT_EQ(Type(run, "\b"), (std::vector<int>{0}));
  // Letters that spell nothing stay until each is taken back.
  EXPECT_EQ(Type(run, "kakki"), (std::vector<int>{0, 1, 0, -1, -1}));
  EXPECT_EQ(run.Misses(), 2u);
  EXPECT_EQ(Type(run, "\b\bi"), (std::vector<int>{-1, 0, 1}));
  EXPECT_TRUE(run.Finished());
}

TEST_F(TypingRunTest, EscapeEndsTheRun) {
  CTypingRun run(roma, SJ("か"), false);
  Type(run, "k");
  EXPECT_EQ(run.Key(TKeyState(kVkEscape)), 0);
  EXPECT_TRUE(run.Aborted());
  EXPECT_EQ(Type(run, "a"), (std::vector<int>{0}));
  EXPECT_EQ(run.Typed(), 0u);
}

TEST_F(TypingRunTest, LookAheadIsSixteenFoldedCharacters) {
  str text;
  for (int i = 0; i < 20; ++i) text += SJ("ッ");
  CTypingRun run(roma, text, false);
  EXPECT_EQ(run.Expected(), [] {
    str s;
    for (int i = 0; i < 16; ++i) s += SJ("っ");
    return s;
  }());
}

}  // namespace
}  // namespace uchiko
