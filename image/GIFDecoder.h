#pragma once
// LZW decoder of one GIF frame into the rows of a 1, 4 or 8-bit pixel buffer.
//
// Codes are read least-significant bit first from the concatenated data
// sub-blocks. Every string of the code table already sits in the pixels
// written so far, so a table entry is only a position and a length, and a
// code's whole string is copied at once from there, eight bytes at a time
// (no prefix chain to follow, no pixel stack to reverse). 8-bit frames that
// are not interlaced are decoded straight into the bitmap; others go through
// one linear buffer that is then packed or de-interlaced into the rows.
// Nothing is ever written outside the w x h pixels.
#include <cstdint>
#include <functional>
#include <vector>

namespace img {

// Where decoded pixels go: top-down image rows (interlaced frames are put in
// their right rows here), 1/4/8 bits per pixel packed as in a bitmap scan line.
struct TGIFPixelTarget {
  std::vector<uint8_t*> Rows;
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

  // Decodes into target (whose rows must already be zero). Returns true when
  // the data was damaged and TolerateCorruptGif let decoding carry on; pixels
  // the data did not reach stay 0. Raises "GIF code size not in range 2 to 9"
  // or "GIF encoded data is corrupt" when TolerateCorruptGif is false.
  bool Decode(const TGIFPixelTarget& target, const TProgressEvent& progress = {});

 private:
  static constexpr int kTableSize = 4096;

  bool GatherPayload();
  size_t DecodeCodes(uint8_t* out, size_t total, int depth, const TProgressEvent& progress);
  void StoreRows(const uint8_t* pixels, size_t rows, const TGIFPixelTarget& target) const;
  void Corrupt(const char* message);

  const std::vector<uint8_t>& encoded_;
  std::vector<uint8_t> payload_;  // sub-block data, plus 8 zero bytes for the bit reader
  size_t payload_size_ = 0;
  int code_size_min_ = 8;
  bool corrupted_ = false;
  // Code table: where each string starts in the output, and its length.
  uint32_t offset_[kTableSize];
  uint16_t length_[kTableSize];
};

}  // namespace img
