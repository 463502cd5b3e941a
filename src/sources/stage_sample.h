// The problem generation test: texts of the rule's length from the open source, written to a
// file the author of a problem file can read at once.
#pragma once

#include "sources/stage.h"

namespace uchiko {

struct TSampleTexts {
  str text;            // ".0", one line per piece, an empty line, ".1", ... ("\n" line ends)
  int texts = 0;       // blocks written
  bool failed = false; // a generation failed; its output is the last block
  strs errors;         // the grammar errors of the failed generation
  str reason;          // why the failed generation failed, when the source can tell (a plug-in)
};

// Generates up to `count` texts of `length` characters; stops after the first that fails.
TSampleTexts GenerateSamples(CStage& stage, unsigned length, int count);

// The first free "~stagetmp%04X.txt" in the program folder (the last one when all exist).
str FreeSampleFileName();

// The generation test: a hundred texts written (CR LF) to a free temporary name; a failed
// generation shows "エラー!!", the source's reason and its grammar errors, and the reason also
// ends the failed text in the file. Returns the program path written, for the window to open,
// or "" when the file could not be made (after saying so).
str StageTest(CStage& stage, unsigned length);

}  // namespace uchiko
