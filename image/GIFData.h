#pragma once
// The header record of a GIF picture, shared between copies of the picture.
#include <cstdint>
#include <string>
#include <vector>

#include "image/GIFColorTable.h"

namespace img {

struct TGIFData {
  std::vector<std::string> Comment;
  uint8_t AspectRatio = 0;
  int BitsPerPixel = 0;     // from the screen descriptor
  int ColorResolution = 0;  // bits per primary colour, from the screen descriptor
  TGIFColorTable ColorTable;
};

}  // namespace img
