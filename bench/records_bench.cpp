// The record store is one ini file of about 100,000 keys (8 MB) that every finished run loads
// and rewrites whole, and that the title, the ghost and the dialogs load. StoreResult and
// LoadRanking should each cost at most three times reading and atomically rewriting the same
// file raw; both sides run in the same iteration so they see the same cache and disk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "records/record_store.h"
#include "support/encoding.h"
#include "support/ini_file.h"

namespace uchiko {
namespace {

constexpr int kSources = 160;
constexpr int kRules = 5;
constexpr int kDailyBests = 75;  // per source and rule, beside the 50 ranks: 100,000 keys

const TRule kBenchRules[kRules] = {
    {50, 100, false}, {100, 10, false}, {200, 4, true}, {400, 1, false}, {2000, 0, true}};

struct BenchStore {
  std::string dir;
  std::string bytes;
  size_t keys = 0;
  str source;  // the file that is ranked and stored each round
  TRule rule = kBenchRules[2];
  double nextTime = 1000.0;

  BenchStore() {
    char tmpl[] = "/tmp/uchiko-records-bench-XXXXXX";
    const char* made = mkdtemp(tmpl);
    dir = made ? made : "/tmp";
    SetProgramFolder(dir);
    SetLocalClock([] { return TLocalTime{2005, 3, 7, 12, 34, 56}; });

    CIniFile store;
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return seed >> 8;
    };
    for (int s = 0; s < kSources; ++s) {
      str section = Utf8ToSjis("問題\\") + Format("%d_problem%03d.mon", s % 10, s);
      if (s == kSources / 2) source = section;
      for (const TRule& rule : kBenchRules) {
        CMyCrc crc;
        str base = RankingKeyBase(rule);
        std::vector<CRecord> records;
        for (int k = 0; k < kRankingSlots + kDailyBests; ++k) {
          CRecord r;
          r.count = rule.len;
          r.timeMs = 20000.0 + (next() % 4000000) / 10.0;
          r.misses = static_cast<int32_t>(next() % 20);
          TLocalTime day = DateOfDay(DayNumber(2005, 3, 7) - k);
          r.year = day.year;
          r.month = day.month;
          r.day = day.day;
          r.hour = static_cast<uint8_t>(next() % 24);
          str key = k < kRankingSlots ? RankingKey(base, k)
                                      : DailyBestKey(base, day);
          store.WriteString(section, key, EncodeRecord(r, section, base, crc));
          ++keys;
        }
      }
    }
    bytes = store.ToBytes();
    CreateDirectories(DirName(RecordStorePath()));
    if (!WriteFileAtomic(RecordStorePath(), bytes)) std::abort();
  }
  ~BenchStore() {
    SetLocalClock(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

BenchStore& Store() {
  static BenchStore store;
  return store;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_RecordStoreVsRawFile(benchmark::State& state) {
  BenchStore& f = Store();
  const str path = RecordStorePath();
  double read = 0, raw = 0, load = 0, store = 0;
  uint32_t flags = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::string data;
    if (!ReadFile(path, data)) state.SkipWithError("read");
    auto t1 = Clock::now();
    if (!WriteFileAtomic(path, data)) state.SkipWithError("write");
    auto t2 = Clock::now();
    TRanking ranking;
    flags |= LoadRanking(ranking, f.source, f.rule);
    benchmark::DoNotOptimize(ranking.data());
    auto t3 = Clock::now();
    // Faster every round: ranked first and the day's best, so the file is rewritten.
    CRecord r;
    uint32_t stored = StoreResult(r, f.nextTime, 0, f.source, f.rule);
    f.nextTime -= 0.001;
    auto t4 = Clock::now();
    if (stored != (store_flags::kRanked | store_flags::kTodaysBest)) state.SkipWithError("store");
    read += Seconds(t0, t1);
    raw += Seconds(t0, t2);
    load += Seconds(t2, t3);
    store += Seconds(t3, t4);
  }
  if (flags) state.SkipWithError("data error");
  double n = static_cast<double>(state.iterations());
  state.counters["raw_ms"] = raw * 1e3 / n;
  state.counters["load_ms"] = load * 1e3 / n;
  state.counters["store_ms"] = store * 1e3 / n;
  state.counters["load/raw"] = load / raw;
  state.counters["store/raw"] = store / raw;
  state.counters["load/read"] = load / read;
  state.counters["keys"] = static_cast<double>(f.keys);
  state.counters["file_MB"] = static_cast<double>(f.bytes.size()) / (1 << 20);
}
BENCHMARK(BM_RecordStoreVsRawFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// LoadHistory walks 366 dates of one source and rule.
void BM_LoadHistory(benchmark::State& state) {
  BenchStore& f = Store();
  for (auto _ : state) {
    std::vector<CRecord> history;
    LoadHistory(history, f.source, f.rule);
    benchmark::DoNotOptimize(history.data());
  }
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The store's own work without the disk: ranking, encoding and rewriting one source and rule.
void BM_StoreResultInMemory(benchmark::State& state) {
  BenchStore& f = Store();
  CIniFile store;
  store.LoadFromBytes(f.bytes);
  const str section = RecordSection(f.source);
  double t = 500.0;
  for (auto _ : state) {
    CRecord r;
    SetNow(r);
    r.count = f.rule.len;
    r.timeMs = t;
    r.misses = 0;
    t -= 0.001;
    bool changed = false;
    benchmark::DoNotOptimize(StoreResultIn(store, section, f.rule, r, changed));
  }
}
BENCHMARK(BM_StoreResultInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace uchiko
