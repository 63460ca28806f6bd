#pragma once
// LZW encoder of one GIF frame from top-down 1, 4 or 8-bit rows. Output: the
// minimum code size byte, data sub-blocks of up to 255 bytes, and the
// zero-size terminator. A full table is answered with a clear code.
#include <cstdint>
#include <functional>
#include <vector>

namespace img {

class TGIFEncoder {
 public:
  using TProgressEvent = std::function<void(int percent)>;

  static std::vector<uint8_t> Encode(const std::vector<const uint8_t*>& rows, int width, int depth,
                                     const TProgressEvent& progress = {});

 private:
  static constexpr int kHashSize = 8192;

  TGIFEncoder(int min_code_size, std::vector<uint8_t>& out);
  void Put(uint8_t pixel);
  void Finish();
  void Emit(uint32_t code);
  void ResetTable();
  void FlushBlock();

  std::vector<uint8_t>& out_;
  int min_code_size_;
  uint32_t clear_;
  int code_size_ = 0;
  uint32_t next_ = 0;
  int32_t current_ = -1;  // code of the string matched so far
  uint64_t bits_ = 0;
  int bit_count_ = 0;
  uint8_t block_[255];
  int block_size_ = 0;
  std::vector<int32_t> keys_;  // (prefix << 8 | pixel), -1 when free
  std::vector<uint16_t> codes_;
};

}  // namespace img
