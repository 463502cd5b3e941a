/*
 * Keeps the global keyboard source pointer and falls back to an idle keyboard whose snapshot stays
 * all zero with type 0, so JapaneseLayout reads false. CKeyboardSourceScope saves and restores
 * that pointer, so scopes must nest. CSimulatedKeyboard edits its own snapshot on each press and
 * release.
 */
#include "input/keyboard.h"

namespace uchiko {

namespace {

class CIdleKeyboard : public CKeyboardSource {
public:
  const TKeyboardSnapshot& Snapshot() const override { return snapshot_; }

private:
  TKeyboardSnapshot snapshot_;
};

// Not owned, so the source must outlive its installation.
const CKeyboardSource* g_source = nullptr;

const CKeyboardSource& Idle() {
  static const CIdleKeyboard idle;
  return idle;
}

// The generic key of a sided modifier (VK_LSHIFT -> VK_SHIFT, ...), or 0.
uint8_t GenericOf(uint8_t vk) {
  switch (vk) {
    case 0xA0: case 0xA1: return 0x10;
    case 0xA2: case 0xA3: return 0x11;
    case 0xA4: case 0xA5: return 0x12;
    default: return 0;
  }
}

}  // namespace

void SetKeyboardSource(const CKeyboardSource* source) { g_source = source; }

const CKeyboardSource& KeyboardSource() { return g_source ? *g_source : Idle(); }

bool JapaneseLayout() { return KeyboardSource().Snapshot().type == kJapaneseKeyboardType; }

CKeyboardSourceScope::CKeyboardSourceScope(const CKeyboardSource* source) : previous_(g_source) {
  g_source = source;
}

CKeyboardSourceScope::~CKeyboardSourceScope() { g_source = previous_; }

void CSimulatedKeyboard::Press(uint8_t vk) {
  auto& keys = snapshot_.keys;
  // The first press of Caps Lock gives 0x81 and the second gives 0x80.
  keys[vk] = static_cast<uint8_t>(0x80 | ((keys[vk] & 1) ^ 1));
  if (uint8_t g = GenericOf(vk)) keys[g] = static_cast<uint8_t>(0x80 | (keys[g] & 1));
}

void CSimulatedKeyboard::Release(uint8_t vk) {
  auto& keys = snapshot_.keys;
  keys[vk] &= 1;
  if (uint8_t g = GenericOf(vk)) {
    // Sided codes differ only in the low bit, so the generic key goes up only once both sides are
    // up.
    uint8_t other = static_cast<uint8_t>(vk ^ 1);  // the other side's code
    if (!(keys[other] & 0x80)) keys[g] &= 1;
  }
}

}  // namespace uchiko
