/*
 * Turns key events into ASCII characters and back, and builds those events from keyboard
 * snapshots. A table built on first use gives each digit and OEM key its plain and shifted
 * character for each layout. ToChar and KeyForChar both read that table, so a key chosen by
 * KeyForChar gives the same character back through ToChar. CKeyInput::Update compares the current
 * snapshot with the one from its previous call to set the down, pressed and released bits of each
 * key and to choose the event code.
 */
#include "input/key_state.h"

namespace uchiko {

namespace {

// Character of an OEM or digit key: {plain, shifted} per layout.
struct TKeyChars {
  uint8_t vk;
  char jp[2];
  char us[2];
};

constexpr TKeyChars kKeyChars[] = {
    {0x30, {'0', '~'}, {'0', ')'}},  {0x31, {'1', '!'}, {'1', '!'}},
    {0x32, {'2', '"'}, {'2', '@'}},  {0x33, {'3', '#'}, {'3', '#'}},
    {0x34, {'4', '$'}, {'4', '$'}},  {0x35, {'5', '%'}, {'5', '%'}},
    {0x36, {'6', '&'}, {'6', '^'}},  {0x37, {'7', '\''}, {'7', '&'}},
    {0x38, {'8', '('}, {'8', '*'}},  {0x39, {'9', ')'}, {'9', '('}},
    {0xBA, {':', '*'}, {';', ':'}},  {0xBB, {';', '+'}, {'=', '+'}},
    {0xBC, {',', '<'}, {',', '<'}},  {0xBD, {'-', '='}, {'-', '_'}},
    {0xBE, {'.', '>'}, {'.', '>'}},  {0xBF, {'/', '?'}, {'/', '?'}},
    {0xC0, {'@', '`'}, {'`', '~'}},  {0xDB, {'[', '{'}, {'[', '{'}},
    {0xDC, {'\\', '|'}, {'\\', '|'}}, {0xDD, {']', '}'}, {']', '}'}},
    {0xDE, {'^', '~'}, {'\'', '"'}}, {0xE2, {'\\', '_'}, {0, 0}},
};

// A key that kKeyChars does not list stays 0 in every slot, and ToChar returns that 0 as "no
// character".
struct TCharTables {
  // [layout: 0 US, 1 Japanese][shift][vk]
  char chars[2][2][256] = {};
  TCharTables() {
    for (const TKeyChars& k : kKeyChars)
      for (int shift = 0; shift < 2; ++shift) {
        // Layout 0 takes the us column and layout 1 the jp column, which is the reverse of the
        // field order in kKeyChars.
        chars[0][shift][k.vk] = k.us[shift];
        chars[1][shift][k.vk] = k.jp[shift];
      }
  }
};

const TCharTables& Tables() {
  static const TCharTables tables;
  return tables;
}

}  // namespace

int ToChar(const TKeyState& ks) { return ToChar(ks, JapaneseLayout()); }

int ToChar(const TKeyState& ks, bool japanese) {
  uint32_t vk = ks.code;
  // Codes past 255 have no table slot, so they return before any indexing.
  if (vk > 255) return 0;
  bool shift = ks.IsDown(kVkShift);
  // These five keys give their own code whatever the Shift state is.
  switch (vk) {
    case kVkBack: case kVkTab: case kVkReturn: case kVkEscape: case kVkSpace:
      return static_cast<int>(vk);
    default:
      break;
  }
  // A letter is lower case when Shift and Caps Lock agree: 0x41 with Shift alone gives 'A', and
  // with both gives 'a'.
  if (vk >= 'A' && vk <= 'Z')
    return static_cast<int>(shift == ks.IsDown(kVkCapital) ? vk + ('a' - 'A') : vk);
  // For example, 0x32 with Shift gives '"' on the Japanese layout and '@' on the US layout.
  return static_cast<unsigned char>(Tables().chars[japanese ? 1 : 0][shift ? 1 : 0][vk]);
}

bool KeyForChar(int c, bool japanese, uint8_t& vk, bool& shift) {
  if (c <= 0 || c > 127) return false;
  if (c >= 'a' && c <= 'z') {
    vk = static_cast<uint8_t>(c - 'a' + 'A');
    shift = false;
    return true;
  }
  if (c >= 'A' && c <= 'Z') {
    vk = static_cast<uint8_t>(c);
    shift = true;
    return true;
  }
  if (c == kVkBack || c == kVkTab || c == kVkReturn || c == kVkEscape || c == kVkSpace) {
    vk = static_cast<uint8_t>(c);
    shift = false;
    return true;
  }
  // Plain before shifted, so that a character on two keys takes the unshifted one.
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 256; ++k)
      if (Tables().chars[japanese ? 1 : 0][s][k] == c) {
        vk = static_cast<uint8_t>(k);
        shift = s != 0;
        return true;
      }
  return false;
}

uint32_t CKeyInput::Update(uint32_t key) {
  // Copying first means the scan compares against the snapshot taken at the previous call.
  previous_ = current_;
  const CKeyboardSource& source = source_ ? *source_ : KeyboardSource();
  current_ = source.Snapshot().keys;
  // Clearing the event means its bits describe only the changes since the last Update.
  event_.code = 0;
  event_.keys.fill(0);

  auto scan = [this](uint32_t vk, uint8_t mask) {
    bool now = (current_[vk] & mask) != 0, before = (previous_[vk] & mask) != 0;
    uint8_t bits = now ? TKeyState::kDown : 0;
    if (now && !before) {
      bits |= TKeyState::kPressed;
      if (event_.code == 0) event_.code = vk;  // the lowest newly pressed code wins
    }
    if (before && !now) bits |= TKeyState::kReleased;
    event_.keys[vk] = bits;
  };
  // Ascending order lets the lowest newly pressed code claim event_.code.
  for (uint32_t vk = 8; vk <= 239; ++vk) scan(vk, 0x80);
  // For Caps Lock the toggle counts as the key being down.
  scan(kVkCapital, 0x01);

  // Auto-repeat: a key that is still down names the event again.
  uint32_t k = key & 0xFF;
  // For example, Update(0x1059) with 0x59 still down names 0x59 even if a lower key was newly
  // pressed. A key that is not down leaves whatever code the scan found.
  if (event_.IsDown(k)) {
    event_.keys[k] = TKeyState::kDown | TKeyState::kPressed;
    event_.code = k;
  }
  return event_.code;
}

}  // namespace uchiko
