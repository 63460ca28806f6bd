#pragma once
// A page is mostly areas of one colour. Sent to the X server as pixels, a
// 2x page is 4.9 MB through the socket and as much copied in the server,
// the larger part of its first paint. Cut into tiles, an area goes as
// runs along each row of tiles: tiles of one colour as one fill, the other
// tiles side by side as one image. The server draws the same pixels.
#include <cstdint>
#include <functional>

#include "framework/core/Types.h"

namespace fw {
class TBitmap;
}

namespace fw::platform {

struct TPictureRun {
  TRect Area;           // in the bitmap's pixels
  bool Flat = false;    // every pixel is Colour
  uint32_t Colour = 0;  // 0x00RRGGBB, when Flat
};

// The runs covering `area` (clipped to the bitmap) of a 32-bit bitmap, row
// of tiles by row of tiles, left to right; neighbouring tiles of one colour
// make one run, and so do neighbouring tiles of more than one.
void ForEachPictureRun(const TBitmap& bitmap, const TRect& area, int tile,
                       const std::function<void(const TPictureRun&)>& run);

}  // namespace fw::platform
