// Whole practice cycles without a window, exactly as the window drives them: the title, Space,
// the run, the result screen and Space back to the title, on a game clock that the driver
// moves itself. `uchiko-tool play` and the tests of whole runs use it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "flow/game_state.h"
#include "flow/rule.h"
#include "support/text.h"
#include "tool/key_steps.h"

namespace uchiko::tool {

struct TPlayOptions {
  str problem;                      // program path of the problem file
  str method;                       // program path of the input method file
  TRule rule;
  bool seeded = false;
  uint32_t seed = 0;
  unsigned runs = 1;
  int width = 0;                    // display width; 0 keeps the default
  bool autoType = false;
  uint32_t msPerKey = 150;
  std::set<uint32_t> missAt;        // character indices
  std::map<uint32_t, uint32_t> pauseAt;
  uint32_t abortAt = UINT32_MAX;    // Esc before this character index
  std::vector<TKeyStep> keys;       // without autoType: replayed, then Esc
  bool keysJapanese = false;        // the layout the key list is meant for
  std::string pngDir;               // native folder; empty: no pictures
};

struct TPlayedRun {
  TRunReport report;
  strs resultLines;  // what the result screen showed (empty after an abort)
};

// Runs the cycles in the current program folder. False with `error` set when the files
// cannot be used; `notes` gets what the program showed or could not do on the way.
bool PlayCycles(const TPlayOptions& options, std::vector<TPlayedRun>& runs, std::string& error,
                std::vector<std::string>& notes);

// The lines `uchiko-tool play` prints for one run (Shift_JIS).
str RunLines(const TPlayedRun& run);

}  // namespace uchiko::tool
