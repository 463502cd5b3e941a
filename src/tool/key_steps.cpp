/*
 * Turns a key list into ordered press and release steps for the type command, which replays them
 * on a simulated keyboard. PlainSteps takes the text byte by byte and maps each byte through
 * KeyForChar for the chosen layout, wrapping Shift around keys that need it. NamedSteps splits the
 * list into words and looks each word up in the key-name table, where a + or - prefix makes it a
 * press only or a release only.
 */
#include "tool/key_steps.h"

#include "input/key_state.h"
#include "support/encoding.h"

namespace uchiko::tool {

namespace {

// The label shown in output: a name for the five listed keys, the character itself for any other.
str PlainLabel(int c) {
  switch (c) {
    case kVkBack: return "BS";
    case kVkTab: return "Tab";
    case kVkReturn: return "Enter";
    case kVkEscape: return "Esc";
    case kVkSpace: return "Space";
    default: return str(1, static_cast<char>(c));
  }
}

// A character for a message: a control character by its code, a UTF-8 character whole.
std::string CharName(std::string_view rest) {
  const unsigned char c = static_cast<unsigned char>(rest[0]);
  // Control characters (below 0x20, and 0x7F) are named by their code, because printing them would
  // not show.
  if (c < 0x20 || c == 0x7F) return Format("the character with code %u", c);
  size_t n = 1;
  while (n < rest.size() && n < 4 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) ++n;
  return std::string(rest.substr(0, n));
}

}  // namespace

bool PlainSteps(const std::string& keys, bool japanese, std::vector<TKeyStep>& steps,
                std::string& error) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const char ch = keys[i];
    // A newline is typed as the Return key.
    int c = ch == '\n' ? int{kVkReturn} : int{static_cast<unsigned char>(ch)};
    uint8_t vk = 0;
    bool shift = false;
    if (!KeyForChar(c, japanese, vk, shift)) {
      error = std::string("no key of the ") + (japanese ? "Japanese" : "US") + " layout types " +
              CharName(std::string_view(keys).substr(i));
      return false;
    }
    // The order is Shift down, key down, key up, Shift up.
    if (shift) steps.push_back({kVkShift, true, "Shift"});
    steps.push_back({vk, true, PlainLabel(c)});
    steps.push_back({vk, false, PlainLabel(c)});
    if (shift) steps.push_back({kVkShift, false, "Shift"});
  }
  return true;
}

// Key names of the key-name file: +NAME holds a key down, -NAME releases it, NAME does both.
bool NamedSteps(const str& keys, const CKeyNames& names, std::vector<TKeyStep>& steps,
                std::string& error) {
  strs words;
  Split(words, keys, " \t\r\n", true);
  for (const str& word : words) {
    bool press = true, release = true;
    str name = word;
    // A prefix is stripped only from words longer than one character, so a bare "+" or "-" is
    // looked up as a name.
    if (name.size() > 1 && (name[0] == '+' || name[0] == '-')) {
      press = name[0] == '+';
      release = !press;
      name.erase(0, 1);
    }
    uint32_t code = names.Code(name);
    // A code above 0xFF cannot become a one-byte virtual key, so it gets its own "(not a key)"
    // wording.
    if (code == 0 || code > 0xFF) {
      error = "unknown key name";
      error += code > 0xFF ? " (not a key) " : " ";
      error += SjisToUtf8(name);
      return false;
    }
    if (press) steps.push_back({static_cast<uint8_t>(code), true, name});
    if (release) steps.push_back({static_cast<uint8_t>(code), false, name});
  }
  return true;
}

}  // namespace uchiko::tool
