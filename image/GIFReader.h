#pragma once
// A read cursor over GIF bytes held in memory. Reading past the end raises
// "Stream read error", so no parser step can run off the data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/Exception.h"

namespace img {

// The data ended inside a block ("Stream read error"). Its own type lets a
// tolerant load keep the frames read before the cut.
class EGIFTruncated : public fw::EInvalidGraphicOperation {
 public:
  using EInvalidGraphicOperation::EInvalidGraphicOperation;
};

class TGIFReader {
 public:
  TGIFReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return pos_ >= size_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  const uint8_t* Current() const { return data_ + pos_; }

  uint8_t ReadByte();
  uint16_t ReadWord();  // little-endian
  void ReadBytes(void* out, size_t count);
  std::string ReadString(size_t count);
  void Skip(size_t count);

 private:
  void Need(size_t count) const;

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace img
