// Weak words. After every run the bookkeeping loads both weak-word lists, judges the run's
// words, updates the lists and the sequence statistics and writes back what changed. For a
// marathon run (42,195 characters) against lists and statistics of 100,000 entries each it
// should cost at most three times reading and atomically rewriting the same four files raw;
// both sides run in the same iteration so they see the same cache and disk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "sources/stage.h"
#include "support/text.h"
#include "weakness/statis.h"
#include "weakness/weak_words.h"

namespace uchiko {
namespace {

constexpr size_t kEntries = 100000;
constexpr unsigned kRunLength = 42195;
constexpr uint32_t kMsPerChar = 200;
constexpr uint32_t kUpCount = 1000;

// English letters or Shift_JIS kana, as in the shipped lists.
str RandomWord(std::mt19937& rng, bool japanese) {
  str w;
  if (japanese) {
    for (unsigned n = 2 + rng() % 5; n > 0; --n) {
      w += '\x82';
      w += static_cast<char>(0x9F + rng() % 83);  // ぁ .. ん
    }
  } else {
    for (unsigned n = 3 + rng() % 8; n > 0; --n) w += static_cast<char>('a' + rng() % 26);
  }
  return w;
}

str RandomSequence(std::mt19937& rng, bool japanese) {
  str s;
  for (unsigned n = 1 + rng() % 4; n > 0; --n) {
    if (japanese) {
      s += '\x82';
      s += static_cast<char>(0x9F + rng() % 83);
    } else {
      s += static_cast<char>('a' + rng() % 26);
    }
  }
  return s;
}

// A weak-word list of kEntries distinct words with small clear counts, and its words.
str MakeList(std::mt19937& rng, bool japanese, std::vector<str>& words) {
  std::set<str> unique;
  while (unique.size() < kEntries) unique.insert(RandomWord(rng, japanese));
  str file = "\t<TYPE WEAK>\r\n";
  for (const str& w : unique) {
    const uint32_t clearCount = static_cast<uint32_t>(rng() % 5);
    file += w + Format("\t%08x\r\n", 0x80000000u + clearCount);
    words.push_back(w);
  }
  return file;
}

// kEntries sequences, all recent and frequent enough to survive the save's pruning.
str MakeStatis(std::mt19937& rng, bool japanese) {
  std::set<str> unique;
  while (unique.size() < kEntries) unique.insert(RandomSequence(rng, japanese));
  str file = Format("\t<STATIS>\r\n\tUP_COUNT=%u\r\n", kUpCount);
  for (const str& s : unique) {
    const uint32_t lastUp = kUpCount - static_cast<uint32_t>(rng() % 5);
    const uint32_t hits = 3 + static_cast<uint32_t>(rng() % 40);
    file += s + Format("\t%u\t%u\r\n", lastUp, hits);
  }
  return file;
}

struct WeakFiles {
  std::string dir;
  std::vector<str> paths;  // both lists, both statistics files
  std::vector<str> bytes;
  TWeakRun run;
  size_t weakWords = 0;

  WeakFiles() {
    char tmpl[] = "/tmp/uchiko-weak-bench-XXXXXX";
    const char* made = mkdtemp(tmpl);
    dir = made ? made : "/tmp";
    SetProgramFolder(dir);
    CreateDirectories(WeakFolderPath());

    std::mt19937 rng(2024);
    std::vector<str> english, japanese;
    paths = {WeakListEnglishPath(), WeakListJapanesePath(), StatisEnglishPath(),
             StatisJapanesePath()};
    bytes = {MakeList(rng, false, english), MakeList(rng, true, japanese),
             MakeStatis(rng, false), MakeStatis(rng, true)};
    Restore();

    // An ordinary run: half the words already listed, half new; about one word in twenty
    // typed with a miss and one in forty too slowly, the rest near the run's pace.
    uint32_t total = 0;
    while (total < kRunLength) {
      const bool jp = rng() % 2;
      const std::vector<str>& known = jp ? japanese : english;
      str word = rng() % 2 ? known[rng() % known.size()] : RandomWord(rng, jp);
      const uint32_t k = static_cast<uint32_t>(CharCount(word));
      uint32_t slot = k * kMsPerChar + static_cast<uint32_t>(rng() % (k * kMsPerChar / 4 + 1));
      const uint32_t roll = rng() % 40;
      if (roll < 2) {
        slot = kSlotMiss;
      } else if (roll == 2) {
        slot = k * kMsPerChar * 6;
      }
      run.words.Add(std::move(word), slot);
      total += k;
    }
    run.wordIndex = static_cast<uint32_t>(run.words.size());
    run.typed = total;
    run.startTime = 5000;
    run.endTime = run.startTime + total * kMsPerChar;
    const TWeakTime time = GetWeakTime(run, 3.0);
    for (size_t i = 0; i < run.words.size(); ++i) weakWords += JudgeWord(run, i, time) < 0;
  }
  ~WeakFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The files as they were before any run.
  void Restore() const {
    for (size_t i = 0; i < paths.size(); ++i)
      if (!WriteFileAtomic(paths[i], bytes[i])) std::abort();
  }
};

WeakFiles& Files() {
  static WeakFiles files;
  SetProgramFolder(files.dir);
  return files;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_AfterRunVsRawFiles(benchmark::State& state) {
  WeakFiles& f = Files();
  double raw = 0, after = 0;
  size_t lines = 0;
  for (auto _ : state) {
    // Every round starts from the same lists and statistics (loaded at start-up, not timed).
    f.Restore();
    CStatis english, japanese;
    if (!english.Load(StatisEnglishPath()) || !japanese.Load(StatisJapanesePath()))
      state.SkipWithError("statistics");
    CStage source;
    source.SetFileName("words.mon");
    strs resultLines;
    TWeakContext context{source, english, japanese, 3.0, resultLines};

    auto t0 = Clock::now();
    for (const str& path : f.paths) {
      std::string data;
      if (!ReadFile(path, data) || !WriteFileAtomic(path, data)) state.SkipWithError("raw");
    }
    auto t1 = Clock::now();
    AfterRun(f.run, context);
    auto t2 = Clock::now();
    raw += Seconds(t0, t1);
    after += Seconds(t1, t2);
    lines += resultLines.size();
  }
  if (lines != static_cast<size_t>(state.iterations())) state.SkipWithError("no report");
  const double n = static_cast<double>(state.iterations());
  state.counters["raw_ms"] = raw * 1e3 / n;
  state.counters["after_run_ms"] = after * 1e3 / n;
  state.counters["after/raw"] = after / raw;
  state.counters["words"] = static_cast<double>(f.run.words.size());
  state.counters["weak"] = static_cast<double>(f.weakWords);
  size_t bytes = 0;
  for (const str& b : f.bytes) bytes += b.size();
  state.counters["files_MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_AfterRunVsRawFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace uchiko
