/*
 * Computes CRCs byte by byte through a 256-entry table built from the width, polynomial and
 * reflection settings. The table is rebuilt lazily on the first Reset or Update after the
 * parameters change. A single static CCrc behind the free functions serves as the process-wide
 * running checksum, started on its first feed.
 */
#include "records/checksum.h"

#include <array>

namespace uchiko {

namespace {

struct TPreset {
  int width;
  uint32_t polynomial;
  uint32_t initial;
  bool reflectIn;
  bool reflectOut;
  uint32_t finalXor;
};

// Indexed by preset number; row 0 has width 0, so a CRC set from it stays unusable.
constexpr TPreset kPresets[CCrc::kPresetCount] = {
    {0, 0, 0, false, false, 0},                                 // none
    {16, 0x1021, 0xFFFF, false, false, 0},                      // CRC-16/CCITT-FALSE
    {16, 0x0811, 0xFFFF, false, false, 0},
    {16, 0x8005, 0, true, true, 0},                             // CRC-16/ARC
    {16, 0x4003, 0, true, true, 0},
    {16, 0x8408, 0, true, true, 0},
    {16, 0x8005, 0, true, true, 0},                             // same as 3
    {16, 0x180F, 0, false, false, 0},
    {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF},       // CRC-32
    {32, 0xDB710641, 0xFFFFFFFF, true, true, 0xFFFFFFFF},
};

// Entry i is i with its eight bits in reverse order: 0x01 gives 0x80, and 0x06 gives 0x60.
constexpr std::array<uint8_t, 256> MakeByteReflections() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    uint8_t r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= uint8_t(0x80 >> b);
    t[i] = r;
  }
  return t;
}

constexpr std::array<uint8_t, 256> kByteReflections = MakeByteReflections();

}  // namespace

uint32_t Reflect(uint32_t value, int bits) {
  const auto rb = [](uint32_t v, int shift) -> uint32_t { return kByteReflections[(v >> shift) & 0xFF]; };
  switch (bits) {
    case 8:
      return rb(value, 0);
    case 16:
      // Reflecting 16 bits reverses each byte and swaps the two: 0x0001 gives 0x8000.
      return (rb(value, 0) << 8) | rb(value, 8);
    case 32:
      return (rb(value, 0) << 24) | (rb(value, 8) << 16) | (rb(value, 16) << 8) | rb(value, 24);
    default:
      break;
  }
  // Other widths reverse bit by bit, taking the low bit of value as the next bit of r.
  if (bits <= 0) return 0;
  if (bits > 32) bits = 32;
  uint32_t r = 0;
  for (int b = 0; b < bits; ++b) {
    r = (r << 1) | (value & 1);
    value >>= 1;
  }
  return r;
}

CCrc::CCrc(int preset) {
  if (preset != 0) UsePreset(preset);
}

bool CCrc::UsePreset(int index) {
  if (index < 0 || index >= kPresetCount) return false;
  const TPreset& p = kPresets[index];
  SetParameters(p.width, p.polynomial, p.initial, p.reflectIn, p.reflectOut, p.finalXor);
  return true;
}

void CCrc::SetParameters(int width, uint32_t polynomial, uint32_t initial, bool reflectIn,
                         bool reflectOut, uint32_t finalXor) {
  width_ = width;
  polynomial_ = polynomial;
  initial_ = initial;
  reflectIn_ = reflectIn;
  reflectOut_ = reflectOut;
  finalXor_ = finalXor;
  result_ = 0;
  register_ = 0;
  digest_[0] = digest_[1] = digest_[2] = digest_[3] = 0;
  // The table depends on every parameter, so it is rebuilt on the next Reset or Update.
  tableValid_ = false;
}

uint32_t CCrc::Mask() const {
  if (width_ <= 0) return 0;
  // Width 32 is handled separately because shifting a 32-bit 1 by 32 is undefined.
  if (width_ >= 32) return 0xFFFFFFFF;
  return (uint32_t(1) << width_) - 1;
}

