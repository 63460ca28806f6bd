#pragma once
// Reads the LZW codes of one GIF frame, least-significant bit first, straight
// from its data sub-blocks (a size byte, then that many bytes; a zero size
// ends them), so the sub-blocks are never joined into a copy. Bits are taken
// up to seven bytes at a time while the current sub-block holds that many.
// Never reads outside the bytes it is given: a sub-block cut short by the end
// of the data gives what is there.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace img {

class TGIFCodeReader {
 public:
  // data: the data sub-blocks (after the minimum code size byte).
  TGIFCodeReader(const uint8_t* data, size_t size) : in_(data), end_(data + size) {}

  // Codes are this many bits wide from now on (2 to 12).
  void SetCodeSize(int bits) {
    size_ = bits;
    mask_ = (1u << bits) - 1;
  }
  int CodeSize() const { return size_; }

  // The next code; false when the data ends first.
  bool Read(uint32_t& code) {
    if (count_ < size_) {
      Refill();
      if (count_ < size_) return false;
    }
    code = static_cast<uint32_t>(bits_) & mask_;
    bits_ >>= size_;
    count_ -= size_;
    return true;
  }

  // Where reading has got to in the data.
  const uint8_t* Position() const { return in_; }

 private:
  static_assert(std::endian::native == std::endian::little,
                "codes are loaded as little-endian words");
  static constexpr int kMaxWordBytes = 7;

  // Called with fewer bits than a code: one word load while the sub-block
  // has eight bytes left (at least 56 bits then), else byte by byte.
  void Refill() {
    if (block_left_ >= 8) {
      uint64_t word;
      std::memcpy(&word, in_, 8);
      size_t take = std::min<size_t>(kMaxWordBytes, static_cast<size_t>(64 - count_) / 8);
      bits_ |= (word & ((uint64_t{1} << (8 * take)) - 1)) << count_;
      in_ += take;
      block_left_ -= take;
      count_ += static_cast<int>(8 * take);
      return;
    }
    while (count_ <= 56) {
      if (block_left_ == 0 && !NextBlock()) return;
      bits_ |= static_cast<uint64_t>(*in_++) << count_;
      --block_left_;
      count_ += 8;
    }
  }

  // Steps into the next sub-block; false at the terminator or the end of the data.
  bool NextBlock() {
    while (in_ < end_) {
      size_t size = *in_++;
      if (size == 0) break;
      block_left_ = std::min(size, static_cast<size_t>(end_ - in_));
      if (block_left_ > 0) return true;
    }
    end_ = in_;
    return false;
  }

  const uint8_t* in_;
  const uint8_t* end_;
  size_t block_left_ = 0;
  uint64_t bits_ = 0;
  int count_ = 0;  // bits held in bits_
  int size_ = 12;
  uint32_t mask_ = 0xFFF;
};

}  // namespace img
