// The random generator every problem source draws from, and how it gets its seed: system
// values are mixed into the running CRC-32 at start-up, and the first text request of the
// process turns that CRC into the seed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system_info.h"

namespace uchiko {

class CRandomGenerator {
public:
  virtual ~CRandomGenerator() = default;
  virtual void Seed(uint32_t seed) = 0;
  virtual uint32_t Next() = 0;
  // The largest value Next can return.
  virtual uint32_t Max() const { return 0xFFFFFFFF; }
};

// MT19937 with the original 69069 seeding (not the later init_genrand), so that a seed gives
// the same texts as before.
class CMtRand final : public CRandomGenerator {
public:
  static constexpr int N = 624;
  static constexpr int M = 397;
  static constexpr uint32_t kDefaultSeed = 4357;
  // Index value that makes the next draw seed with kDefaultSeed first.
  static constexpr int kUnseeded = N + 1;

  // Unseeded: drawing before Seed behaves as Seed(kDefaultSeed).
  CMtRand() = default;

  void Seed(uint32_t seed) override;
  uint32_t Next() override;

  // Same state and position: both will produce the same outputs.
  bool operator==(const CMtRand& other) const;

private:
  void Regenerate();

  uint32_t state_[N] = {};
  int index_ = kUnseeded;
};

// 0 for n == 0 without drawing; otherwise Next() % n (the modulo bias is accepted).
uint32_t RandomBelow(CRandomGenerator& generator, uint32_t n);

// The one generator shared by all problem sources.
CMtRand& GlobalRandom();

// The system values mixed into the seed, in feeding order.
struct TStartupEntropy {
  uint32_t bootMs = 0;
  TSystemTime time{};
  TPointerPos pointer{};
  TMemoryStatus memory{};
  TDiskFree disk{};
  TUserName user{};
  std::vector<TEnvVar> environment;
};

// Reads the values from the system (the disk is the program folder's).
TStartupEntropy GatherStartupEntropy();
// Feeds the values into the running CRC-32, each record as its little-endian bytes.
void FeedEntropy(const TStartupEntropy& entropy);
// Called once by the entry point, before any window exists.
void FeedStartupEntropy();

// Seeds GlobalRandom from the running CRC-32 plus one more clock reading. Only the first call
// of the process does anything; every text request calls it.
void SeedOnFirstDraw();
// For tests only: lets the next SeedOnFirstDraw seed again.
void ResetFirstDrawSeedingForTests();

}  // namespace uchiko
