#include "flow/clock.h"

#include <gtest/gtest.h>

#include "flow/game_timer.h"

namespace uchiko {
namespace {

TEST(GameClock, InstalledClocksNestAndFallBackToTheGameTimer) {
  // Other tests may have left nothing installed; this one must leave it so too.
  ASSERT_EQ(&GameClock(), static_cast<CClock*>(&GameTimer()));
  CManualClock outer(100), inner(200);
  {
    CGameClockScope a(&outer);
    EXPECT_EQ(GameClock().Now(), 100u);
    {
      CGameClockScope b(&inner);
      EXPECT_EQ(GameClock().Now(), 200u);
      inner.Advance(5);
      EXPECT_EQ(GameClock().Now(), 205u);
    }
    EXPECT_EQ(&GameClock(), &outer);
  }
  EXPECT_EQ(&GameClock(), static_cast<CClock*>(&GameTimer()));

  EXPECT_EQ(SetGameClock(&outer), nullptr) << "the game timer reads as null";
  EXPECT_EQ(SetGameClock(nullptr), &outer);
  EXPECT_EQ(&GameClock(), static_cast<CClock*>(&GameTimer()));
}

}  // namespace
}  // namespace uchiko
