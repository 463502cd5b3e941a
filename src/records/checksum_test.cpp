/*
 * Checks CCrc, a table-driven CRC with settable width, polynomial, initial value, input and output
 * reflection and final XOR, against fixed check values and against BitwiseCrc, an independent
 * bit-at-a-time register kept in this file. TableCrc drives a CCrc through Reset, Update, Finish
 * and Result in that order, so one object can be reused across inputs, and SampleInputs supplies
 * the shared corpus. Further tests cover Reflect, presets chosen by number, split feeding, the
 * digest bytes, the accept and reject modes of CMyCrc, and the process-wide running CRC, which a
 * fixture resets before and after each test.
 */
#include "records/checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace uchiko {
namespace {

// One CRC parameter set, in the same order that SetParameters takes its arguments, so a row can be
// passed field by field.
struct TParams {
  const char* name;
  int width;
  uint32_t polynomial;
  uint32_t initial;
  bool reflectIn;
  bool reflectOut;
  uint32_t finalXor;
};

// Mirrors the low `bits` bits and drops everything above them; with bits 0 the loop never runs and
// the result is 0. Example: 0b110 over 3 bits gives 0b011.
uint32_t ReverseBits(uint32_t v, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i)
    if (v & (uint32_t(1) << i)) r |= uint32_t(1) << (bits - 1 - i);
  return r;
}

// Shift-register CRC, one bit at a time, sharing nothing with the table code. A reflected
// register runs LSB first with the reversed polynomial and starts from `initial` as given.
uint32_t BitwiseCrc(const TParams& p, std::string_view data) {
  // Built in 64 bits because width 32 would otherwise shift a 32-bit one by 32, which is
  // undefined; width 16 gives 0xFFFF.
  const uint64_t mask = (uint64_t(1) << p.width) - 1;
  uint64_t reg = p.initial & mask;
  if (p.reflectIn) {
    // The reflected register shifts right, so the polynomial is mirrored over the width, e.g.
    // 0x04C11DB7 over 32 bits becomes 0xEDB88320.
    const uint64_t poly = ReverseBits(p.polynomial & uint32_t(mask), p.width);
    for (unsigned char b : data) {
      // LSB first, so each byte enters at the low end of the register.
      reg ^= b;
      for (int i = 0; i < 8; ++i) reg = (reg & 1) ? (reg >> 1) ^ poly : reg >> 1;
    }
    // Shifting right already leaves the register in reflected order; only a non-reflected output
    // has to be mirrored back.
    if (!p.reflectOut) reg = ReverseBits(uint32_t(reg), p.width);
  } else {
    const uint64_t top = uint64_t(1) << (p.width - 1);
    for (unsigned char b : data) {
      for (int i = 7; i >= 0; --i) {
        // Feedback is the register's top bit XOR the next data bit, taken from bit 7 down to bit
        // 0.
        const bool feedback = ((reg & top) != 0) != (((b >> i) & 1) != 0);
        // The mask drops the bit shifted out past the width before the polynomial is applied.
        reg = (reg << 1) & mask;
        if (feedback) reg ^= p.polynomial;
      }
    }
    if (p.reflectOut) reg = ReverseBits(uint32_t(reg), p.width);
  }
  // The final XOR comes after any output reflection, and the mask keeps XOR bits above the width
  // out of the result.
  return uint32_t((reg ^ p.finalXor) & mask);
}

// Reset first so a reused object starts over; Result is read only after Finish.
uint32_t TableCrc(CCrc& crc, std::string_view data) {
  crc.Reset();
  crc.Update(data.data(), uint32_t(data.size()));
  crc.Finish();
  return crc.Result();
}

// Row i - 1 describes CCrc(i); the preset test checks each row against the object's accessors
// before comparing outputs.
const TParams kPresetRows[] = {
    {"preset1", 16, 0x1021, 0xFFFF, false, false, 0},
    {"preset2", 16, 0x0811, 0xFFFF, false, false, 0},
    {"preset3", 16, 0x8005, 0, true, true, 0},
    {"preset4", 16, 0x4003, 0, true, true, 0},
    {"preset5", 16, 0x8408, 0, true, true, 0},
    {"preset6", 16, 0x8005, 0, true, true, 0},
    {"preset7", 16, 0x180F, 0, false, false, 0},
    {"preset8", 32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF},
    {"preset9", 32, 0xDB710641, 0xFFFFFFFF, true, true, 0xFFFFFFFF},
};

