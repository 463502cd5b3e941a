// A marathon run (42,195 characters) from the shipped grammars. The typing state asks for the
// whole text at once when a run starts, so generating it must stay far below one frame (16 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "sources/gene_stage.h"
#include "sources/random.h"
#include "support/encoding.h"

namespace uchiko {
namespace {

constexpr unsigned kMarathon = 42195;

// An absolute program path into the laid-out program folder, independent of the current one.
str ProgramFile(const std::string& relativeUtf8) {
  str path = Utf8ToSjis(std::string(UCHIKO_PROGRAM_DIR) + "/" + relativeUtf8);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

void BM_GrammarMarathon(benchmark::State& state, const char* file) {
  const strs lines = ReadProblemLines(ProgramFile(file), 0);
  CGeneStage stage;
  if (lines.empty() || !stage.Load(lines, 0)) {
    state.SkipWithError("grammar file missing");
    return;
  }
  GlobalRandom().Seed(4357);
  size_t chars = 0;
  for (auto _ : state) {
    strs out;
    out.Reserve(4096);
    if (!stage.Generate(out, kMarathon)) {
      state.SkipWithError("grammar error");
      return;
    }
    chars += kMarathon;
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<int64_t>(chars));
}
BENCHMARK_CAPTURE(BM_GrammarMarathon, Japanese, "問題/jg_短文_日本語.mon")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_GrammarMarathon, English, "問題/eg_短文_Eng.mon")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace uchiko
