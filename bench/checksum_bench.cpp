/*
 * Times two hot loops with Google Benchmark: CCrc over one megabyte of fixed bytes, reset on each
 * pass, and single draws from a seeded CMtRand.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "records/checksum.h"
#include "sources/random.h"

namespace {

void BM_Crc32OneMegabyte(benchmark::State& state) {
  std::vector<unsigned char> data(1 << 20);
  // The byte cast keeps the low 8 bits, so the pattern repeats every 256 bytes.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
  uchiko::CCrc crc(8);
  for (auto _ : state) {
    crc.Reset();
    crc.Update(data.data(), static_cast<uint32_t>(data.size()));
    benchmark::DoNotOptimize(crc.Value());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Crc32OneMegabyte);

void BM_MtRandNext(benchmark::State& state) {
  uchiko::CMtRand mt;
  mt.Seed(4357);
  for (auto _ : state) benchmark::DoNotOptimize(mt.Next());
}
BENCHMARK(BM_MtRandNext);

}  // namespace
