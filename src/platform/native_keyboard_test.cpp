#include "platform/native_keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "input/key_state.h"

namespace uchiko {
namespace {

TEST(NativeKeyboard, X11KeycodesMapToTheKeysOfEachLayout) {
  struct Case {
    uint32_t keycode;  // evdev + 8
    uint8_t us, jp;
  } cases[] = {
      {132, 0xDC, 0xDC},  // yen
      {97, 0xE2, 0xE2},   // ro: types a backslash too, but is another key
      {100, 0x1C, 0x1C},  // henkan
      {102, 0x1D, 0x1D},  // muhenkan
      {101, 0x15, 0x15},  // katakana/hiragana
      {38, 'A', 'A'},
      {10, '1', '1'},
      {19, '0', '0'},
      {65, 0x20, 0x20},
      {22, 0x08, 0x08},
      {9, 0x1B, 0x1B},
      {50, 0xA0, 0xA0},   // left Shift
      {62, 0xA1, 0xA1},
      {66, 0x14, 0x14},   // Caps Lock
      {21, 0xBB, 0xDE},   // US "=", Japanese "^"
      {34, 0xDB, 0xC0},   // US "[", Japanese "@"
      {35, 0xDD, 0xDB},
      {47, 0xBA, 0xBB},   // US ";", Japanese ";" (0xBB on Windows)
      {48, 0xDE, 0xBA},   // US "'", Japanese ":"
      {49, 0xC0, 0x19},   // US "`", Japanese hankaku/zenkaku
      {51, 0xDC, 0xDD},   // US "\", Japanese "]"
      {61, 0xBF, 0xBF},
      {0, 0, 0},
      {7, 0, 0},
      {300, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VkFromX11Keycode(c.keycode, false), c.us) << c.keycode;
    EXPECT_EQ(VkFromX11Keycode(c.keycode, true), c.jp) << c.keycode;
  }
  EXPECT_EQ(NotificationVk(0xA1), 0x10);
  EXPECT_EQ(NotificationVk(0xA4), 0x12);
  EXPECT_EQ(NotificationVk('A'), 'A');
}

// Physical keys of a Japanese keyboard type what their legends say.
TEST(NativeKeyboard, JapaneseKeysTypeTheirLegends) {
  CNativeKeyboard kb(true);
  CKeyInput input(&kb);
  auto type = [&](uint32_t keycode, bool shift) {
    if (shift) {
      kb.KeyDown(VkFromX11Keycode(50, true));
      input.Update(NotificationVk(VkFromX11Keycode(50, true)));
    }
    uint8_t vk = VkFromX11Keycode(keycode, true);
    kb.KeyDown(vk);
    input.Update(vk);
    int c = ToChar(input.Event(), true);
    kb.KeyUp(vk);
    input.Update(vk);
    if (shift) {
      kb.KeyUp(0xA0);
      input.Update(0x10);
    }
    return c;
  };
  EXPECT_EQ(type(34, false), '@');
  EXPECT_EQ(type(11, true), '"');   // Shift+2
  EXPECT_EQ(type(132, false), '\\');
  EXPECT_EQ(type(97, true), '_');
  EXPECT_EQ(type(48, false), ':');
  EXPECT_EQ(type(38, false), 'a');
  EXPECT_EQ(type(38, true), 'A');
}

TEST(NativeKeyboard, RepeatsReleasesAndCapsLock) {
  CNativeKeyboard kb;
  CKeyInput input(&kb);

  kb.KeyDown('A');
  EXPECT_EQ(input.Update('A'), uint32_t{'A'});
  // An auto-repeat is a further down without a release: still an event for the key.
  kb.KeyDown('A');
  EXPECT_EQ(input.Update('A'), uint32_t{'A'});
  EXPECT_TRUE(input.Event().IsDown('A'));
  kb.KeyUp('A');
  EXPECT_EQ(input.Update('A'), 0u);
  EXPECT_TRUE(input.Event().IsReleased('A'));

  // Both Shifts: the generic Shift stays down until the second is released.
  kb.KeyDown(0xA0);
  kb.KeyDown(0xA1);
  kb.KeyUp(0xA0);
  EXPECT_TRUE(kb.Snapshot().keys[0x10] & 0x80);
  kb.KeyUp(0xA1);
  EXPECT_FALSE(kb.Snapshot().keys[0x10] & 0x80);

  // Caps Lock flips on a real press only, not on its repeats.
  kb.KeyDown(0x14);
  kb.KeyDown(0x14);
  kb.KeyUp(0x14);
  EXPECT_EQ(kb.Snapshot().keys[0x14] & 1, 1);
  kb.KeyDown('B');
  input.Update('B');
  EXPECT_EQ(ToChar(input.Event(), false), 'B');
  kb.KeyUp('B');
  kb.KeyDown(0x14);
  kb.KeyUp(0x14);
  EXPECT_EQ(kb.Snapshot().keys[0x14] & 1, 0);
  kb.SetCapsLock(true);
  EXPECT_EQ(kb.Snapshot().keys[0x14] & 1, 1);

  // Losing the focus releases every key but keeps the toggles.
  kb.KeyDown('C');
  kb.KeyDown(0xA2);
  kb.ReleaseAll();
  for (int vk = 0; vk < 256; ++vk) EXPECT_FALSE(kb.Snapshot().keys[vk] & 0x80) << vk;
  EXPECT_EQ(kb.Snapshot().keys[0x14] & 1, 1);
}

TEST(NativeKeyboard, LayoutDetection) {
  using namespace std::string_literals;
  struct Case {
    std::string names;
    bool japanese;
  } xkb[] = {
      {"evdev\0pc105\0us\0\0"s, false},
      {"evdev\0jp106\0jp\0\0"s, true},
      {"evdev\0pc105\0jp\0kana\0"s, true},
      {"evdev\0pc105\0jp,us\0\0grp:alt_shift_toggle"s, true},
      {"evdev\0pc105\0us,jp\0\0"s, false},
      {"evdev\0jp106\0\0\0"s, true},
      {"evdev\0jp106\0us\0\0"s, false},  // the layout in use decides
      {""s, false},
  };
  for (const auto& c : xkb) EXPECT_EQ(IsJapaneseXkb(c.names), c.japanese) << c.names;

  EXPECT_TRUE(IsJapaneseKeyboardFile("XKBMODEL=\"jp106\"\nXKBLAYOUT=\"jp\"\n"));
  EXPECT_FALSE(IsJapaneseKeyboardFile("XKBMODEL=\"pc105\"\nXKBLAYOUT=\"us\"\n"));
  EXPECT_TRUE(IsJapaneseKeyboardFile("XKBMODEL=jp109\n"));
  EXPECT_FALSE(IsJapaneseKeyboardFile(""));

  EXPECT_TRUE(JapaneseLayoutFor(TLayoutSetting::Japanese));
  EXPECT_FALSE(JapaneseLayoutFor(TLayoutSetting::Us));
  JapaneseLayoutFor(TLayoutSetting::Automatic);  // whatever this machine has; must not fail
}

}  // namespace
}  // namespace uchiko