// The parameters CMyCrc is expected to compute with, including its own non-standard initial value.
const TParams kRecordCrc = {"record", 32, 0xDB710641, 0x2C6A93E5, true, true, 0xFFFFFFFF};

// Empty input, one byte, the check string, bytes with zeros and a high bit, every byte value once,
// and 1000 bytes from a fixed-seed multiply-add sequence so runs repeat exactly.
std::vector<std::string> SampleInputs() {
  std::vector<std::string> inputs = {"", "1", "123456789", std::string("\0\0\0\x80", 4)};
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  inputs.push_back(all);
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 1000; ++i) {
    x = x * 1103515245u + 12345u;
    // Takes the high bits of the state, which vary more than the low ones in this kind of
    // sequence.
    noise.push_back(char(x >> 23));
  }
  inputs.push_back(noise);
  return inputs;
}

TEST(Reflect, EqualsBitReversalOfTheLowBits) {
  struct Case {
    uint32_t value;
    int bits;
    uint32_t expected;
  };
  // Includes bits above the width that must be ignored (0xFFFFFF01 over 8 is 0x80), a width of 0
  // giving 0, and 0xFFFFFFFF over 5 giving 0x1F.
  const Case cases[] = {
      {0x01, 8, 0x80},           {0xFFFFFF01, 8, 0x80},         {0x0001, 16, 0x8000},
      {0x12345678, 16, 0x1E6A},  {0x00000001, 32, 0x80000000},  {0x04C11DB7, 32, 0xEDB88320},
      {0b110, 3, 0b011},         {0xFFFFFFFF, 0, 0},            {0xFFFFFFFF, 5, 0x1F},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Reflect(c.value, c.bits), c.expected) << std::hex << c.value << " over " << std::dec << c.bits;

  uint32_t v = 0x9E3779B9;
  for (int bits = 1; bits <= 32; ++bits) {
    for (int round = 0; round < 8; ++round) {
      v = v * 2654435761u + 1;
      // Width 32 is handled apart because shifting a uint32_t by 32 is undefined.
      const uint32_t low = bits == 32 ? v : v & ((uint32_t(1) << bits) - 1);
      EXPECT_EQ(Reflect(v, bits), ReverseBits(low, bits)) << std::hex << v << " over " << std::dec << bits;
    }
  }
}

TEST(CCrc, PublishedCheckValuesOf123456789) {
  struct Case {
    TParams params;
    uint32_t check;
  };
  const Case cases[] = {
      {{"CRC-8/SMBUS", 8, 0x07, 0, false, false, 0}, 0xF4},
      {{"CRC-16/XMODEM", 16, 0x1021, 0, false, false, 0}, 0x31C3},
      {{"CRC-16/KERMIT", 16, 0x1021, 0, true, true, 0}, 0x2189},
      {{"CRC-16/MODBUS", 16, 0x8005, 0xFFFF, true, true, 0}, 0x4B37},
      {{"CRC-24/OPENPGP", 24, 0x864CFB, 0xB704CE, false, false, 0}, 0x21CF02},
      {{"CRC-32/BZIP2", 32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF}, 0xFC891918},
      {{"CRC-32/MPEG-2", 32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0}, 0x0376E6E7},
      {{"CRC-32C", 32, 0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF}, 0xE3069283},
  };
  for (const Case& c : cases) {
    const TParams& p = c.params;
    CCrc crc;
    crc.SetParameters(p.width, p.polynomial, p.initial, p.reflectIn, p.reflectOut, p.finalXor);
    // Both the table code and the reference are held to the same value, so a failure shows which
    // side is wrong.
    EXPECT_EQ(TableCrc(crc, "123456789"), c.check) << p.name;
    EXPECT_EQ(BitwiseCrc(p, "123456789"), c.check) << p.name << " (reference)";
  }

  struct PresetCase {
    int preset;
    uint32_t check;
  };
  // Presets 3 and 6 share every parameter in kPresetRows, hence the same value.
  const PresetCase presets[] = {{1, 0x29B1}, {3, 0xBB3D}, {6, 0xBB3D}, {8, 0xCBF43926}};
  for (const PresetCase& c : presets) {
    CCrc crc(c.preset);
    EXPECT_EQ(TableCrc(crc, "123456789"), c.check) << "preset " << c.preset;
  }
}

