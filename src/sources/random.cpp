/*
 * Holds the MT19937 generator, the instance shared by all problem sources, and its seeding.
 * FeedStartupEntropy runs first and only adds system values to the running CRC-32. Later, the
 * first SeedOnFirstDraw adds a boot-clock reading and seeds GlobalRandom from the CRC value. Any
 * draw made before that point behaves as if seeded with kDefaultSeed.
 */
#include "sources/random.h"

#include <algorithm>

#include "platform/file_system.h"
#include "records/checksum.h"
#include "support/debug_output.h"

namespace uchiko {

// Each state word takes the high 16 bits of two successive 69069 steps. For s = 1, the high half
// is 0 and the next s is 0x10DCE, so state_[0] becomes 1. Setting index_ to N makes the next Next
// regenerate before drawing.
void CMtRand::Seed(uint32_t s) {
  for (int i = 0; i < N; ++i) {
    state_[i] = s & 0xFFFF0000u;
    s = 69069u * s + 1u;
    state_[i] |= (s & 0xFFFF0000u) >> 16;
    s = 69069u * s + 1u;
  }
  index_ = N;
}

// Three loops keep the far index in range without a modulo. The first N - M words pair with k + M.
// The rest pair with k + M - N, a word already twisted in this pass. The last word pairs with
// state_[0].
void CMtRand::Regenerate() {
  constexpr uint32_t kMatrix = 0x9908B0DFu, kUpper = 0x80000000u, kLower = 0x7FFFFFFFu;
  const auto twist = [&](int k, int next, int far) {
    const uint32_t y = (state_[k] & kUpper) | (state_[next] & kLower);
    state_[k] = state_[far] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
  };
  int k = 0;
  for (; k < N - M; ++k) twist(k, k + 1, k + M);
  for (; k < N - 1; ++k) twist(k, k + 1, k + M - N);
  twist(N - 1, 0, M - 1);
  index_ = 0;
}

uint32_t CMtRand::Next() {
  if (index_ >= N) {
    // kUnseeded is above N, so it also passes the check above. It seeds first, then regenerates
    // like an exhausted state.
    if (index_ == kUnseeded) Seed(kDefaultSeed);
    Regenerate();
  }
  uint32_t y = state_[index_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

bool CMtRand::operator==(const CMtRand& other) const {
  // Two unseeded generators compare equal, because both hold zeros and kUnseeded.
  return index_ == other.index_ && std::equal(state_, state_ + N, other.state_);
}

uint32_t RandomBelow(CRandomGenerator& generator, uint32_t n) {
  // With n == 0 nothing is drawn, so the generator's sequence is unaffected.
  if (n == 0) return 0;
  return generator.Next() % n;
}

CMtRand& GlobalRandom() {
  static CMtRand generator;
  return generator;
}

TStartupEntropy GatherStartupEntropy() {
  TStartupEntropy e;
  e.bootMs = MillisecondsSinceBoot();
  e.time = SystemTimeUtc();
  e.pointer = PointerPosition();
  e.memory = MemoryStatus();
  e.disk = DiskFreeSpace(ProgramFolder());
  e.user = UserName();
  e.environment = EnvironmentVariables();
  return e;
}

namespace {

// Records are fed as their fields' little-endian bytes, never as raw struct memory.
template <size_t Bytes>
class TPacker {
public:
  // Nothing checks pos_ against Bytes. Each packer's size must equal what it is fed: 8 U16 is 16
  // bytes, 2 U32 is 8, and 8 U32 is 32.
  void U16(uint16_t v) {
    bytes_[pos_++] = static_cast<unsigned char>(v);
    bytes_[pos_++] = static_cast<unsigned char>(v >> 8);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[pos_++] = static_cast<unsigned char>(v >> (8 * i));
  }
  void Feed() const {
    static_assert(Bytes > 0);
    CrcFeed(bytes_, pos_);
  }

private:
  unsigned char bytes_[Bytes] = {};
  uint32_t pos_ = 0;
};

}  // namespace

void FeedEntropy(const TStartupEntropy& e) {
  CrcFeedInt(e.bootMs);

  TPacker<16> time;
  // The order and width of every field are part of the seed. Changing either gives a different
  // seed from the same system values.
  for (uint16_t v : {e.time.year, e.time.month, e.time.dayOfWeek, e.time.day, e.time.hour, e.time.minute,
                     e.time.second, e.time.millisecond})
    time.U16(v);
  time.Feed();

  TPacker<8> pointer;
  // Negative coordinates keep their two's-complement bytes through the cast.
  pointer.U32(static_cast<uint32_t>(e.pointer.x));
  pointer.U32(static_cast<uint32_t>(e.pointer.y));
  pointer.Feed();

  TPacker<32> memory;
  for (uint32_t v : {e.memory.length, e.memory.memoryLoad, e.memory.totalPhys, e.memory.availPhys,
                     e.memory.totalPageFile, e.memory.availPageFile, e.memory.totalVirtual, e.memory.availVirtual})
    memory.U32(v);
  memory.Feed();

  CrcFeedInt(e.disk.sectorsPerCluster);
  CrcFeedInt(e.disk.bytesPerSector);
  CrcFeedInt(e.disk.freeClusters);
  CrcFeedInt(e.disk.totalClusters);

  // The length is clamped so that a reported length larger than the buffer reads no further than
  // the buffer.
  CrcFeed(e.user.buffer, std::min<uint32_t>(e.user.length, sizeof e.user.buffer));

  for (const TEnvVar& v : e.environment) {
    CrcFeed(v.name.data(), static_cast<uint32_t>(v.name.size()));
    CrcFeed(v.value.data(), static_cast<uint32_t>(v.value.size()));
  }
}

void FeedStartupEntropy() { FeedEntropy(GatherStartupEntropy()); }

namespace {

bool& FirstDrawSeeded() {
  static bool seeded = false;
  return seeded;
}

}  // namespace

void SeedOnFirstDraw() {
  bool& seeded = FirstDrawSeeded();
  if (seeded) return;
  // The flag is set before seeding, so any later call returns at once.
  seeded = true;
  DebugNull().Print("%d\n", static_cast<int>(MillisecondsSinceBoot()));
  CrcFeedInt(MillisecondsSinceBoot());
  // The CRC has never been reset here, so the seed depends on everything fed before it, including
  // the start-up values.
  const uint32_t seed = CrcValue();
  DebugNull().Print("seed %08X\n", seed);
  GlobalRandom().Seed(seed);
}

void ResetFirstDrawSeedingForTests() { FirstDrawSeeded() = false; }

}  // namespace uchiko
