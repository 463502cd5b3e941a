/*
 * Tests the Mersenne Twister generator `CMtRand`, the one-draw reduction `RandomBelow` and the
 * process-wide first-draw seeding. `CMtRand` is checked draw by draw against `std::mt19937` loaded
 * with the same seeded state. `RandomBelow` is checked with a scripted generator that counts its
 * draws. The `Seeding` fixture resets the running CRC and the first-draw flag before and after
 * each test, because both are process-wide state. Tests of the fed entropy rebuild the expected
 * bytes by hand and compare their CRC with the running CRC.
 */
#include "sources/random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "records/checksum.h"

namespace uchiko {
namespace {

// The standard library's MT19937 loaded with the state that the 69069 seeding produces, so
// only the seeding is restated here; the twist and the tempering come from elsewhere.
std::mt19937 ReferenceMt(uint32_t seed) {
  // The 624 state words are written as text because `operator>>` of `std::mt19937` reads exactly
  // that many words as its state.
  std::ostringstream state;
  uint32_t s = seed;
  for (int i = 0; i < 624; ++i) {
    // Each state word takes two steps of the generator `s`: the top 16 bits of `s` before the
    // first step, and the top 16 bits of `s` after it as the low half.
    const uint32_t high = s & 0xFFFF0000u;
    s = s * 69069u + 1u;
    const uint32_t low = s >> 16;
    s = s * 69069u + 1u;
    state << (high | low) << ' ';
  }
  // The default seeding is replaced by the state read from the stream, so the next `ref()`
  // generates from the 624 words above.
  std::mt19937 mt;
  std::istringstream in(state.str());
  in >> mt;
  return mt;
}

// The first value in the 4357 row is the same one that `DrawingUnseededSeedsWithTheDefault`
// expects from an unseeded generator.
TEST(CMtRand, PublishedSequences) {
  struct Case {
    uint32_t seed;
    uint32_t first[3];
  };
  const Case cases[] = {
      {4357, {0xAAE64AC3, 0x5E7C47DA, 0xB98E8121}},
      {1, {0xD3F6B9E5, 0xEF284157, 0x0D3639C7}},
  };
  for (const Case& c : cases) {
    CMtRand mt;
    mt.Seed(c.seed);
    for (uint32_t expected : c.first) EXPECT_EQ(mt.Next(), expected) << "seed " << c.seed;
  }
}

TEST(CMtRand, FollowsTheReferenceAcrossRegenerations) {
  // Zero and all ones cover both ends of the 32-bit seed range.
  for (uint32_t seed : {0u, 1u, 4357u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    CMtRand mt;
    mt.Seed(seed);
    std::mt19937 ref = ReferenceMt(seed);
    // Draw 625 is the first from the second regeneration.
    for (int i = 1; i <= 3 * 624 + 5; ++i) {
      const uint32_t got = mt.Next();
      const uint32_t want = static_cast<uint32_t>(ref());
      // `ASSERT` stops at the first mismatch, so one broken seed reports one draw rather than
      // hundreds.
      ASSERT_EQ(got, want) << "seed " << seed << ", draw " << i;
    }
  }
}

TEST(CMtRand, DrawingUnseededSeedsWithTheDefault) {
  CMtRand unseeded;
  EXPECT_EQ(unseeded.Next(), 0xAAE64AC3u);

  CMtRand unseededLong;
  CMtRand seeded;
  seeded.Seed(CMtRand::kDefaultSeed);
  // 700 draws go past the 624th, so the unseeded path must also match the seeded one after a
  // regeneration.
  for (int i = 0; i < 700; ++i) ASSERT_EQ(unseededLong.Next(), seeded.Next()) << "draw " << i + 1;
}

TEST(CMtRand, SeedingAgainRestartsTheSequence) {
  CMtRand mt;
  mt.Seed(1);
  // After 700 draws the generator is 76 draws into its second block (700 - 624). Seeding again
  // must reset that position as well as the state.
  for (int i = 0; i < 700; ++i) mt.Next();  // mid-way through the second block
  mt.Seed(1);
  EXPECT_EQ(mt.Next(), 0xD3F6B9E5u);
  EXPECT_EQ(mt.Next(), 0xEF284157u);
  EXPECT_EQ(mt.Max(), 0xFFFFFFFFu);
}

// Returns queued values and counts the draws.
class CScriptedRandom : public CRandomGenerator {
public:
  explicit CScriptedRandom(uint32_t value) : value_(value) {}
  void Seed(uint32_t) override {}
  // Every call returns the same value, whatever the count. `draws` shows how often `RandomBelow`
  // drew.
  uint32_t Next() override {
    ++draws;
    return value_;
  }
  int draws = 0;

private:
  uint32_t value_;
};

TEST(RandomBelow, ReducesOneDrawModuloN) {
  struct Case {
    uint32_t drawn;
    uint32_t n;
    uint32_t expected;
    int draws;
  };
  // n = 0 gives 0 without drawing. Every other case takes exactly one draw, reduced modulo n with
  // no redraw: 17 % 5 = 2, and 0xFFFFFFFE % 0xFFFFFFFF keeps 0xFFFFFFFE.
  const Case cases[] = {
      {12345, 0, 0, 0},
      {0xFFFFFFFF, 1, 0, 1},
      {17, 5, 2, 1},
      {4, 5, 4, 1},
      {0xFFFFFFFF, 0xFFFFFFFF, 0, 1},
      {0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFE, 1},
  };
  for (const Case& c : cases) {
    CScriptedRandom g(c.drawn);
    EXPECT_EQ(RandomBelow(g, c.n), c.expected) << c.drawn << " % " << c.n;
    EXPECT_EQ(g.draws, c.draws) << c.drawn << " % " << c.n;
  }
}

class Seeding : public ::testing::Test {
protected:
  void SetUp() override {
    ResetRunningCrcForTests();
    ResetFirstDrawSeedingForTests();
  }
  void TearDown() override {
    ResetRunningCrcForTests();
    ResetFirstDrawSeedingForTests();
  }
};

// The CRC of `bytes` from a fresh start, to compare with the running CRC.
uint32_t Crc32(const std::string& bytes) {
  CCrc crc(8);
  crc.Reset();
  crc.Update(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return crc.Value();
}

// Least significant byte first: 0x11223344 gives the bytes 44 33 22 11.
std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

TEST_F(Seeding, FirstDrawSeedsFromTheRunningCrcPlusOneClockReading) {
  CrcFeed("abc", 3);
  const uint32_t before = MillisecondsSinceBoot();
  SeedOnFirstDraw();
  const uint32_t after = MillisecondsSinceBoot();
  const uint32_t seed = CrcValue();

  bool clockFound = false;
  // The search tries every clock reading from `before` to `after` inclusive. The loop ends by an
  // equality test, so it also works when the 32-bit millisecond count wraps between the two
  // readings.
  for (uint32_t t = before; !clockFound; ++t) {
    clockFound = Crc32("abc" + Le32(t)) == seed;
    if (t == after) break;
  }
  EXPECT_TRUE(clockFound) << "seed " << std::hex << seed << " is not CRC-32 of \"abc\" and a clock reading";

  CMtRand expected;
  expected.Seed(seed);
  // The global generator must be seeded with exactly the running CRC after the clock reading was
  // fed.
  EXPECT_TRUE(GlobalRandom() == expected);
}

TEST_F(Seeding, OnlyTheFirstCallSeeds) {
  CrcFeed("abc", 3);
  SeedOnFirstDraw();
  GlobalRandom().Next();
  GlobalRandom().Next();
  // A copy of the state after two draws, so the second call can be shown to neither reseed nor
  // draw.
  const CMtRand drawn = GlobalRandom();
  const uint32_t crc = CrcValue();

  SeedOnFirstDraw();
  EXPECT_TRUE(GlobalRandom() == drawn);
  EXPECT_EQ(CrcValue(), crc);  // no second clock reading was fed
}

TEST_F(Seeding, EntropyIsFedInOrderAsLittleEndianRecords) {
  TStartupEntropy e;
  e.bootMs = 0x11223344;
  e.time = {2024, 5, 3, 16, 7, 8, 9, 0x0123};
  e.pointer = {-2, 640};
  e.memory = {32, 45, 0x80000000, 0x40000000, 0xFFFFFFFF, 0x50000000, 0x80000000, 0x40000000};
  e.disk = {8, 512, 1000, 0x00123456};
  std::memcpy(e.user.buffer, "ann\0junk", 8);
  e.user.length = 4;
  e.environment = {{"PATH", "/bin"}, {"", "C:\\"}, {"EMPTY", ""}};

  // The records in order: boot time; eight 16-bit time fields (2024 = 0x07E8 gives E8 07); two
  // signed 32-bit pointer values (-2 gives FE FF FF FF); eight memory words; four disk words; the
  // first `length` = 4 bytes of the user buffer, including the NUL but not "junk"; then each name
  // and value with no separator, so the empty name and the empty value add nothing.
  std::string bytes = "\x44\x33\x22\x11";
  bytes += std::string("\xE8\x07\x05\x00\x03\x00\x10\x00\x07\x00\x08\x00\x09\x00\x23\x01", 16);
  bytes += std::string("\xFE\xFF\xFF\xFF\x80\x02\x00\x00", 8);
  for (uint32_t v : {32u, 45u, 0x80000000u, 0x40000000u, 0xFFFFFFFFu, 0x50000000u, 0x80000000u, 0x40000000u})
    bytes += Le32(v);
  bytes += Le32(8) + Le32(512) + Le32(1000) + Le32(0x00123456);
  bytes += std::string("ann\0", 4);
  bytes += "PATH/binC:\\EMPTY";

  FeedEntropy(e);
  EXPECT_EQ(CrcValue(), Crc32(bytes));
}

TEST_F(Seeding, StartupFeedChangesTheRunningCrc) {
  CrcFeed("x", 1);
  const uint32_t before = CrcValue();
  // Only a change is checked, because the startup entropy comes from the running machine and
  // cannot be predicted.
  FeedStartupEntropy();
  EXPECT_NE(CrcValue(), before);
}

}  // namespace
}  // namespace uchiko