TEST(CCrc, EveryPresetAndTheRecordCrcMatchTheBitwiseReference) {
  const auto inputs = SampleInputs();
  for (int i = 1; i < CCrc::kPresetCount; ++i) {
    const TParams& p = kPresetRows[i - 1];
    CCrc crc(i);
    // ASSERT ends the test on the first parameter mismatch, since comparing outputs of the wrong
    // parameters would only add noise.
    ASSERT_EQ(crc.Width(), p.width) << p.name;
    ASSERT_EQ(crc.Polynomial(), p.polynomial) << p.name;
    ASSERT_EQ(crc.Initial(), p.initial) << p.name;
    ASSERT_EQ(crc.ReflectIn(), p.reflectIn) << p.name;
    ASSERT_EQ(crc.ReflectOut(), p.reflectOut) << p.name;
    ASSERT_EQ(crc.FinalXor(), p.finalXor) << p.name;
    for (const auto& in : inputs)
      EXPECT_EQ(TableCrc(crc, in), BitwiseCrc(p, in)) << p.name << ", " << in.size() << " bytes";
  }
  // Mode 0 is the plain accepting mode; its outputs must match kRecordCrc.
  CMyCrc record(0);
  for (const auto& in : inputs)
    EXPECT_EQ(TableCrc(record, in), BitwiseCrc(kRecordCrc, in)) << "record crc, " << in.size() << " bytes";
}

TEST(CCrc, OtherWidthsAndMixedReflectionMatchTheBitwiseReference) {
  // Widths that are not whole bytes (12, 31) and input and output reflection set differently.
  const TParams rows[] = {
      {"w8 in-only", 8, 0x31, 0xFF, true, false, 0x00},
      {"w12 out-only", 12, 0x80F, 0x000, false, true, 0xABC},
      {"w16 in-only", 16, 0x1021, 0x1D0F, true, false, 0xFFFF},
      {"w24 reflected", 24, 0x5D6DCB, 0xFEDCBA, true, true, 0},
      {"w31", 31, 0x04C11DB7, 0x12345678, false, false, 0x7FFFFFFF},
      {"w32 out-only", 32, 0x814141AB, 0, false, true, 0x5A5A5A5A},
  };
  for (const auto& p : rows) {
    CCrc crc;
    crc.SetParameters(p.width, p.polynomial, p.initial, p.reflectIn, p.reflectOut, p.finalXor);
    for (const auto& in : SampleInputs())
      EXPECT_EQ(TableCrc(crc, in), BitwiseCrc(p, in)) << p.name << ", " << in.size() << " bytes";
  }
}

TEST(CCrc, FeedingInPiecesEqualsOneFeed) {
  const std::string data = SampleInputs().back();
  for (int preset : {1, 3, 8}) {
    CCrc whole(preset);
    const uint32_t expected = TableCrc(whole, data);

    // Zero-length updates, Finish between pieces and uneven splits must all be invisible.
    CCrc pieces(preset);
    pieces.Reset();
    pieces.Update(nullptr, 0);
    const uint32_t before = pieces.Value();
    pieces.Update(data.data(), 0);
    EXPECT_EQ(pieces.Value(), before);
    size_t pos = 0;
    // Steps grow 1, 4, 13, 40, ..., cut at the end of the data, so the pieces are uneven and many.
    for (size_t step = 1; pos < data.size(); step = step * 3 + 1) {
      const size_t n = std::min(step, data.size() - pos);
      pieces.Update(data.data() + pos, uint32_t(n));
      // Finish after every piece must not stop later Updates from continuing the same checksum.
      pieces.Finish();
      pos += n;
    }
    EXPECT_EQ(pieces.Result(), expected) << "preset " << preset;
    EXPECT_EQ(pieces.Value(), expected) << "preset " << preset;
  }
}

TEST(CCrc, ResetRestartsAndNewParametersReplaceTheCachedTable) {
  CCrc crc(8);
  // A first input on a fresh object, then the check string twice, shows that Reset fully restarts
  // the register.
  EXPECT_EQ(TableCrc(crc, "something else first"), BitwiseCrc(kPresetRows[7], "something else first"));
  EXPECT_EQ(TableCrc(crc, "123456789"), 0xCBF43926u);
  EXPECT_EQ(TableCrc(crc, "123456789"), 0xCBF43926u);

  // Switching presets on a live object must rebuild its table: a stale table would give the preset
  // 8 value again.
  ASSERT_TRUE(crc.UsePreset(1));
  EXPECT_EQ(TableCrc(crc, "123456789"), 0x29B1u);
  ASSERT_TRUE(crc.UsePreset(3));
  EXPECT_EQ(TableCrc(crc, "123456789"), 0xBB3Du);
}

