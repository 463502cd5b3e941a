// Key lists as the tool takes them: plain characters typed on the US layout, or names of the
// key-name file (+NAME holds a key, -NAME releases it, NAME presses and releases it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/key_names.h"
#include "support/text.h"

namespace uchiko::tool {

struct TKeyStep {
  uint8_t vk;
  bool down;
  str label;  // the key as an output line names it, without its "+" or "-"
};

// Each character (UTF-8) a press and release of its key on the layout, Shift around it if
// needed. False at the first character no key of the layout types, with `error` naming it.
bool PlainSteps(const std::string& keys, bool japanese, std::vector<TKeyStep>& steps,
                std::string& error);
bool NamedSteps(const str& keys, const CKeyNames& names, std::vector<TKeyStep>& steps,
                std::string& error);

}  // namespace uchiko::tool
