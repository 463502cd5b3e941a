// The keyboard as the operating system delivers it: native key events become Windows-style
// virtual-key codes, and a 256-byte snapshot is kept from them for the input layer.
#pragma once

#include <cstdint>
#include <string>

#include "input/keyboard.h"

namespace uchiko {

// Virtual-key code of an X11 key code (the evdev scan code + 8), so that physical keys map as
// they do on Windows; 0 for a key without one. Modifiers give their sided codes (0xA0..0xA5).
uint8_t VkFromX11Keycode(uint32_t keycode, bool japanese);
// The code a key notification carries: sided modifiers become Shift, Ctrl or Alt.
uint8_t NotificationVk(uint8_t vk);

// Keeps the snapshot from the window's key-down and key-up events.
class CNativeKeyboard : public CSimulatedKeyboard {
public:
  explicit CNativeKeyboard(bool japanese = false) { SetJapanese(japanese); }

  // An auto-repeated key arrives as further downs without a release: those change nothing,
  // and only a real press flips the key's toggle (Caps Lock).
  void KeyDown(uint8_t vk) {
    if (vk && !IsDown(vk)) Press(vk);
  }
  void KeyUp(uint8_t vk) {
    if (vk) Release(vk);
  }
  // The window lost the focus: no key is down any more (toggles stay).
  void ReleaseAll();
  void SetJapanese(bool japanese) { SetType(japanese ? kJapaneseKeyboardType : 4); }
  // Caps Lock as the system reports it (at start-up or when the focus returns).
  void SetCapsLock(bool on);
};

// Which layout the user has set for the keyboard: a setting overrides the system.
enum class TLayoutSetting { Automatic = 0, Us = 1, Japanese = 2 };

// Whether an X keyboard configuration describes a Japanese keyboard. `rulesNames` is the
// _XKB_RULES_NAMES list (rules, model, layout, variant, options, separated by zero bytes).
bool IsJapaneseXkb(const std::string& rulesNames);
// Whether the layout in a Debian keyboard file (XKBMODEL=..., XKBLAYOUT=...) is Japanese.
bool IsJapaneseKeyboardFile(const std::string& contents);
// The system's answer: the X server's configuration when it can be read, else
// /etc/default/keyboard, else not Japanese; on Windows the keyboard type the system reports.
bool SystemKeyboardIsJapanese();
bool JapaneseLayoutFor(TLayoutSetting setting);

}  // namespace uchiko
