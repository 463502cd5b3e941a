// uchiko-tool type METHOD TEXT KEYS [--bs] [--names]: replays keys through the holder against
// a text the way a run drives it, one line per key event.
#include <vector>

#include "input/key_names.h"
#include "input/key_state.h"
#include "input/keyboard.h"
#include "input/roma.h"
#include "input/typing_run.h"
#include "support/encoding.h"
#include "tool/key_steps.h"
#include "tool/tool.h"

namespace uchiko::tool {
namespace {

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
