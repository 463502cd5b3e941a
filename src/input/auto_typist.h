// Finds the keys that type a text with an input method, as a practising user would press
// them: for a romaji table the first spelling in character order (not always the shortest,
// which `spellings` lists first), for a key-definition file the first strokes found by trying the keys its keymaps
// name, on the layout it is written for. Used to drive whole runs without a keyboard.
#pragma once

#include <cstdint>
#include <vector>

#include "input/key_state.h"
#include "input/roma.h"
#include "support/text.h"

namespace uchiko {

// One stroke: a key pressed and released, with the modifiers held around it; the events are
// what a CKeyInput makes of them on an idle keyboard.
struct TStroke {
  str label;  // "k", "Shift+1", "Henkan+W"
  std::vector<uint8_t> keys;  // modifiers first, the key last
  std::vector<TKeyState> events;
};

class CAutoTypist {
public:
  // Strokes at most in one search for the next characters, and strokes tried at most.
  static constexpr int kMaxDepth = 6;
  static constexpr size_t kMaxTries = 200000;

  // The candidate strokes of the holder's method; `japanese` is the layout it is written
  // for (key-definition files: the Japanese layout).
  explicit CAutoTypist(const CRoma& roma);

  bool JapaneseLayout() const { return japanese_; }
  const std::vector<TStroke>& Candidates() const { return candidates_; }

  // Strokes that complete at least one character of `rest` from the holder's present state:
  // for a romaji table the first in character order, for a key-definition file the fewest
  // (the first in candidate order among equals). Empty when none is found within kMaxDepth
  // strokes or kMaxTries tries.
  std::vector<const TStroke*> Next(const CRoma& roma, std::string_view rest, bool correction) const;
  // A stroke the method judges wrong from the present state; null when every key fits.
  const TStroke* Wrong(const CRoma& roma, std::string_view rest, bool correction) const;

private:
  bool Search(const CRoma& roma, const str& signature, const str& rest, bool correction,
              int depthLeft, std::vector<const TStroke*>& path, size_t& budget) const;

  bool japanese_ = false;
  std::vector<TStroke> candidates_;
};

// Plays a stroke's events into the holder, judging each against the look-ahead of `rest` and
// removing completed characters from it. Returns the lowest judgement seen (negative: the
// stroke went wrong somewhere).
int PlayStroke(CRoma& roma, str& rest, const TStroke& stroke, bool correction);

}  // namespace uchiko
