// Key events: the record every key press and release becomes, its translation into a typed
// character, and the tracker that builds the record from two keyboard snapshots.
#pragma once

#include <array>
#include <cstdint>

#include "input/keyboard.h"

namespace uchiko {

// Virtual-key codes the input layer itself looks at.
enum : uint8_t {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
};

struct TKeyState {
  // Bits of a key's state byte.
  enum : uint8_t { kDown = 1, kPressed = 2, kReleased = 4 };

  // The key this event is about; 0 when it names no newly pressed key (as a rule a release).
  uint32_t code = 0;
  std::array<uint8_t, 256> keys{};

  TKeyState() = default;
  // The event of `vk` going down alone (1..255); 0 gives the empty event.
  explicit TKeyState(uint32_t vk) {
    if (vk >= 1 && vk <= 255) {
      code = vk;
      keys[vk] = kDown | kPressed;
    }
  }

  // Only codes 8..239 carry state; the others read false.
  bool IsDown(uint32_t vk) const { return Bit(vk, kDown); }
  bool IsPressed(uint32_t vk) const { return Bit(vk, kPressed); }
  bool IsReleased(uint32_t vk) const { return Bit(vk, kReleased); }

  // An index past 255 reads and writes the byte of index 0.
  uint8_t& operator[](uint32_t vk) { return keys[vk < 256 ? vk : 0]; }
  uint8_t operator[](uint32_t vk) const { return keys[vk < 256 ? vk : 0]; }

private:
  bool Bit(uint32_t vk, uint8_t bit) const { return vk >= 8 && vk <= 239 && (keys[vk] & bit); }
};

// The ASCII character the event's key gives (0 for none), on the installed keyboard's layout.
int ToChar(const TKeyState& ks);
// The same for a given layout.
int ToChar(const TKeyState& ks, bool japanese);

// The key (and whether Shift is needed) that gives character c on a layout; false when no
// key gives it. Letters come out for Caps Lock off.
bool KeyForChar(int c, bool japanese, uint8_t& vk, bool& shift);

// Builds key events from the keyboard snapshots before and after each key notification.
class CKeyInput {
public:
  // Reads `source`, or the installed keyboard source when null.
  explicit CKeyInput(const CKeyboardSource* source = nullptr) : source_(source) {}

  // For every key-down and key-up notification; only the low byte of `key` is used. Returns
  // the new event's code.
  uint32_t Update(uint32_t key);
  const TKeyState& Event() const { return event_; }

private:
  const CKeyboardSource* source_;
  std::array<uint8_t, 256> current_{};
  std::array<uint8_t, 256> previous_{};
  TKeyState event_;
};

}  // namespace uchiko
