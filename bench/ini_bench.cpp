// The record store keeps about 100,000 keys (8 MB) in one ini file and loads, looks up and
// rewrites it whole after every run. CIniFile should cost at most twice what reading and
// atomically rewriting the same bytes costs, whichever line ends the file was given: a file
// edited elsewhere may end its lines in CR alone or in zero bytes.
#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/ini_file.h"

namespace uchiko {
namespace {

constexpr int kKeys = 100000;
constexpr int kSections = 8;
constexpr int kLookups = 1000;

// The program folder the store files live in, removed at exit.
struct BenchFolder {
  std::string dir;
  BenchFolder() {
    char tmpl[] = "/tmp/uchiko-bench-XXXXXX";
    const char* made = mkdtemp(tmpl);
    dir = made ? made : "/tmp";
    SetProgramFolder(dir);
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void UseBenchFolder() { static BenchFolder folder; }

struct StoreFile {
  str path;
  std::string bytes;
  std::vector<std::pair<str, str>> probes;  // (section, key) looked up each round

  // Every line ends in `eol`.
  StoreFile(std::string_view eol, str name) : path(std::move(name)) {
    UseBenchFolder();

    // Sections are problem files, keys a rule's 12 hex digits plus a slot or a date, values
    // 62 hex characters: the shape of the record store. With CR LF ends the file is written
    // as CIniFile writes it, so both sides of the comparison write the same bytes; with other
    // ends CIniFile writes one byte a line more.
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return seed >> 8;
    };
    std::vector<str> sections;
    for (int s = 0; s < kSections; ++s) {
      char name[64];
      std::snprintf(name, sizeof(name), "\x96\xe2\x91\xe8\\%d_problem%02d.mon", s, s);
      sections.push_back(name);
    }
    bytes.reserve(9 << 20);
    for (int s = 0; s < kSections; ++s) {
      if (s) bytes += eol;
      bytes.append("[").append(sections[s]).append("]").append(eol);
      for (int k = 0; k < kKeys / kSections; ++k) {
        char key[40], value[80];
        // Unique per key, with random high digits.
        uint32_t rule = (next() & 0xFFF) << 20 | static_cast<uint32_t>(s * (kKeys / kSections) + k);
        if (k % 3 == 0)
          std::snprintf(key, sizeof(key), "R%08X%02X%02X_%04d%02d%02d", rule, k % 100,
                        k & 1, 2000 + k % 25, 1 + k % 12, 1 + k % 28);
        else
          std::snprintf(key, sizeof(key), "R%08X%02X%02X%02X", rule, k % 100, k & 1,
                        k % 50);
        std::snprintf(value, sizeof(value), "%08X%08X%08X%08X%08X%08X%08X%06X", next(), next(),
                      next(), next(), next(), next(), next(), next() & 0xFFFFFF);
        bytes.append(key).append("=").append(value).append(eol);
        if (k % (kKeys / kSections / (kLookups / kSections)) == 0 &&
            static_cast<int>(probes.size()) < kLookups)
          probes.emplace_back(sections[s], key);
      }
    }
    // Lookups also come in another case and for keys that are not there.
    for (size_t i = 0; i < probes.size(); i += 4)
      for (char& c : probes[i].second) c = static_cast<char>(std::tolower(c));
    for (size_t i = 1; i < probes.size(); i += 10) probes[i].second += "X";
    if (!WriteFileAtomic(path, bytes)) std::abort();
  }
};

enum Eol { kCrLf, kCr, kNul };

// Each made on first use, so a filtered run builds only the files it needs.
StoreFile& Store(Eol eol = kCrLf) {
  switch (eol) {
    case kCr: {
      static StoreFile cr("\r", "best-cr.ini");
      return cr;
    }
    case kNul: {
      static StoreFile nul(std::string_view("\0", 1), "best-nul.ini");
      return nul;
    }
    default: {
      static StoreFile crlf("\r\n", "best.ini");
      return crlf;
    }
  }
}

using Clock = std::chrono::steady_clock;

// (a) and (b) alternate within each iteration so both see the same cache and disk state.
void BM_IniStoreVsRawFile(benchmark::State& state, Eol eol) {
  StoreFile& f = Store(eol);
  double raw = 0, ini = 0;
  size_t found = 0;
  for (auto _ : state) {
    // UpdateFile wrote CR LF; put the given line ends back, outside both timings.
    if (!WriteFileAtomic(f.path, f.bytes)) state.SkipWithError("restore");
    auto t0 = Clock::now();
    {
      std::string data;
      if (!ReadFile(f.path, data) || !WriteFileAtomic(f.path, data)) state.SkipWithError("raw");
    }
    auto t1 = Clock::now();
    {
      CIniFile store(f.path);
      for (const auto& [section, key] : f.probes)
        found += store.ReadString(section, key, "").size();
      if (!store.UpdateFile()) state.SkipWithError("UpdateFile");
    }
    auto t2 = Clock::now();
    raw += std::chrono::duration<double>(t1 - t0).count();
    ini += std::chrono::duration<double>(t2 - t1).count();
  }
  benchmark::DoNotOptimize(found);
  double n = static_cast<double>(state.iterations());
  state.counters["raw_ms"] = raw * 1e3 / n;
  state.counters["ini_ms"] = ini * 1e3 / n;
  state.counters["ini/raw"] = ini / raw;
  state.counters["file_MB"] = static_cast<double>(f.bytes.size()) / (1 << 20);
}
BENCHMARK_CAPTURE(BM_IniStoreVsRawFile, crlf, kCrLf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(BM_IniStoreVsRawFile, cr, kCr)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(BM_IniStoreVsRawFile, nul, kNul)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// The parts of (b) without the disk.
void BM_IniParse(benchmark::State& state, Eol eol) {
  StoreFile& f = Store(eol);
  for (auto _ : state) {
    CIniFile ini;
    ini.LoadFromBytes(f.bytes);
    benchmark::DoNotOptimize(&ini);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK_CAPTURE(BM_IniParse, crlf, kCrLf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IniParse, cr, kCr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IniParse, nul, kNul)->Unit(benchmark::kMillisecond);

void BM_IniLookups(benchmark::State& state) {
  StoreFile& f = Store();
  CIniFile ini;
  ini.LoadFromBytes(f.bytes);
  for (auto _ : state) {
    size_t found = 0;
    for (const auto& [section, key] : f.probes) found += ini.ValueExists(section, key);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.probes.size()));
}
BENCHMARK(BM_IniLookups)->Unit(benchmark::kMicrosecond);

void BM_IniToBytes(benchmark::State& state) {
  StoreFile& f = Store();
  CIniFile ini;
  ini.LoadFromBytes(f.bytes);
  for (auto _ : state) {
    std::string out = ini.ToBytes();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_IniToBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace uchiko
