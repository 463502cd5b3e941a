// What the record commands share: the rule argument and the record store of the program folder.
#pragma once

#include "flow/rule.h"
#include "support/ini_file.h"
#include "tool/tool.h"

namespace uchiko::tool {

// Argument `i` as a rule written as ToText writes it ("50,100,0"). False, with a message on
// the error output, unless it is exactly three values.
bool RuleArgument(Context& ctx, const char* command, size_t i, TRule& rule);

// Loads the record store of the program folder into `store`. False, with a message, when the
// store is missing or cannot be read.
bool OpenRecordStore(Context& ctx, const char* command, CIniFile& store);

// A note on the error output when some stored values failed their check.
void NoteDataError(Context& ctx, const char* command, uint32_t flags);

}  // namespace uchiko::tool
