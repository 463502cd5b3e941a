// An input method: turns key events into typed input and judges it against the expected text.
// The holder CRoma owns one and is the only caller.
#pragma once

#include <memory>

#include "input/key_state.h"
#include "support/text.h"

namespace uchiko {

class CKeyMethodBase {
public:
  virtual ~CKeyMethodBase() = default;

  // Reads the lines of the method file (all of them, the first included). False leaves the
  // method unusable; the holder then drops it.
  virtual bool Load(const strs& lines) { return false; }
  // Start of a practice run.
  virtual void Reset() {}
  // After every judgement that completed characters.
  virtual void Clear() {}
  // Every key event (releases included) while expected text remains.
  virtual int KeyInput(const TKeyState& ks) { return 0; }
  // After every key event: > 0 characters of `expected` completed, 0 consistent so far,
  // -1 wrong. `correction`: misses must be corrected with Backspace.
  virtual int Judge(const str& expected, bool correction) { return 0; }
  // The typed input not yet completed.
  virtual str Display() { return str(); }

  // A copy with the same tables and typing state, so searches can try keys on a copy; null
  // when the method cannot be copied.
  virtual std::unique_ptr<CKeyMethodBase> Clone() const { return nullptr; }
};

}  // namespace uchiko
