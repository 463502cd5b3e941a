// Checksums: a parameterised table-driven CRC, the record store's fixed variant, and the
// process-wide running CRC-32 that collects start-up entropy for the random seed.
#pragma once

#include <cstdint>

namespace uchiko {

class CChecker {
public:
  virtual ~CChecker() = default;
  // Starts a new checksum.
  virtual void Reset() = 0;
  // Feeds `length` bytes from `data` (may be null when length is 0).
  virtual void Update(const void* data, uint32_t length) = 0;
  // Computes the final value and stores it as the result; feeding may continue afterwards.
  virtual void Finish() = 0;
  virtual uint32_t DigestSize() const = 0;
  virtual const void* Digest() const = 0;
};

// Reverses the lowest `bits` bits of `value` (0..32); higher bits are dropped.
uint32_t Reflect(uint32_t value, int bits);

// The usual parameterised CRC model. Widths 8..32 are usable; a CRC with any other width
// (such as a freshly constructed one) ignores input and yields 0.
class CCrc : public CChecker {
public:
  static constexpr int kPresetCount = 10;  // 0 (none) .. 9

  CCrc() = default;
  explicit CCrc(int preset);

  // Applies a row of the preset table. False (and nothing changed) for an unknown index.
  bool UsePreset(int index);
  // `polynomial` in normal form without the top bit.
  void SetParameters(int width, uint32_t polynomial, uint32_t initial, bool reflectIn,
                     bool reflectOut, uint32_t finalXor);

  void Reset() override;
  void Update(const void* data, uint32_t length) override;
  void Finish() override;
  // Always 4, also for narrower widths: the result is kept as one 32-bit word.
  uint32_t DigestSize() const override { return 4; }
  // The result word as four little-endian bytes.
  const void* Digest() const override { return digest_; }

  // The final value of the bytes fed so far, without storing it.
  uint32_t Value() const;
  uint32_t Result() const { return result_; }

  int Width() const { return width_; }
  uint32_t Polynomial() const { return polynomial_; }
  uint32_t Initial() const { return initial_; }
  bool ReflectIn() const { return reflectIn_; }
  bool ReflectOut() const { return reflectOut_; }
  uint32_t FinalXor() const { return finalXor_; }

private:
  bool Usable() const { return width_ >= 8 && width_ <= 32; }
  uint32_t Mask() const;
  void BuildTable();

  int width_ = 0;
  uint32_t polynomial_ = 0;
  uint32_t initial_ = 0;
  bool reflectIn_ = false;
  bool reflectOut_ = false;
  uint32_t finalXor_ = 0;
  uint32_t result_ = 0;
  uint32_t register_ = 0;
  uint32_t table_[256] = {};
  bool tableValid_ = false;
  unsigned char digest_[4] = {};
};

// The record store's checksum: one fixed 32-bit parameter set plus a check mode.
class CMyCrc : public CCrc {
public:
  // Mode bits: kAcceptAll wins over kRejectAll; with neither, Check compares.
  static constexpr int kAcceptAll = 1;
  static constexpr int kRejectAll = 2;

  explicit CMyCrc(int mode = 0);

  int Mode() const { return mode_; }
  // Whether a stored checksum is accepted for the bytes fed since the last Reset.
  bool Check(uint32_t stored) const;

private:
  int mode_;
};

// The process-wide running CRC-32. The first feed selects CRC-32 and starts it; every later
// byte of the process goes into the same checksum.
void CrcFeed(const void* data, uint32_t length);
// Feeds the four bytes of `value`, little-endian.
void CrcFeedInt(uint32_t value);
// CRC-32 of everything fed so far; the running checksum continues afterwards.
uint32_t CrcValue();
// For tests only: returns the running checksum to its never-fed state.
void ResetRunningCrcForTests();

}  // namespace uchiko
