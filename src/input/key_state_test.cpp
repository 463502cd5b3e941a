#include "input/key_state.h"

#include <gtest/gtest.h>

#include "input/keyboard.h"

namespace uchiko {
namespace {

TKeyState Event(uint32_t vk, bool shift = false, bool caps = false) {
  TKeyState ks(vk);
  if (shift) ks[kVkShift] = TKeyState::kDown;
  if (caps) ks[kVkCapital] = TKeyState::kDown;
  return ks;
}

TEST(KeyState, ConstructionAndBits) {
  TKeyState a(0x41);
  EXPECT_EQ(a.code, 0x41u);
  EXPECT_EQ(a[0x41], 3);
  EXPECT_TRUE(a.IsDown(0x41));
  EXPECT_TRUE(a.IsPressed(0x41));
  EXPECT_FALSE(a.IsReleased(0x41));

  for (uint32_t vk : {0u, 256u, 1000u}) {
    TKeyState empty(vk);
    EXPECT_EQ(empty.code, 0u) << vk;
    EXPECT_EQ(empty.keys, TKeyState().keys) << vk;
  }

  // Only codes 8..239 carry state.
  TKeyState edge;
  for (uint32_t vk : {7u, 8u, 239u, 240u}) edge[vk] = 7;
  EXPECT_FALSE(edge.IsDown(7));
  EXPECT_TRUE(edge.IsDown(8));
  EXPECT_TRUE(edge.IsReleased(239));
  EXPECT_FALSE(edge.IsPressed(240));

  // An index past 255 is the byte of index 0.
  TKeyState big;
  big[300] = 5;
  EXPECT_EQ(big[0], 5);
  EXPECT_EQ(big[999], 5);
}

TEST(KeyState, ToCharFollowsTheLayout) {
  struct Case {
    uint32_t vk;
    bool shift, caps;
    int jp, us;
  } cases[] = {
      {0x32, false, false, '2', '2'},   {0x32, true, false, '"', '@'},
      {0x30, true, false, '~', ')'},    {0x36, true, false, '&', '^'},
      {0x37, true, false, '\'', '&'},   {0x39, true, false, ')', '('},
      {0xBA, false, false, ':', ';'},   {0xBA, true, false, '*', ':'},
      {0xBB, false, false, ';', '='},   {0xBD, true, false, '=', '_'},
      {0xC0, false, false, '@', '`'},   {0xC0, true, false, '`', '~'},
      {0xDE, false, false, '^', '\''},  {0xDE, true, false, '~', '"'},
      {0xDC, true, false, '|', '|'},    {0xE2, false, false, '\\', 0},
      {0xE2, true, false, '_', 0},
      {0x41, false, false, 'a', 'a'},   {0x41, true, false, 'A', 'A'},
      {0x41, false, true, 'A', 'A'},    {0x41, true, true, 'a', 'a'},
      {0x08, true, false, 8, 8},        {0x09, false, false, 9, 9},
      {0x0D, false, false, 13, 13},     {0x1B, false, false, 27, 27},
      {0x20, true, false, ' ', ' '},    {0x10, true, false, 0, 0},
      {0x70, false, false, 0, 0},       {0x60, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    TKeyState ks = Event(c.vk, c.shift, c.caps);
    EXPECT_EQ(ToChar(ks, true), c.jp) << std::hex << c.vk << " shift " << c.shift;
    EXPECT_EQ(ToChar(ks, false), c.us) << std::hex << c.vk << " shift " << c.shift;
  }
  // A release names no key and gives no character.
  TKeyState release;
  release[0x41] = TKeyState::kReleased;
  EXPECT_EQ(ToChar(release, false), 0);
}

TEST(KeyState, ToCharReadsTheInstalledKeyboardsType) {
  TKeyState two = Event(0x32, true);
  EXPECT_EQ(ToChar(two), '@');  // nothing installed: US
  CSimulatedKeyboard jp(kJapaneseKeyboardType);
  {
    CKeyboardSourceScope scope(&jp);
    EXPECT_TRUE(JapaneseLayout());
    EXPECT_EQ(ToChar(two), '"');
    jp.SetType(4);
    EXPECT_EQ(ToChar(two), '@');
  }
  EXPECT_FALSE(JapaneseLayout());
}

TEST(KeyState, KeyForCharIsTheInverseOfToChar) {
  for (bool japanese : {false, true}) {
    for (int c = 1; c < 128; ++c) {
      uint8_t vk = 0;
      bool shift = false;
      if (!KeyForChar(c, japanese, vk, shift)) {
        // Only control characters other than the five keys have no key.
        EXPECT_TRUE(c < 32 || c == 127) << c << (japanese ? " jp" : " us");
        continue;
      }
      EXPECT_EQ(ToChar(Event(vk, shift), japanese), c) << c << (japanese ? " jp" : " us");
    }
  }
}

class KeyInputTest : public ::testing::Test {
protected:
  uint32_t Down(uint8_t vk) {
    kb.Press(vk);
    return input.Update(vk);
  }
  uint32_t Up(uint8_t vk) {
    kb.Release(vk);
    return input.Update(vk);
  }
  CSimulatedKeyboard kb;
  CKeyInput input{&kb};
};

TEST_F(KeyInputTest, PressesAndReleases) {
  EXPECT_EQ(Down(0x41), 0x41u);
  EXPECT_EQ(input.Event().keys[0x41], TKeyState::kDown | TKeyState::kPressed);
  EXPECT_EQ(ToChar(input.Event(), false), 'a');

  EXPECT_EQ(Up(0x41), 0u);
  EXPECT_EQ(input.Event().keys[0x41], TKeyState::kReleased);
  EXPECT_EQ(ToChar(input.Event(), false), 0);

  // Shift held: the letter comes out in upper case, Shift stays down without news.
  EXPECT_EQ(Down(kVkShift), kVkShift);
  EXPECT_EQ(Down(0x42), 0x42u);
  EXPECT_EQ(input.Event().keys[kVkShift], TKeyState::kDown);
  EXPECT_EQ(ToChar(input.Event(), false), 'B');
  Up(0x42);
  EXPECT_EQ(Up(kVkShift), 0u);
  EXPECT_EQ(input.Event().keys[kVkShift], TKeyState::kReleased);
}

TEST_F(KeyInputTest, RepeatsAndSeveralChangesBetweenSnapshots) {
  Down(0x41);
  // Auto-repeat: the snapshot did not change, the notification names the key again.
  EXPECT_EQ(input.Update(0x41), 0x41u);
  EXPECT_EQ(input.Event().keys[0x41], TKeyState::kDown | TKeyState::kPressed);
  // A notification for a key that is not down names nothing.
  EXPECT_EQ(input.Update(0x43), 0u);

  // Two keys went down since the last snapshot: the lowest code wins, both are marked.
  kb.Press(0x5A);
  kb.Press(0x44);
  kb.Release(0x41);
  EXPECT_EQ(input.Update(0), 0x44u);
  EXPECT_TRUE(input.Event().IsPressed(0x5A));
  EXPECT_TRUE(input.Event().IsReleased(0x41));
  // The notification's own key wins over the lowest one.
  kb.Press(0x59);
  kb.Press(0x45);
  EXPECT_EQ(input.Update(0x59), 0x59u);
  EXPECT_TRUE(input.Event().IsPressed(0x45));
  // Only the low byte of the notification counts.
  EXPECT_EQ(input.Update(0x1000 | 0x59), 0x59u);
}

TEST_F(KeyInputTest, CapsLockIsDownWhileItsToggleIsOn) {
  EXPECT_EQ(Down(kVkCapital), kVkCapital);
  Up(kVkCapital);
  EXPECT_TRUE(input.Event().IsDown(kVkCapital));  // toggle on, key up
  Down(0x41);
  EXPECT_EQ(ToChar(input.Event(), false), 'A');
  Up(0x41);
  Down(kVkCapital);  // toggles off
  EXPECT_FALSE(input.Event().IsDown(kVkCapital));
  EXPECT_TRUE(input.Event().IsReleased(kVkCapital));
  Up(kVkCapital);
  Down(0x41);
  EXPECT_EQ(ToChar(input.Event(), false), 'a');
}

TEST(SimulatedKeyboard, SidedModifiersHoldTheGenericKey) {
  CSimulatedKeyboard kb;
  kb.Press(0xA0);
  EXPECT_TRUE(kb.IsDown(kVkShift));
  kb.Press(0xA1);
  kb.Release(0xA0);
  EXPECT_TRUE(kb.IsDown(kVkShift));
  kb.Release(0xA1);
  EXPECT_FALSE(kb.IsDown(kVkShift));
  kb.Press(0xA5);
  EXPECT_TRUE(kb.IsDown(0x12));
  kb.Release(0xA5);
  EXPECT_FALSE(kb.IsDown(0x12));
}

}  // namespace
}  // namespace uchiko
