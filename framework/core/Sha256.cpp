/*
 * Computes SHA-256 over data that arrives in pieces. Update fills a partial 64-byte block in
 * buffer_ and compresses whole blocks straight into state_. Final pads the tail, compresses the
 * last one or two blocks and writes state_ out big-endian, then calls Reset so the same object can
 * hash a new message. length_ counts every byte given to Update and is read only by Final for the
 * length field. Besides Reset, only Compress changes state_.
 */
#include "framework/core/Sha256.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace fw {

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes (FIPS 180-4, 4.2.2).
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The first 32 bits of the fractional parts of the square roots of the
// first 8 primes (5.3.3).
constexpr std::array<uint32_t, 8> kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Reads four bytes as one word with the first byte most significant, as the message words require,
// whatever the host byte order.
uint32_t LoadBigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

void TSha256::Reset() {
  state_ = kInitial;
  buffered_ = 0;
  length_ = 0;
}

void TSha256::Update(const uint8_t* data, size_t size) {
  length_ += size;
  // A partly filled block is topped up first and compressed only once it reaches 64 bytes; if it
  // does not, all the input was absorbed and the call returns. Example: with 10 bytes buffered and
  // 20 given, all 20 are copied, 30 are buffered, and the call returns.
  if (buffered_ > 0) {
    size_t take = std::min(size, buffer_.size() - buffered_);
    std::memcpy(buffer_.data() + buffered_, data, take);
    buffered_ += take;
    data += take;
    size -= take;
    if (buffered_ < buffer_.size()) return;
    Compress(buffer_.data());
    buffered_ = 0;
  }
  // Whole blocks straight from the caller's data: no copy.
  for (; size >= 64; data += 64, size -= 64) Compress(data);
  // buffered_ is 0 whenever this branch runs, so copying the remainder (under 64 bytes) to the
  // start of buffer_ is correct; it waits for the next Update or Final.
  if (size > 0) {
    std::memcpy(buffer_.data(), data, size);
    buffered_ = size;
  }
}

TSha256::TDigest TSha256::Final() {
  // Padding (5.1.1): a 1 bit, zeros up to 56 bytes into the last block, then
  // the message length in bits as a 64-bit big-endian number.
  const uint64_t bits = length_ * 8;
  buffer_[buffered_++] = 0x80;
  // buffered_ is at most 63 before the 0x80 byte, so that write stays in bounds. Past 56 bytes the
  // 8-byte length no longer fits, so this block is zero-filled and compressed, and the length goes
  // into a fresh all-padding block. Example: 60 bytes buffered become 61, so two blocks are
  // compressed.
  if (buffered_ > 56) {
    std::memset(buffer_.data() + buffered_, 0, buffer_.size() - buffered_);
    Compress(buffer_.data());
    buffered_ = 0;
  }
  std::memset(buffer_.data() + buffered_, 0, 56 - buffered_);
  // Byte 56 gets the top 8 bits of the bit count and byte 63 the lowest.
  for (int i = 0; i < 8; ++i) buffer_[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Compress(buffer_.data());

  TDigest digest;
  // Each state word gives four digest bytes, most significant first, so state_[0] fills
  // digest[0..3].
  for (size_t i = 0; i < state_.size(); ++i)
    for (size_t j = 0; j < 4; ++j)
      digest[i * 4 + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
  Reset();
  return digest;
}

// The hash computation of 6.2.2: the message schedule, then 64 rounds.
void TSha256::Compress(const uint8_t* block) {
  uint32_t w[64];
  for (int t = 0; t < 16; ++t) w[t] = LoadBigEndian(block + 4 * t);
  // Words 16 to 63 each mix four earlier words, and every addition wraps modulo 2^32 through
  // uint32_t arithmetic.
  for (int t = 16; t < 64; ++t) {
    uint32_t s0 = std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
    uint32_t s1 = std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int t = 0; t < 64; ++t) {
    uint32_t sum1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
    uint32_t choose = (e & f) ^ (~e & g);
    uint32_t t1 = h + sum1 + choose + kRound[t] + w[t];
    uint32_t sum0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
    uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    uint32_t t2 = sum0 + majority;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding the working variables back into state_ chains the blocks, so the next block starts from
  // this result.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

std::string TSha256::Hex(const TDigest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  // High nibble first, so the byte 0x0f becomes "0f".
  for (uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

}  // namespace fw
