/*
 * Turns rows of palette indices into GIF LZW data. Put extends the current string through a hashed
 * string table and emits a code whenever the string cannot grow. Emit packs codes least
 * significant bit first into a 255-byte block, and FlushBlock copies that block out as a
 * sub-block. The constructor must run first because it writes the code size byte and the opening
 * clear code. Finish must run last to emit the pending string, the end code, leftover bits and the
 * terminator.
 */
#include "image/GIFEncoder.h"

#include <algorithm>

namespace img {

namespace {

constexpr int kMaxCodeSize = 12;
constexpr uint32_t kTableSize = 4096;

uint8_t PixelAt(const uint8_t* row, int x, int depth) {
  switch (depth) {
    case 1:
      // Bits are read most significant first: x = 10 takes byte 1, shifted right by 7 - 2 = 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      // Even x takes the high nibble and odd x the low one.
      return (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
    default:
      return row[x];
  }
}

}  // namespace

TGIFEncoder::TGIFEncoder(int min_code_size, std::vector<uint8_t>& out)
    : out_(out),
      min_code_size_(min_code_size),
      clear_(1u << min_code_size),
      keys_(kHashSize, -1),
      codes_(kHashSize, 0) {
  out_.push_back(static_cast<uint8_t>(min_code_size));
  code_size_ = min_code_size_ + 1;
  next_ = clear_ + 2;
  Emit(clear_);
}

void TGIFEncoder::ResetTable() {
  std::fill(keys_.begin(), keys_.end(), -1);
  code_size_ = min_code_size_ + 1;
  next_ = clear_ + 2;
}

void TGIFEncoder::FlushBlock() {
  if (block_size_ == 0) return;
  out_.push_back(static_cast<uint8_t>(block_size_));
  out_.insert(out_.end(), block_, block_ + block_size_);
  block_size_ = 0;
}

void TGIFEncoder::Emit(uint32_t code) {
  // bits_ is 64 bits wide, so up to 7 leftover bits plus a 12-bit code always fit before bytes are
  // taken off.
  bits_ |= static_cast<uint64_t>(code) << bit_count_;
  bit_count_ += code_size_;
  while (bit_count_ >= 8) {
    block_[block_size_++] = static_cast<uint8_t>(bits_);
    bits_ >>= 8;
    bit_count_ -= 8;
    if (block_size_ == 255) FlushBlock();
  }
}

void TGIFEncoder::Put(uint8_t pixel) {
  if (current_ < 0) {
    current_ = pixel;
    return;
  }
  int32_t key = (current_ << 8) | pixel;
  // A multiplicative hash keeps the top 13 bits, so slot stays inside the 8192 entries of
  // kHashSize; collisions probe onward one slot at a time.
  uint32_t slot = (static_cast<uint32_t>(key) * 2654435761u) >> 19;  // 13 bits
  while (keys_[slot] != -1) {
    if (keys_[slot] == key) {
      current_ = codes_[slot];
      return;
    }
    slot = (slot + 1) & (kHashSize - 1);
  }
  Emit(static_cast<uint32_t>(current_));
  // The decoder adds its entry one code later, so the code size grows once
  // the entry past 2^size has been made here.
  if (next_ < kTableSize) {
    keys_[slot] = key;
    codes_[slot] = static_cast<uint16_t>(next_++);
    if (next_ > (1u << code_size_) && code_size_ < kMaxCodeSize) ++code_size_;
  }
  // Once all 4096 codes are used, the clear code goes out at the current 12 bits, and then
  // ResetTable drops back to min_code_size_ + 1.
  if (next_ == kTableSize) {
    Emit(clear_);
    ResetTable();
  }
  current_ = pixel;
}

void TGIFEncoder::Finish() {
  if (current_ >= 0) Emit(static_cast<uint32_t>(current_));
  Emit(clear_ + 1);
  if (bit_count_ > 0) {
    block_[block_size_++] = static_cast<uint8_t>(bits_);
    bits_ = 0;
    bit_count_ = 0;
    if (block_size_ == 255) FlushBlock();
  }
  FlushBlock();
  out_.push_back(0);
}

std::vector<uint8_t> TGIFEncoder::Encode(const std::vector<const uint8_t*>& rows, int width,
                                         int depth, const TProgressEvent& progress) {
  std::vector<uint8_t> out;
  // GIF allows no minimum code size below 2, so 1-bit rows use 2: clear is 4, end is 5 and the
  // first free code is 6.
  TGIFEncoder encoder(std::max(2, depth), out);
  int height = static_cast<int>(rows.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) encoder.Put(PixelAt(rows[static_cast<size_t>(y)], x, depth));
    // Row 49 of 200 reports (49 + 1) * 100 / 200 = 25; with no rows the loop body never runs, so
    // nothing divides by zero.
    if (progress) progress((y + 1) * 100 / height);
  }
  encoder.Finish();
  return out;
}

}  // namespace img
