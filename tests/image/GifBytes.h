#pragma once
// Builds GIF files byte by byte for tests, including damaged ones: every part
// is written exactly as given, nothing is checked.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace gif_test {

// Packs LZW codes least-significant bit first, each with its own size.
class CodePacker {
 public:
  void Put(uint32_t code, int size);
  // The packed bytes as data sub-blocks after the minimum code size byte,
  // with the terminator unless open is set.
  std::vector<uint8_t> Blocks(int min_code_size, bool open = false) const;

 private:
  std::vector<uint8_t> bytes_;
  uint64_t bits_ = 0;
  int count_ = 0;
  friend class GifBytes;
};

class GifBytes {
 public:
  explicit GifBytes(const std::string& signature = "GIF89a");
  // Screen descriptor; table_bits > 0 adds a global table of 2^table_bits
  // entries (grey ramp unless colours are given).
  GifBytes& Screen(int width, int height, int table_bits, int background = 0, uint8_t aspect = 0);
  GifBytes& Color(int index, uint8_t r, uint8_t g, uint8_t b);
  GifBytes& GraphicControl(bool transparent, int index, int delay = 0, int disposal = 0);
  GifBytes& Comment(std::initializer_list<std::string> blocks);
  // The block size is the identifier's length (11 in most files).
  GifBytes& Application(const std::string& id, std::initializer_list<std::vector<uint8_t>> blocks);
  GifBytes& Loop(int count) {
    return Application("NETSCAPE2.0", {{1, uint8_t(count & 255), uint8_t(count >> 8)}});
  }
  // Image descriptor, optional local table (grey ramp), then encoded data as given.
  GifBytes& Image(int left, int top, int width, int height, const std::vector<uint8_t>& encoded,
                  int local_bits = 0, bool interlaced = false);
  GifBytes& Raw(std::initializer_list<uint8_t> bytes);
  GifBytes& Trailer() { return Raw({';'}); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  void Word(int v);
  std::vector<uint8_t> bytes_;
  size_t table_offset_ = 0;
};

// Encodes pixels with a plain LZW encoder of this file (clear first, no
// table reset); for building inputs, not for testing the encoder.
std::vector<uint8_t> SimpleLzw(const std::vector<uint8_t>& pixels, int min_code_size);

}  // namespace gif_test
