// Whole runs through the host: the text, misses against the rule, the three ends and what
// each leaves behind, and the ghost.
#include "flow/game_state.h"

#include <gtest/gtest.h>

#include "flow/flow_test_util.h"
#include "flow/title_state.h"
#include "records/record_store.h"

namespace uchiko {
namespace {

using test::SJ;
using test::U8;

class GameTest : public test::FlowTest {
protected:
  // Null whenever the host's current state is not a run.
  CsGame* Game() { return dynamic_cast<CsGame*>(main.State()); }
};

// A rule length of 10 repeats the five-letter word. Ten keys 100 ms apart end 1000 ms after the
// start. As the first stored result, the run ranks in slot 0 and is today's best.
TEST_F(GameTest, AFinishedRunIsStoredRankedAndAnnounced) {
  OpenWords("abcde\n", 10);
  StartRun();
  ASSERT_NE(Game(), nullptr);
  EXPECT_EQ(Game()->Target(), 10u);
  EXPECT_EQ(std::string(Game()->Rest()), "abcdeabcde");
  TypeText("abcdeabcde", 100);
  ASSERT_NE(dynamic_cast<CsResult*>(main.State()), nullptr);

  const TRunReport& r = LastRunReport();
  EXPECT_EQ(r.end, TRunEnd::Finished);
  EXPECT_EQ(r.typed, 10u);
  EXPECT_EQ(r.misses, 0u);
  EXPECT_EQ(r.timeMs, 1000u);  // from the Space that started it
  EXPECT_EQ(r.storeFlags, store_flags::kRanked | store_flags::kTodaysBest);

  TRanking ranking;
  LoadRanking(ranking, global.stage.FileName(), global.rule);
  EXPECT_EQ(ranking[0].count, 10u);
  EXPECT_EQ(ranking[0].timeMs, 1000.0);
  ASSERT_GE(ResultLines().size(), 1u);
  EXPECT_EQ(U8(ResultLines()[0]), "!!最高記録!!  今日の最高記録!  " + U8(FormatDisplayLine(ranking[0])));
}

// Runs once without and once with Backspace mode, reopening the words each time.
TEST_F(GameTest, MissesCountOncePerWrongPositionInBothModes) {
  for (bool bs : {false, true}) {
    SCOPED_TRACE(bs);
    OpenWords("abcde\n", 10, 100, bs);
    StartRun();
    TypeText("a");
    TypeText("xxx");  // one position, three wrong keys
    EXPECT_EQ(Game()->Misses(), 1u);
    EXPECT_LT(Game()->LastJudge(), 0);
    // In Backspace mode a correct key after a miss is still judged wrong. Four Backspaces remove
    // the three x's and that b.
    if (bs) {
      // The wrong input stays until the typist's own Backspaces remove it.
      TypeText("b");
      EXPECT_LT(Game()->LastJudge(), 0);
      for (int i = 0; i < 4; ++i) Type('\b');
    }
    // Without Backspace mode, the wrong input is removed automatically before this key is judged.
    TypeText("b");
    EXPECT_EQ(Game()->Typed(), 2u);
    // After a correct character, a new wrong key counts as a new miss.
    TypeText("x");  // the next wrong key counts again
    EXPECT_EQ(Game()->Misses(), 2u);
    Key(kVkEscape, true);
  }
}

// With err 0 the first miss exceeds the limit. Ten of 50 characters gives 20%, and nothing is
// stored.
TEST_F(GameTest, NoMissAllowedEndsTheRunAtTheFirstMiss) {
  OpenWords("abcde\n", 50, 0);
  StartRun();
  TypeText("abcdeabcde");
  TypeText("x");
  ASSERT_NE(dynamic_cast<CsResult*>(main.State()), nullptr);
  EXPECT_EQ(LastRunReport().end, TRunEnd::GameOver);
  ASSERT_GE(ResultLines().size(), 1u);
  EXPECT_EQ(U8(ResultLines()[0]), "** GAME OVER **    20%まで到達  全神経を集中して、慎重に!");
  TRanking ranking;
  EXPECT_EQ(LoadRanking(ranking, global.stage.FileName(), global.rule), 0u);
  EXPECT_TRUE(ranking[0].IsEmpty());
}

// Esc goes back to the title, keeps earlier result lines, and leaves the record file empty.
TEST_F(GameTest, EscAbortsWithoutStoringOrClearingTheResultLines) {
  OpenWords("abcde\n", 10);
  ResultLines().Clear();
  ResultLines().Add("earlier");
  StartRun();
  TypeText("abc");
  Key(kVkEscape, true);
  EXPECT_NE(dynamic_cast<CsTitle*>(main.State()), nullptr);
  EXPECT_EQ(LastRunReport().end, TRunEnd::Aborted);
  EXPECT_EQ(LastRunReport().typed, 3u);
  EXPECT_EQ(ResultLines()[0], "earlier");
  EXPECT_EQ(folder.Get(RecordStorePath()), "");
}

// Reopening the source mid-run returns to the title without writing records.
TEST_F(GameTest, OpeningAnotherFileEndsTheRunSilently) {
  OpenWords("abcde\n", 10);
  StartRun();
  TypeText("abcde");
  ASSERT_TRUE(main.OpenSource(SJ("問題\\w.mon"), 0));
  EXPECT_NE(dynamic_cast<CsTitle*>(main.State()), nullptr);
  EXPECT_EQ(folder.Get(RecordStorePath()), "");
}

// SetRule is ignored during a run: the rule stays at length 10, err 100, no Backspace.
TEST_F(GameTest, RulesCannotChangeDuringARun) {
  OpenWords("abcde\n", 10);
  StartRun();
  CState* run = main.State();
  main.SetRule(TRule{100, 10, true});
  EXPECT_EQ(main.State(), run);
  EXPECT_EQ(main.GetRule(), (TRule{10, 100, false}));
  EXPECT_EQ(main.GetFlags(), SF_IN_RUN);
}

// The first run stores 10 characters in 1000 ms, so the second run's ghost steps every 100 ms.
TEST_F(GameTest, TheGhostRunsAtTheBestPaceAndCatchesUpOneCharacterPerTick) {
  OpenWords("abcde\n", 10);
  StartRun();
  EXPECT_FALSE(Game()->GhostInterval() < 1e300);  // nothing stored: it never moves
  EXPECT_EQ(main.MsUntilFrame(), kNoFrame);
  TypeText("abcdeabcde", 100);
  Frames(31);
  Type(' ');

  StartRun();
  ASSERT_NE(Game(), nullptr);
  EXPECT_DOUBLE_EQ(Game()->GhostInterval(), 100.0);
  EXPECT_EQ(main.MsUntilFrame(), 100u);
  clock.Advance(40);
  EXPECT_EQ(main.MsUntilFrame(), 60u);
  // 350 ms after the start, three steps are due. The fourth frame does not step, and the next one
  // is 400 - 350 = 50 ms away.
  clock.Advance(310);  // a stall: three intervals due
  for (int tick = 1; tick <= 4; ++tick) {
    main.OnFrame();
    EXPECT_EQ(Game()->GhostOffset(), std::min(tick, 3)) << tick;
    // Behind after the stall: due at once until it has caught up.
    EXPECT_EQ(main.MsUntilFrame(), tick < 3 ? 0u : 50u) << tick;
  }
  // Two typed characters cut the ghost's lead from 3 to 1.
  TypeText("ab");
  EXPECT_EQ(Game()->GhostOffset(), 1);
}

// 24 of 50 is 48%, still below 50. 1 of 3 truncates to 33%, and a target of 0 reads as 0%.
TEST(GameLines, GameOverAdviceByPercentageAndRule) {
  struct Case {
    uint32_t typed, target, err;
    const char* line;
  } cases[] = {
      {10, 50, 0, "** GAME OVER **    20%まで到達  全神経を集中して、慎重に!"},
      {24, 50, 0, "** GAME OVER **    48%まで到達  全神経を集中して、慎重に!"},
      {25, 50, 0, "** GAME OVER **    50%まで到達  集中力が途切れないように!"},
      {45, 50, 0, "** GAME OVER **    90%まで到達  惜しい!"},
      {14, 50, 10, "** GAME OVER **    28%まで到達  もう少し甘い設定にしたら?"},
      {15, 50, 10, "** GAME OVER **    30%まで到達  ペース配分を考えて!"},
      {30, 50, 10, "** GAME OVER **    60%まで到達  最後まで気を抜かない!"},
      {49, 50, 4, "** GAME OVER **    98%まで到達  惜しい!"},
      {1, 3, 10, "** GAME OVER **    33%まで到達  ペース配分を考えて!"},  // truncated
      {0, 0, 10, "** GAME OVER **    0%まで到達  もう少し甘い設定にしたら?"},   // no text
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(GameOverLine(c.typed, c.target, c.err)), c.line) << c.typed << "/" << c.target;
}

// The low bits give the zero-based rank, and error flags come before the rank text.
TEST(GameLines, AnnouncementFromTheStoreFlags) {
  using namespace store_flags;
  struct Case {
    uint32_t flags;
    const char* line;
  } cases[] = {
      {kRanked | 0, "!!最高記録!!  R"},
      {kRanked | 4 | kTodaysBest, "[5位]  今日の最高記録!  R"},
      {0, "ランク外  R"},
      {kTodaysBest, "ランク外  今日の最高記録!  R"},
      {kDataError | kRanked | 1, "?DATA ERROR?    [2位]  R"},
      {kStoreFailed, "[エラー] データの保存ができません!!    ランク外  R"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(AnnouncementLine(c.flags, "R")), c.line) << c.flags;
}

}  // namespace
}  // namespace uchiko
