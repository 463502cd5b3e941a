// The text a problem file gives to type, line by line with the numbers of the lines it stands
// on, for `uchiko-tool check`: which characters an input method cannot type, and where.
#pragma once

#include <vector>

#include "sources/stage.h"
#include "support/text.h"

namespace uchiko::tool {

struct TNumberedLine {
  size_t number;  // 1 for the file's first line; a line an include brought in has the number
                  // of its include line
  str text;
};

// The file's lines with its include lines resolved as the program resolves them (same
// filters). Empty when the file cannot be read; an include that cannot be read adds nothing.
std::vector<TNumberedLine> ReadNumberedLines(const str& path);

// The pieces of each line that are typed, as a source of `kind` reads them: word lines'
// texts, a grammar's literal text outside its groups, a licence text's lines without their
// layout blanks. Nothing for a plug-in.
std::vector<TNumberedLine> TypedText(TStageClass kind, const std::vector<TNumberedLine>& lines);

// A character's kind for a reader: "kanji", "hiragana", "half-width katakana", ...
const char* CharKind(uint32_t code);

}  // namespace uchiko::tool