void CCrc::BuildTable() {
  // Each byte starts in the register's top byte and is shifted out over eight steps, with the
  // polynomial XORed in whenever the top bit leaves. For reflected input, the byte and the result
  // are both reflected, giving a table for a register that shifts right.
  const uint32_t top = uint32_t(1) << (width_ - 1);
  const uint32_t mask = Mask();
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = reflectIn_ ? Reflect(i, 8) : i;
    v <<= (width_ - 8);
    for (int bit = 0; bit < 8; ++bit) v = (v & top) ? (v << 1) ^ polynomial_ : (v << 1);
    if (reflectIn_) v = Reflect(v, width_);
    table_[i] = v & mask;
  }
  tableValid_ = true;
}

void CCrc::Reset() {
  if (!Usable()) {
    register_ = 0;
    return;
  }
  if (!tableValid_) BuildTable();
  // Bits above the width would leak into the low byte of a reflected register.
  register_ = initial_ & Mask();
}

void CCrc::Update(const void* data, uint32_t length) {
  if (!Usable()) return;
  if (!tableValid_) BuildTable();  // fed without a Reset: start from the cleared register
  const auto* p = static_cast<const unsigned char*>(data);
  uint32_t reg = register_;
  if (reflectIn_) {
    // A reflected register takes the input against its low byte and shifts right; the normal form
    // below takes it against the top byte and shifts left.
    for (uint32_t i = 0; i < length; ++i) reg = table_[(p[i] ^ reg) & 0xFF] ^ (reg >> 8);
  } else {
    const int shift = width_ - 8;
    // Bits above the width may pile up here; Value masks them off.
    for (uint32_t i = 0; i < length; ++i) reg = table_[(p[i] ^ (reg >> shift)) & 0xFF] ^ (reg << 8);
  }
  register_ = reg;
}

uint32_t CCrc::Value() const {
  const uint32_t mask = Mask();
  // When both flags agree, the register already has the output's bit order and only needs the
  // final XOR.
  if (reflectIn_ == reflectOut_) return (register_ ^ finalXor_) & mask;
  return Reflect(register_ & mask, width_) ^ finalXor_;
}

void CCrc::Finish() {
  result_ = Value();
  // The digest holds the result little-endian: 0x11223344 is stored as 44 33 22 11.
  for (int i = 0; i < 4; ++i) digest_[i] = static_cast<unsigned char>(result_ >> (8 * i));
}

CMyCrc::CMyCrc(int mode) : mode_(mode) {
  SetParameters(32, 0xDB710641, 0x2C6A93E5, true, true, 0xFFFFFFFF);
}

bool CMyCrc::Check(uint32_t stored) const {
  if (mode_ & kAcceptAll) return true;
  if (mode_ & kRejectAll) return false;
  return stored == Value();
}

namespace {

struct TRunningCrc {
  CCrc crc;
  bool started = false;
};

TRunningCrc& Running() {
  static TRunningCrc running;
  return running;
}

}  // namespace

void CrcFeed(const void* data, uint32_t length) {
  TRunningCrc& r = Running();
  // The running CRC is set up on its first feed only, so every later feed continues the same
  // checksum.
  if (!r.started) {
    r.crc.UsePreset(8);
    r.crc.Reset();
    r.started = true;
  }
  r.crc.Update(data, length);
}

void CrcFeedInt(uint32_t value) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16),
                                  static_cast<unsigned char>(value >> 24)};
  CrcFeed(bytes, 4);
}

uint32_t CrcValue() {
  CCrc& crc = Running().crc;
  // Finish stores the result but leaves the register alone, so later feeds still continue the
  // checksum.
  crc.Finish();
  return crc.Value();
}

// A fresh record sets started back to false and the CRC to width 0.
void ResetRunningCrcForTests() { Running() = TRunningCrc{}; }

}  // namespace uchiko
