// Problem sources. Opening a 1,000,000-word list (read, parse, sort) must cost no more than
// `LC_ALL=C sort` on the same file, timed side by side here; generating a marathon run
// (42,195 characters) must stay far below one 16 ms frame, from a huge and from a usual list.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/file_system.h"
#include "sources/random.h"
#include "sources/stage.h"

namespace uchiko {
namespace {

// Words shaped like the shipped lists: English letters or Shift_JIS kana, 2 to 10 characters.
str MakeWordList(size_t words, uint32_t seed) {
  std::mt19937 rng(seed);
  str file;
  file.reserve(words * 12);
  for (size_t i = 0; i < words; ++i) {
    if (rng() % 2) {
      for (unsigned n = 3 + rng() % 8; n > 0; --n) file += static_cast<char>('a' + rng() % 26);
    } else {
      for (unsigned n = 2 + rng() % 5; n > 0; --n) {
        file += '\x82';
        file += static_cast<char>(0x9F + rng() % 83);  // ぁ .. ん
      }
    }
    file += "\r\n";
  }
  return file;
}

struct Lists {
  std::string dir;
  str big = "big.mon", usual = "usual.mon";

  Lists() {
    char tmpl[] = "/tmp/uchiko-bench-XXXXXX";
    const char* made = mkdtemp(tmpl);
    dir = made ? made : "/tmp";
    SetProgramFolder(dir);
    WriteFileAtomic(big, MakeWordList(1000000, 1));
    WriteFileAtomic(usual, MakeWordList(30000, 2));
  }
  ~Lists() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Lists& Files() {
  static Lists lists;
  SetProgramFolder(lists.dir);
  return lists;
}

void BM_OpenMillionWordList(benchmark::State& state) {
  const str path = Files().big;
  for (auto _ : state) {
    CStage stage;
    if (!stage.Open(path, 0)) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(stage.IsEmpty());
  }
}
BENCHMARK(BM_OpenMillionWordList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortMillionWordListWithSort(benchmark::State& state) {
  const std::string cmd = "LC_ALL=C /usr/bin/sort '" + NativePath(Files().big) + "' > /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("sort failed");
}
BENCHMARK(BM_SortMillionWordListWithSort)->Unit(benchmark::kMillisecond)->Iterations(5);

void GenerateMarathon(benchmark::State& state, const str& path) {
  CStage stage;
  if (!stage.Open(path, 0)) {
    state.SkipWithError("open failed");
    return;
  }
  SeedOnFirstDraw();
  GlobalRandom().Seed(42);
  for (auto _ : state) {
    strs pieces;
    stage.Generate(pieces, 42195);
    benchmark::DoNotOptimize(pieces.size());
  }
}

void BM_GenerateMarathonFromMillionWords(benchmark::State& state) {
  GenerateMarathon(state, Files().big);
}
BENCHMARK(BM_GenerateMarathonFromMillionWords)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_GenerateMarathonFrom30000Words(benchmark::State& state) {
  GenerateMarathon(state, Files().usual);
}
BENCHMARK(BM_GenerateMarathonFrom30000Words)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace uchiko
