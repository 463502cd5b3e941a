/*
 * Derives the miss limit of a `TRule` and converts the rule to and from two text forms. One is the
 * fixed-width hexadecimal key text, read back piece by piece with `strtoul`. The other is
 * comma-separated value text, read with `CValueReader`.
 */
#include "flow/rule.h"

#include <cstdlib>

#include "support/to_str.h"

namespace uchiko {

uint32_t MissLimit(const TRule& rule, uint32_t target) {
  if (rule.err >= 100) return kUnlimitedMisses;
  // 64-bit: len comes from the settings file unchecked, and len * err must not wrap.
  uint64_t product = uint64_t{target} * rule.err;
  // This is a ceiling division: 101 × 10 = 1010 gives 10 with remainder 10, so the result is 11.
  // With err below 100, the limit never exceeds target, so it fits in 32 bits.
  uint64_t limit = product / 100 + (product % 100 ? 1 : 0);
  return static_cast<uint32_t>(limit);
}

str KeyText(const TRule& rule) { return Format("%08X%02X%02X", rule.len, rule.err, rule.bs ? 1u : 0u); }

int ParseKeyText(std::string_view text, TRule& rule) {
  static constexpr size_t kStart[] = {0, 8, 10};
  static constexpr size_t kLength[] = {8, 2, 2};
  uint32_t values[3];
  for (int i = 0; i < 3; ++i) {
    // The "0x" prefix with base 0 forces hexadecimal. A piece with no hex digit, or one past the
    // end of the text, reads as 0, and digits stop at the first other character.
    str piece = "0x";
    if (kStart[i] < text.size()) piece += text.substr(kStart[i], kLength[i]);
    unsigned long v = std::strtoul(piece.c_str(), nullptr, 0);
    // Fields read before this piece have already been stored in `rule`.
    if (v == 0xFFFFFFFFul) return 0;
    values[i] = static_cast<uint32_t>(v);
    if (i == 0) rule.len = values[0];
    if (i == 1) rule.err = values[1];
    if (i == 2) rule.bs = values[2] != 0;
  }
  // This is 12 whatever the text's length, including when the text is short or empty.
  return 12;
}

str ToText(const TRule& rule) {
  const CToStrDefault& c = DefaultToStr();
  return c.ToStr(rule.len) + "," + c.ToStr(rule.err) + "," + c.ToStr(rule.bs);
}

void FromText(TRule& rule, std::string_view text) {
  // The reset means that a partial read leaves the unread fields at 0.
  rule = TRule{0, 0, false};
  CValueReader reader(text);
  if (!reader.Read(rule.len)) return;
  if (!reader.Read(rule.err)) return;
  reader.Read(rule.bs);
}

}  // namespace uchiko
