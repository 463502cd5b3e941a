// Helpers shared by the input tests: table fixtures from readable text and key events for
// characters.
#pragma once

#include <string_view>

#include "helpers/test_util.h"
#include "input/key_state.h"
#include "support/text.h"

namespace uchiko::test {

// The lines of a method file written in UTF-8 (one line per line of the literal).
inline strs Lines(std::string_view utf8) {
  strs lines;
  SplitLines(lines, SJ(utf8));
  return lines;
}

// The press of the key that gives c on the US layout, with Shift held where it needs it.
inline TKeyState PressOf(char c) {
  uint8_t vk = 0;
  bool shift = false;
  if (!KeyForChar(static_cast<unsigned char>(c), false, vk, shift)) {
    ADD_FAILURE() << "no key gives " << int(c);
    return TKeyState();
  }
  TKeyState ks(vk);
  if (shift) ks[kVkShift] = TKeyState::kDown;
  return ks;
}

// The release of a key: no code, the key's went-up bit.
inline TKeyState ReleaseOf(uint8_t vk) {
  TKeyState ks;
  ks[vk] = TKeyState::kReleased;
  return ks;
}

}  // namespace uchiko::test
