// Faults of a grammar file found without generating, each with the line it stands on, for
// `uchiko-tool check`. Generation stops at the first fault it meets and may take long to
// choose a rarely taken alternative; this lists every one.
#pragma once

#include <vector>

#include "support/text.h"
#include "tool/problem_text.h"

namespace uchiko::tool {

// One message per fault, "line N: ..." (Shift_JIS), in line order:
//   "line N: %rule: <name> is empty!"      a choice that is no rule (nor bound by any group),
//                                           or a rule without alternatives
//   "line N: %rule: InvalidGroup <...>..."  a group without choices (the generator's words: the
//                                           rest of the alternative from its "<")
//   "line N: %rule: group without > <..."   a group that is never closed (its last item is lost)
//   "line N: %rule is never used"           a section that no group reaches from main
//   "line N: %rule never ends"              every alternative calls back into the rule
// A rule's own faults (unused, never ending, main empty) stand on its first section line,
// main's on line 1. `lines` are the file's lines, the header first.
strs GrammarFaults(const std::vector<TNumberedLine>& lines);

}  // namespace uchiko::tool
