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

// Each character a press and release of its key, Shift around it if needed.
bool PlainSteps(const std::string& keys, std::vector<TKeyStep>& steps, std::string& error);
bool NamedSteps(const str& keys, const CKeyNames& names, std::vector<TKeyStep>& steps,
                std::string& error);

}  // namespace uchiko::tool
