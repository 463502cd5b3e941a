// A practice context in a temporary program folder, on a clock the test moves, with a
// simulated US keyboard: what the tests of the states and the drawing share.
#pragma once

#include <gtest/gtest.h>

#include "flow/clock.h"
#include "flow/global.h"
#include "flow/state.h"
#include "helpers/test_util.h"
#include "input/keyboard.h"
#include "input/key_state.h"
#include "records/record.h"

namespace uchiko::test {

class FlowTest : public ::testing::Test {
protected:
  FlowTest() {
    previousLocal_ = SetLocalClock([] {
      TLocalTime t;
      t.year = 2026, t.month = 12, t.day = 12, t.hour = 20;
      return t;
    });
  }
  ~FlowTest() override { SetLocalClock(previousLocal_); }

  // A word list of the given words as the open problem file "問題\w.mon", the title shown.
  void OpenWords(const std::string& utf8Lines, int len = 50, int err = 100, bool bs = false) {
    folder.Put(SJ("問題\\w.mon"), SJ(utf8Lines));
    global.rule = TRule{static_cast<uint32_t>(len), static_cast<uint32_t>(err), bs};
    global.Refresh();
    ASSERT_TRUE(main.OpenSource(SJ("問題\\w.mon"), 0));
  }

  void Key(uint8_t vk, bool down) {
    down ? keyboard.Press(vk) : keyboard.Release(vk);
    input.Update(vk);
    lastFlags = main.OnKey(input.Event());
  }
  // Press and release of the key that types c on the US layout.
  void Type(char c) {
    uint8_t vk = 0;
    bool shift = false;
    ASSERT_TRUE(KeyForChar(static_cast<unsigned char>(c), false, vk, shift)) << c;
    if (shift) Key(kVkShift, true);
    Key(vk, true);
    Key(vk, false);
    if (shift) Key(kVkShift, false);
  }
  void TypeText(std::string_view text, uint32_t msPerKey = 0) {
    for (char c : text) {
      clock.Advance(msPerKey);
      Type(c);
    }
  }
  // Idle passes, 10 ms apart, until `draws` drawings were made.
  void Frames(int draws) {
    for (int n = 0; n < draws;) {
      clock.Advance(10);
      if (main.OnFrame() & SF_REPAINT) ++n;
    }
  }
  // Title, Space: a run begins (the release is its first key event).
  void StartRun() {
    Key(kVkSpace, true);
    Key(kVkSpace, false);
  }

  TempProgramFolder folder;
  CManualClock clock{1000};
  CGameClockScope clockScope{&clock};
  CGlobal global;
  CSimulatedKeyboard keyboard;
  CKeyboardSourceScope layout{&keyboard};
  CKeyInput input{&keyboard};
  CMain main;
  int lastFlags = 0;

private:
  LocalClockFn previousLocal_;
};

}  // namespace uchiko::test
