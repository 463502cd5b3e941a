// Key codes and layout names, the same everywhere; the system is asked for its layout in
// native_keyboard_posix.cpp and native_keyboard_win.cpp.
#include "platform/native_keyboard.h"

#include <array>
#include <sstream>
#include <string_view>
#include <vector>

namespace uchiko {
namespace {

// Virtual-key codes by evdev code where both layouts agree.
constexpr std::array<uint8_t, 256> BuildCommon() {
  std::array<uint8_t, 256> t{};
  t[1] = 0x1B;                                  // Esc
  for (int i = 0; i < 9; ++i) t[2 + i] = static_cast<uint8_t>('1' + i);
  t[11] = '0';
  t[12] = 0xBD;                                 // minus
  t[13] = 0xBB;                                 // US "=" (Japanese: "^", below)
  t[14] = 0x08;                                 // Backspace
  t[15] = 0x09;                                 // Tab
  const char row1[] = "QWERTYUIOP";
  for (int i = 0; i < 10; ++i) t[16 + i] = static_cast<uint8_t>(row1[i]);
  t[26] = 0xDB;
  t[27] = 0xDD;
  t[28] = 0x0D;                                 // Enter
  t[29] = 0xA2;                                 // left Ctrl
  const char row2[] = "ASDFGHJKL";
  for (int i = 0; i < 9; ++i) t[30 + i] = static_cast<uint8_t>(row2[i]);
  t[39] = 0xBA;
  t[40] = 0xDE;
  t[41] = 0xC0;
  t[42] = 0xA0;                                 // left Shift
  t[43] = 0xDC;
  const char row3[] = "ZXCVBNM";
  for (int i = 0; i < 7; ++i) t[44 + i] = static_cast<uint8_t>(row3[i]);
  t[51] = 0xBC;
  t[52] = 0xBE;
  t[53] = 0xBF;
  t[54] = 0xA1;                                 // right Shift
  t[55] = 0x6A;                                 // keypad *
  t[56] = 0xA4;                                 // left Alt
  t[57] = 0x20;                                 // Space
  t[58] = 0x14;                                 // Caps Lock
  for (int i = 0; i < 10; ++i) t[59 + i] = static_cast<uint8_t>(0x70 + i);  // F1..F10
  t[69] = 0x90;                                 // Num Lock
  t[70] = 0x91;                                 // Scroll Lock
  t[71] = 0x67; t[72] = 0x68; t[73] = 0x69;     // keypad 7 8 9
  t[74] = 0x6D;                                 // keypad -
  t[75] = 0x64; t[76] = 0x65; t[77] = 0x66;     // keypad 4 5 6
  t[78] = 0x6B;                                 // keypad +
  t[79] = 0x61; t[80] = 0x62; t[81] = 0x63;     // keypad 1 2 3
  t[82] = 0x60;                                 // keypad 0
  t[83] = 0x6E;                                 // keypad .
  t[85] = 0x19;                                 // zenkaku/hankaku
  t[86] = 0xE2;                                 // the extra key of 102-key boards
  t[87] = 0x7A;                                 // F11
  t[88] = 0x7B;                                 // F12
  t[89] = 0xE2;                                 // ro
  t[90] = 0x15;                                 // katakana
  t[91] = 0x15;                                 // hiragana
  t[92] = 0x1C;                                 // henkan
  t[93] = 0x15;                                 // katakana/hiragana
  t[94] = 0x1D;                                 // muhenkan
  t[95] = 0x6C;                                 // keypad Japanese comma
  t[96] = 0x0D;                                 // keypad Enter
  t[97] = 0xA3;                                 // right Ctrl
  t[98] = 0x6F;                                 // keypad /
  t[99] = 0x2C;                                 // Print Screen
  t[100] = 0xA5;                                // right Alt
  t[102] = 0x24;                                // Home
  t[103] = 0x26;                                // Up
  t[104] = 0x21;                                // Page Up
  t[105] = 0x25;                                // Left
  t[106] = 0x27;                                // Right
  t[107] = 0x23;                                // End
  t[108] = 0x28;                                // Down
  t[109] = 0x22;                                // Page Down
  t[110] = 0x2D;                                // Insert
  t[111] = 0x2E;                                // Delete
  t[119] = 0x13;                                // Pause
  t[121] = 0x6E;                                // keypad comma
  t[122] = 0x15;                                // hangeul/kana
  t[124] = 0xDC;                                // yen
  t[125] = 0x5B;                                // left Windows
  t[126] = 0x5C;                                // right Windows
  t[127] = 0x5D;                                // menu
  for (int i = 0; i < 12; ++i) t[183 + i] = static_cast<uint8_t>(0x7C + i);  // F13..F24
  return t;
}

constexpr std::array<uint8_t, 256> kCommon = BuildCommon();

// A Japanese 106/109 keyboard labels the keys around the letters differently, and Windows
// gives them the codes of their legends.
uint8_t JapaneseOverride(uint32_t evdev) {
  switch (evdev) {
    case 13: return 0xDE;  // ^
    case 26: return 0xC0;  // @
    case 27: return 0xDB;  // [
    case 39: return 0xBB;  // ;
    case 40: return 0xBA;  // :
    case 41: return 0x19;  // hankaku/zenkaku sits where the US grave accent is
    case 43: return 0xDD;  // ]
    default: return 0;
  }
}

std::string ToLowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// "jp", "jp(kana)", "jp,us": the first layout decides, as it is the one in use at start.
bool JapaneseLayoutName(const std::string& layout) {
  std::string first = layout.substr(0, layout.find(','));
  first = ToLowerAscii(first.substr(0, first.find('(')));
  return first == "jp";
}

bool JapaneseModelName(const std::string& model) {
  std::string m = ToLowerAscii(model);
  return m.rfind("jp", 0) == 0;  // jp106, jp109 ...
}

}  // namespace

uint8_t VkFromX11Keycode(uint32_t keycode, bool japanese) {
  if (keycode < 8 || keycode >= 8 + 256) return 0;
  uint32_t evdev = keycode - 8;
  if (japanese)
    if (uint8_t vk = JapaneseOverride(evdev)) return vk;
  return kCommon[evdev];
}

uint8_t NotificationVk(uint8_t vk) {
  switch (vk) {
    case 0xA0: case 0xA1: return 0x10;
    case 0xA2: case 0xA3: return 0x11;
    case 0xA4: case 0xA5: return 0x12;
    default: return vk;
  }
}

void CNativeKeyboard::ReleaseAll() {
  for (int vk = 0; vk < 256; ++vk)
    if (IsDown(static_cast<uint8_t>(vk))) Release(static_cast<uint8_t>(vk));
}

void CNativeKeyboard::SetCapsLock(bool on) {
  if (((Snapshot().keys[0x14] & 1) != 0) == on) return;
  // A press and release flips the toggle; a held key stays held.
  bool held = IsDown(0x14);
  if (held) Release(0x14);
  Press(0x14);
  if (!held) Release(0x14);
}

bool IsJapaneseXkb(const std::string& rulesNames) {
  std::vector<std::string> fields;
  std::string cur;
  for (char c : rulesNames) {
    if (c == '\0') {
      fields.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  fields.push_back(cur);
  if (fields.size() > 2 && JapaneseLayoutName(fields[2])) return true;
  return fields.size() > 1 && JapaneseModelName(fields[1]) && (fields.size() < 3 || fields[2].empty());
}

bool IsJapaneseKeyboardFile(const std::string& contents) {
  std::istringstream in(contents);
  std::string line, layout, model;
  // KEY=value or KEY="value"; the value without its quotes.
  auto read = [&line](std::string_view key, std::string& into) {
    if (line.compare(0, key.size(), key) != 0) return;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    into = v;
  };
  while (std::getline(in, line)) {
    read("XKBLAYOUT=", layout);
    read("XKBMODEL=", model);
  }
  if (!layout.empty()) return JapaneseLayoutName(layout);
  return JapaneseModelName(model);
}

bool JapaneseLayoutFor(TLayoutSetting setting) {
  switch (setting) {
    case TLayoutSetting::Us: return false;
    case TLayoutSetting::Japanese: return true;
    default: return SystemKeyboardIsJapanese();
  }
}

}  // namespace uchiko
