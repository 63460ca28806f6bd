#pragma once
// The image record of one frame, shared between copies of the frame: the
// encoded data (LZW minimum code size byte, then the data sub-blocks up to and
// including the zero-size terminator), the size, the descriptor's packed byte,
// the bits per pixel and the frame's colour table.
#include <cstdint>
#include <vector>

#include "image/GIFColorTable.h"

namespace img {

struct TGIFItem {
  std::vector<uint8_t> Data;
  int Width = 0;
  int Height = 0;
  uint8_t Packed = 0;
  int BitsPerPixel = 0;
  TGIFColorTable ColorTable;
};

}  // namespace img
