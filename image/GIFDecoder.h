#pragma once
// LZW decoder of one GIF frame into a 1, 4 or 8-bit bitmap's pixel memory.
//
// Codes are read least-significant bit first from the data sub-blocks as
// they lie in the encoded data. Every string of the code table already sits
// in the pixels written so far, so a table entry is only a position and a
// length, and a code's whole string is copied at once from there, eight bytes
// at a time (no prefix chain to follow, no pixel stack to reverse).
//
// That copy wants the pixels side by side in the order the data gives them.
// 8-bit frames get exactly that inside the bitmap's own memory: the rows are
// decoded back to back at the start of it (w x h bytes fit in h x stride),
// then spread out to their stride from the last row up, and, when the frame
// is interlaced, put in their rows by following the permutation's cycles.
// So no second image-sized buffer is taken at any width. 1 and 4-bit frames
// cannot be copied as strings in place; they go through one byte-per-pixel
// buffer that is packed into the rows. Nothing is ever written outside the
// bitmap's memory, and row padding ends up 0.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace img {

// Where decoded pixels go: Height rows, top-down, Stride bytes apart from
// Pixels on (Stride x Height bytes, all zero before decoding), 1/4/8 bits per
// pixel packed as in a bitmap scan line.
struct TGIFPixelTarget {
  uint8_t* Pixels = nullptr;
  size_t Stride = 0;
  int Width = 0;
  int Height = 0;
  int Depth = 8;
  bool Interlaced = false;
};

class TGIFDecoder {
 public:
  using TProgressEvent = std::function<void(int percent)>;

  // encoded: the minimum code size byte and the data sub-blocks.
  explicit TGIFDecoder(const std::vector<uint8_t>& encoded);

  // Decodes into target. Returns true when the data was damaged and
  // TolerateCorruptGif let decoding carry on; pixels the data did not reach
  // stay 0. Raises "GIF code size not in range 2 to 9" or "GIF encoded data
  // is corrupt" when TolerateCorruptGif is false.
  bool Decode(const TGIFPixelTarget& target, const TProgressEvent& progress = {});

 private:
  static constexpr int kTableSize = 4096;

  void ReadCodeSize();
  size_t DecodeCodes(uint8_t* out, size_t total, int depth, const TProgressEvent& progress);
  void Corrupt(const char* message);

  const std::vector<uint8_t>& encoded_;
  int code_size_min_ = 8;
  bool corrupted_ = false;
  // Code table: where each string starts in the output, and its length.
  uint32_t offset_[kTableSize];
  uint16_t length_[kTableSize];
};

}  // namespace img
