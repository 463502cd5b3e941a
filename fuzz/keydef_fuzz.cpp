// Key-name files, key-definition files and key events from arbitrary bytes: no crash, no hang,
// and every judgement stays a judgement of the expected text.
//
// Input: key-name file, "\n%%\n", key-definition file (its first line is the header the holder
// checks; the method skips it), "\n%%\n", then driver bytes, two at a time (command, argument):
//   c % 8 == 0 press key a, 1 release key a, 2 press and release key a,
//   3 start a run on the next a % 33 bytes as text (bit 3 of c: Backspace mode),
//   4 a raw key event with code a and four (key, state bits) pairs from the next bytes,
//   5 Reset (a % 3 == 0), Clear (1) or a clone that must show the same input (2),
//   6 a look-ahead from keymap number a of the file, 7 trace on or off.
// A missing separator leaves the later parts empty.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "input/key_method_mayu.h"
#include "input/key_names.h"
#include "input/keyboard.h"
#include "input/roma.h"
#include "input/typing_run.h"
#include "support/debug_output.h"
#include "fuzz_util.h"

using namespace uchiko;

namespace {

using fuzz::Check;

std::string_view Part(std::string_view& rest) {
  constexpr std::string_view kSeparator = "\n%%\n";
  size_t at = rest.find(kSeparator);
  std::string_view part = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + kSeparator.size());
  return part;
}

strs LinesOf(std::string_view text) {
  strs lines;
  SplitLines(lines, text);
  return lines;
}

void CheckJudgement(int r, const str& expected, const str& shown, bool method) {
  Check(r >= -1, "judgement below -1");
  Check(r <= static_cast<int>(CharCount(expected)), "judged more characters than expected");
  if (method && r > 0) {
    Check(expected.compare(0, shown.size(), shown) == 0, "completed text is not expected");
    Check(static_cast<int>(CharCount(shown)) == r, "completed count differs from the text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A judgement of the text "(" writes a note to the debugger; keep it out of the log.
  static const bool quiet = (Cdprintf::SetSink([](const str&) {}), true);
  (void)quiet;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view namesText = Part(rest);
  std::string_view defText = Part(rest);
  std::string_view driver = rest;

  auto names = std::make_shared<CKeyNames>();
  names->Load(LinesOf(namesText));

  CRoma roma;
  strs header;
  header.Add("\t<romtype mayu>");
  Check(roma.LoadLines(header, "fuzz"), "header-only file refused");
  auto* method = dynamic_cast<CKeyMethodMayu*>(roma.Method());
  Check(method != nullptr, "no key-definition method");
  *method = CKeyMethodMayu(names);
  if (!method->Load(LinesOf(defText))) return 0;
  roma.Reset();
  Check(method->Display().empty(), "text after Reset");

  std::vector<str> keymapNames;
  for (const auto& [name, km] : method->Keymaps()) keymapNames.push_back(name);

  CSimulatedKeyboard keyboard(!driver.empty() && (driver[0] & 1) ? kJapaneseKeyboardType : 0);
  CKeyboardSourceScope layout(&keyboard);
  CKeyInput input(&keyboard);
  Cstrprintf trace;
  auto run = std::make_unique<CTypingRun>(roma, "", false);

  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < driver.size() ? static_cast<uint8_t>(driver[i++]) : 0; };

  while (i < driver.size()) {
    uint8_t c = next(), a = next();
    switch (c % 8) {
      case 0:
      case 1:
      case 2:
        // A press and a release are two events, each judged, as the window delivers them.
        if (c % 8 != 1) {
          keyboard.Press(a);
          input.Update(a);
          str expected = run->Expected();
          CheckJudgement(run->Key(input.Event()), expected, str(), false);
        }
        if (c % 8 != 0) {
          keyboard.Release(a);
          input.Update(a);
          str expected = run->Expected();
          CheckJudgement(run->Key(input.Event()), expected, str(), false);
        }
        break;
      case 3: {
        str text;
        for (int n = a % 33; n > 0 && i < driver.size(); --n) text += static_cast<char>(next());
        run = std::make_unique<CTypingRun>(roma, text, (c & 8) != 0);
        break;
      }
      case 4: {
        TKeyState ks;
        ks.code = a;
        for (int n = 0; n < 4; ++n) {
          uint8_t vk = next();
          ks[vk] = next() & 7;
        }
        int k = method->KeyInput(ks);
        Check(k == 0 || k == 1, "KeyInput result");
        str expected = run->Expected();
        if (!expected.empty()) CheckJudgement(method->Judge(expected, false), expected, method->Display(), true);
        break;
      }
      case 5:
        if (a % 3 == 0) {
          roma.Reset();
          Check(method->Display().empty() && method->State().keymap == CKeyMethodMayu::kGlobal,
                "state after Reset");
        } else if (a % 3 == 1) {
          roma.Clear();
          Check(method->Display().empty(), "text after Clear");
        } else {
          std::unique_ptr<CKeyMethodBase> copy = method->Clone();
          Check(copy && copy->Display() == method->Display(), "clone shows other input");
          str expected = run->Expected();
          if (!expected.empty())
            Check(copy->Judge(expected, false) == method->Judge(expected, false),
                  "clone judges differently");
        }
        break;
      case 6:
        if (!keymapNames.empty()) {
          CKeyMethodMayu::TState s = method->State();
          s.keymap = keymapNames[a % keymapNames.size()];
          int r = method->CheckLoop(s, run->Expected());
          Check(r >= -1 && r <= 1, "look-ahead result");
        }
        break;
      case 7:
        method->SetTrace(a & 1 ? &trace : nullptr);
        trace.ClearBuffer();
        break;
    }
  }
  return 0;
}
