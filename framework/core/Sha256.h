#pragma once
// SHA-256 (FIPS 180-4) over data given in pieces of any size.
//
// Call order: Update any number of times, then Final, which gives the digest
// and starts a new message.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fw {

class TSha256 {
 public:
  using TDigest = std::array<uint8_t, 32>;

  TSha256() { Reset(); }

  void Update(const uint8_t* data, size_t size);
  TDigest Final();

  // The digest in lower-case hex, 64 characters.
  static std::string Hex(const TDigest& digest);

 private:
  void Reset();
  // Runs the compression function over one 64-byte block.
  void Compress(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_;
  size_t buffered_ = 0;  // bytes waiting in buffer_ for a whole block
  uint64_t length_ = 0;  // bytes of the message so far
};

}  // namespace fw
