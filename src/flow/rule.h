// The practice rule: how long a run is, how many misses it allows, whether mistakes must be
// corrected with Backspace. Also part of the record store's key.
#pragma once

#include <cstdint>

#include "support/text.h"

namespace uchiko {

struct TRule {
  uint32_t len = 50;   // characters per run (a two-byte character counts 1)
  uint32_t err = 100;  // allowed misses in percent of the run; 100 or more: unlimited
  bool bs = false;     // wrong input stays until deleted with Backspace

  friend bool operator==(const TRule& a, const TRule& b) {
    return a.len == b.len && a.err == b.err && a.bs == b.bs;
  }
};

// MissLimit's answer for a rule that never ends a run on misses.
constexpr uint32_t kUnlimitedMisses = 0xFFFFFFFF;

// Misses allowed in a run of `target` characters: ceil(target * err / 100), or
// kUnlimitedMisses. A run is over when the miss count becomes greater than this.
uint32_t MissLimit(const TRule& rule, uint32_t target);

// "%08X%02X%02X" of len, err and bs: the rule's part of a record-store key.
str KeyText(const TRule& rule);
// Reads a key text back. Returns 12, or 0 when a piece reads as 0xFFFFFFFF (the fields read
// before it are set, the others keep their values).
int ParseKeyText(std::string_view text, TRule& rule);

// "len,err,bs" through the value converter, e.g. "50,100,0".
str ToText(const TRule& rule);
// Sets all fields to 0, then reads len, err and bs in order; stops at the first value that
// cannot be read.
void FromText(TRule& rule, std::string_view text);

}  // namespace uchiko