TEST(CCrc, UnknownPresetChangesNothing) {
  CCrc crc(3);
  // Both out-of-range numbers return false and leave preset 3 working.
  EXPECT_FALSE(crc.UsePreset(10));
  EXPECT_FALSE(crc.UsePreset(-1));
  EXPECT_EQ(TableCrc(crc, "123456789"), 0xBB3Du);
}

TEST(CCrc, WithoutUsableParametersItYieldsZero) {
  CCrc fresh;
  EXPECT_EQ(fresh.Width(), 0);
  EXPECT_EQ(TableCrc(fresh, "123456789"), 0u);

  CCrc none(8);
  // Preset 0 is accepted, yet like a default object it yields 0.
  ASSERT_TRUE(none.UsePreset(0));
  EXPECT_EQ(TableCrc(none, "123456789"), 0u);
}

TEST(CCrc, DigestIsTheResultAsFourLittleEndianBytes) {
  for (int preset : {1, 8}) {
    CCrc crc(preset);
    EXPECT_EQ(crc.DigestSize(), 4u);
    const uint32_t value = TableCrc(crc, "123456789");
    const auto* d = static_cast<const unsigned char*>(crc.Digest());
    // Byte 0 is the lowest byte of the value.
    const uint32_t fromBytes = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
    EXPECT_EQ(fromBytes, value) << "preset " << preset;
  }
  // The digest is what Finish stored, not the live value.
  CCrc crc(8);
  TableCrc(crc, "123456789");
  crc.Update("x", 1);
  const auto* d = static_cast<const unsigned char*>(crc.Digest());
  // 0xCBF43926 has low byte 0x26 and high byte 0xCB, so the trailing Update of "x" has not reached
  // the digest.
  EXPECT_EQ(d[0], 0x26);
  EXPECT_EQ(d[3], 0xCB);
}

TEST(CMyCrc, CheckModes) {
  struct Case {
    int mode;
    bool acceptsMatching;
    bool acceptsOther;
  };
  // With both bits set everything is accepted, so the accept bit takes precedence over the reject
  // bit.
  const Case cases[] = {
      {0, true, false},
      {CMyCrc::kAcceptAll, true, true},
      {CMyCrc::kRejectAll, false, false},
      {CMyCrc::kAcceptAll | CMyCrc::kRejectAll, true, true},
  };
  for (const Case& c : cases) {
    CMyCrc crc(c.mode);
    EXPECT_EQ(crc.Mode(), c.mode);
    const uint32_t value = TableCrc(crc, "rank 1 record");
    EXPECT_EQ(crc.Check(value), c.acceptsMatching) << "mode " << c.mode;
    EXPECT_EQ(crc.Check(value ^ 1), c.acceptsOther) << "mode " << c.mode;
    // Zero stands in for an arbitrary mismatch besides value ^ 1.
    EXPECT_EQ(crc.Check(0), c.acceptsOther) << "mode " << c.mode;
  }
}

// The running CRC is process-wide, so it is reset on both sides of every test to keep results
// independent of order.
class RunningCrc : public ::testing::Test {
protected:
  void SetUp() override { ResetRunningCrcForTests(); }
  void TearDown() override { ResetRunningCrcForTests(); }
};

TEST_F(RunningCrc, FirstFeedStartsCrc32) {
  CrcFeed("123456789", 9);
  // The first feed starts from the same value that preset 8 gives for the check string.
  EXPECT_EQ(CrcValue(), 0xCBF43926u);
}

TEST_F(RunningCrc, SeparateFeedsContinueOneChecksum) {
  CrcFeed("abc", 3);
  const uint32_t afterAbc = CrcValue();
  CrcFeed("def", 3);
  const uint32_t split = CrcValue();
  // Feeding more bytes changes the value, and the equality below shows that two feeds continue one
  // checksum rather than restarting.
  EXPECT_NE(split, afterAbc);

  ResetRunningCrcForTests();
  CrcFeed("abcdef", 6);
  EXPECT_EQ(CrcValue(), split);
  EXPECT_EQ(CrcValue(), split);  // asking does not disturb it
}

TEST_F(RunningCrc, IntegersAreFedLittleEndian) {
  CrcFeedInt(0x34333231);  // "1234"
  CrcFeedInt(0x38373635);  // "5678"
  CrcFeed("9", 1);
  // Together the two integers and "9" make the check string, so the result must be the same value
  // as a single feed of it.
  EXPECT_EQ(CrcValue(), 0xCBF43926u);
}

}  // namespace
}  // namespace uchiko
