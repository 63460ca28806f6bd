#pragma once
// LZW decoder of one GIF frame, straight into the rows of a 1, 4 or 8-bit
// pixel buffer.
//
// Codes are read least-significant bit first from the concatenated data
// sub-blocks. Every table entry keeps its string length and first pixel, so a
// code's whole string is written at once, back to front, into the row (no
// pixel stack to reverse). The table can only point backwards, so no chain is
// longer than the table and nothing is written outside the rows.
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
  // the data was damaged and TolerateCorruptGif let decoding carry on; rows the
  // data did not reach stay 0. Raises "GIF code size not in range 2 to 9" or
  // "GIF encoded data is corrupt" when TolerateCorruptGif is false.
  bool Decode(const TGIFPixelTarget& target, const TProgressEvent& progress = {});

 private:
  static constexpr int kTableSize = 4096;

  bool GatherPayload();
  void ResetRows(const TGIFPixelTarget& target);
  void WriteString(uint32_t code, uint32_t length, int extra_pixel);
  void CopyAcrossRows(const uint8_t* pixels, uint32_t count);
  void FinishRow();
  void FlushPartialRow();
  void Corrupt(const char* message);

  const std::vector<uint8_t>& encoded_;
  std::vector<uint8_t> payload_;  // sub-block data, plus 8 zero bytes for the bit reader
  size_t payload_size_ = 0;
  int code_size_min_ = 8;
  bool corrupted_ = false;

  // Code table.
  uint32_t clear_ = 0;
  uint16_t prefix_[kTableSize];
  uint8_t suffix_[kTableSize];
  uint8_t first_[kTableSize];
  uint16_t length_[kTableSize];
  uint8_t scratch_[kTableSize + 1];

  // Row cursor.
  const TGIFPixelTarget* target_ = nullptr;
  std::vector<uint8_t> packed_row_;  // one byte per pixel for 1/4-bit targets
  uint8_t* row_ = nullptr;
  int x_ = 0;
  int y_ = 0;
  int pass_ = 0;
  bool rows_done_ = false;
};

}  // namespace img
