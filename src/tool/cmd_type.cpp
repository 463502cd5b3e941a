// uchiko-tool type METHOD TEXT KEYS [--bs] [--names] [--keyboard jp|us]: replays keys through
// the holder against a text the way a run drives it, one line per key event.
#include <vector>

#include "input/key_method_mayu.h"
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
  if (!roma.LoadFile(path)) return ctx.Fail("cannot load the input method " + ctx.args[0]);
  // Key-definition files name their keys by the Japanese legends, so they default to that
  // layout.
  bool japanese = dynamic_cast<const CKeyMethodMayu*>(roma.Method()) != nullptr;
  if (!ctx.KeyboardOption(japanese)) return kExitUnusable;
  str text, keys;
  if (!ctx.SjisText(ctx.args[1], "the text", text) || !ctx.SjisText(ctx.args[2], "the keys", keys))
    return kExitUnusable;

  std::vector<TKeyStep> steps;
  std::string error;
  if (ctx.Has("--names")) {
    CKeyNames names;
    if (!names.LoadFile(KeyNameFilePath())) return ctx.Fail("cannot read the key-name file");
    if (!NamedSteps(keys, names, steps, error)) return ctx.Fail(error);
  } else if (!PlainSteps(ctx.args[2], japanese, steps, error)) {
    return ctx.Fail(error);
  }

  CSimulatedKeyboard kb(japanese ? kJapaneseKeyboardType : 0);
  CKeyboardSourceScope layout(&kb);
  CKeyInput input(&kb);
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

UCHIKO_TOOL_COMMAND({"type", "METHOD TEXT KEYS [--bs] [--names] [--keyboard jp|us]",
                     {"--bs", "--names"}, {"--keyboard"}, 3, 3, RunType});

}  // namespace uchiko::tool
