// Key-definition files made up for tests and benchmarks that measure the look-ahead.
#pragma once

#include <string>

#include "support/text.h"

namespace uchiko {

// GLOBAL types か with K and the voiced mark with Slash; `keymaps` prefix keymaps of `defs`
// plain kana each are entered by keys that come before the mark's key in pattern order, so a
// look-ahead that searched them all before reaching the mark ran out of work (UTF-8 body,
// without the header line).
inline std::string ManyPrefixKeymaps(int keymaps, int defs) {
  static const char* const kKana[] = {"あ", "い", "う", "え", "お", "な", "に", "ぬ", "ね", "の"};
  std::string file = "K = か\nSlash = ゛\n";
  for (int i = 0; i < keymaps; ++i)
    file += Format("%c-%c = &Prefix(P%d)\n", '0' + i % 10, 'A' + i / 10, i);
  for (int i = 0; i < keymaps; ++i) {
    file += Format("keymap P%d\n", i);
    for (int d = 0; d < defs; ++d)
      file += Format("%c-%c = %s\n", '0' + d % 10, 'A' + d / 10, kKana[(d + i) % 10]);
  }
  return file;
}

}  // namespace uchiko
