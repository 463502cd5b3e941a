// uchiko-tool gen FILE [--len N] [--count N] [--seed HEX]: texts as the generation test
// writes them.
#include <cerrno>
#include <cstdlib>

#include "sources/random.h"
#include "sources/stage_sample.h"
#include "support/encoding.h"
#include "tool/stage_open.h"

namespace uchiko::tool {
namespace {

// Rejects a leading sign or space itself, because strtoull would skip leading blanks and accept a
// minus sign by wrapping the value round; errno catches out-of-range input and the end check
// catches trailing text such as "1e3".
bool ParseNumber(const std::string& text, int base, uint64_t max, uint64_t& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, base);
  if (errno != 0 || *end != '\0' || v > max) return false;
  value = v;
  return true;
}

int RunGen(Context& ctx) {
  uint64_t length = 50, count = 100, seed = 0;
  const bool seeded = ctx.Has("--seed");
  // The bounds keep the later casts lossless: the length fits unsigned, the count fits int, and a
  // seed such as "100000000" (one past 32 bits) is refused rather than truncated.
  if ((ctx.Has("--len") && !ParseNumber(ctx.Option("--len"), 10, 0xFFFFFFFFu, length)) ||
      (ctx.Has("--count") && !ParseNumber(ctx.Option("--count"), 10, 0x7FFFFFFF, count)) ||
      (seeded && !ParseNumber(ctx.Option("--seed"), 16, 0xFFFFFFFFu, seed))) {
    ctx.ErrUtf8("uchiko-tool gen: --len and --count take a decimal number, --seed a hexadecimal one\n");
    return kExitUnusable;
  }
  CStage stage;
  std::vector<str> messages;
  const bool opened = OpenForTool(ctx, "gen", stage, messages);
  // The open messages are shown even when opening fails, so the reason is visible before the exit.
  for (const str& m : messages) ctx.Err("message: " + OneLine(m) + "\n");
  if (!opened) return kExitUnusable;
  if (stage.IsEmpty()) {
    ctx.Err(ctx.Text(0) + Utf8ToSjis("\nは空っぽです。\n他の問題を選んでください。\n"));
    return kExitUnusable;
  }

  if (seeded) {
    SeedOnFirstDraw();  // spent here, so that it cannot replace the given seed
    GlobalRandom().Seed(static_cast<uint32_t>(seed));
  } else {
    // A function-local static feeds entropy at most once per process, however often gen runs.
    static const bool fed = (FeedStartupEntropy(), true);
    (void)fed;
  }
  TSampleTexts samples;
  {
    MessageLog log;  // a plug-in's overflow warning, say
    samples = GenerateSamples(stage, static_cast<unsigned>(length), static_cast<int>(count));
    for (const str& m : log.texts) ctx.Err("message: " + OneLine(m) + "\n");
  }
  // The texts are written even when generation failed, and the errors follow them on stderr.
  ctx.Out(samples.text);
  if (!samples.failed) return kExitOk;
  if (!samples.reason.empty()) ctx.Err("error: " + samples.reason + "\n");
  // The generic line appears only when neither a reason nor any error explains the failure.
  if (samples.errors.empty() && samples.reason.empty())
    ctx.ErrUtf8("uchiko-tool gen: the source produced no text\n");
  for (const str& e : samples.errors) ctx.Err("error: " + e + "\n");
  return kExitGenerate;
}

}  // namespace

UCHIKO_TOOL_COMMAND({"gen", "FILE [--len N] [--count N] [--seed HEX]", {}, {"--len", "--count", "--seed"},
                     1, 1, RunGen});

}  // namespace uchiko::tool
