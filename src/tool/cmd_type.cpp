// uchiko-tool type METHOD TEXT KEYS [--bs] [--names]: replays keys through the holder against
// a text the way a run drives it, one line per key event.
#include <vector>

#include "input/key_names.h"
#include "input/key_state.h"
#include "input/keyboard.h"
#include "input/roma.h"
#include "input/typing_run.h"
#include "support/encoding.h"
#include "tool/tool.h"

namespace uchiko::tool {
namespace {

struct TKeyStep {
  uint8_t vk;
  bool down;
  str label;  // the key as the output line names it, without its "+" or "-"
};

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

// Each character a press and release of its key on the US layout, Shift around it if needed.
bool PlainSteps(const std::string& keys, std::vector<TKeyStep>& steps, std::string& error) {
  for (char ch : keys) {
    int c = ch == '\n' ? int{kVkReturn} : int{static_cast<unsigned char>(ch)};
    uint8_t vk = 0;
    bool shift = false;
    if (!KeyForChar(c, false, vk, shift)) {
      error = "no key of the US layout types the character with code " + std::to_string(c);
      return false;
    }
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
    if (name.size() > 1 && (name[0] == '+' || name[0] == '-')) {
      press = name[0] == '+';
      release = !press;
      name.erase(0, 1);
    }
    uint32_t code = names.Code(name);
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

int RunType(Context& ctx) {
  str path = ctx.FilePath(0);
  CRoma roma;
  if (!roma.LoadFile(path)) {
    ctx.ErrUtf8("uchiko-tool type: cannot load the input method " + ctx.args[0] + "\n");
    return kExitUnusable;
  }
  std::vector<TKeyStep> steps;
  std::string error;
  bool named = ctx.Has("--names");
  if (named) {
    CKeyNames names;
    if (!names.LoadFile(KeyNameFilePath())) {
      ctx.ErrUtf8("uchiko-tool type: cannot read the key-name file\n");
      return kExitUnusable;
    }
    if (!NamedSteps(ctx.Text(2), names, steps, error)) {
      ctx.ErrUtf8("uchiko-tool type: " + error + "\n");
      return kExitUnusable;
    }
  } else if (!PlainSteps(ctx.args[2], steps, error)) {
    ctx.ErrUtf8("uchiko-tool type: " + error + "\n");
    return kExitUnusable;
  }

  CSimulatedKeyboard kb;  // US layout
  CKeyboardSourceScope layout(&kb);
  CKeyInput input(&kb);
  str text = ctx.Text(1);
  CTypingRun run(roma, text, ctx.Has("--bs"));
  for (const TKeyStep& step : steps) {
    if (run.Finished() || run.Aborted()) break;
    step.down ? kb.Press(step.vk) : kb.Release(step.vk);
    input.Update(step.vk);
    int j = run.Key(input.Event());
    ctx.Out(str(step.down ? "+" : "-") + step.label + "\t" + std::to_string(j) + "\t" + run.Done() +
            "\t" + run.Display() + "\n");
  }
  ctx.Out(Format("typed %u of %u, misses %u\n", run.Typed(), run.Target(), run.Misses()));
  return kExitOk;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"type", "METHOD TEXT KEYS [--bs] [--names]", {"--bs", "--names"}, {}, 3, 3,
                     RunType});

}  // namespace uchiko::tool
