// The keyboard as the input layer sees it: 256 key bytes and the layout. The platform layer
// keeps a snapshot up to date from its key events and installs itself as the source; tests,
// the tool and the automated input play keys into a CSimulatedKeyboard instead.
#pragma once

#include <array>
#include <cstdint>

namespace uchiko {

// Keyboard type of the Japanese layout (subtype query 0); every other type is read as US.
constexpr uint32_t kJapaneseKeyboardType = 7;

struct TKeyboardSnapshot {
  // Indexed by virtual-key code: 0x80 the key is down, 0x01 its toggle is on (Caps Lock).
  std::array<uint8_t, 256> keys{};
  uint32_t type = 0;
};

class CKeyboardSource {
public:
  virtual ~CKeyboardSource() = default;
  // The state of every key now, as the platform reports it.
  virtual const TKeyboardSnapshot& Snapshot() const = 0;
};

// The source the program reads. Not owned; null goes back to an idle US keyboard.
void SetKeyboardSource(const CKeyboardSource* source);
const CKeyboardSource& KeyboardSource();
// Whether the installed keyboard has the Japanese layout.
bool JapaneseLayout();

// Installs a source for the lifetime of the object and puts the previous one back.
class CKeyboardSourceScope {
public:
  explicit CKeyboardSourceScope(const CKeyboardSource* source);
  ~CKeyboardSourceScope();
  CKeyboardSourceScope(const CKeyboardSourceScope&) = delete;
  CKeyboardSourceScope& operator=(const CKeyboardSourceScope&) = delete;

private:
  const CKeyboardSource* previous_;
};

// A snapshot kept from key-down and key-up events, with the platform's conventions: every
// press flips the key's toggle bit, and a left or right Shift, Ctrl or Alt also holds the
// generic key down while either side is down.
class CSimulatedKeyboard : public CKeyboardSource {
public:
  explicit CSimulatedKeyboard(uint32_t type = 0) { snapshot_.type = type; }
  const TKeyboardSnapshot& Snapshot() const override { return snapshot_; }

  void Press(uint8_t vk);
  void Release(uint8_t vk);
  bool IsDown(uint8_t vk) const { return (snapshot_.keys[vk] & 0x80) != 0; }
  void SetType(uint32_t type) { snapshot_.type = type; }

private:
  TKeyboardSnapshot snapshot_;
};

}  // namespace uchiko
