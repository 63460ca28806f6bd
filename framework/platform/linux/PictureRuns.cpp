#include "framework/platform/linux/PictureRuns.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/Bitmap.h"

namespace fw::platform {

namespace {

const uint32_t* Row(const TBitmap& bitmap, int y) {
  return reinterpret_cast<const uint32_t*>(bitmap.ScanLine(y));
}

// Whether a tile is one colour (the first row compared pixel by pixel, the
// rest as blocks against it), and which.
bool OneColour(const TBitmap& bitmap, const TRect& tile, uint32_t& colour) {
  const uint32_t* first = Row(bitmap, tile.Top) + tile.Left;
  for (int x = 1; x < tile.Width(); ++x)
    if (first[x] != first[0]) return false;
  colour = first[0] & 0xFFFFFFu;
  const size_t bytes = static_cast<size_t>(tile.Width()) * sizeof(uint32_t);
  for (int y = tile.Top + 1; y < tile.Bottom; ++y)
    if (std::memcmp(Row(bitmap, y) + tile.Left, first, bytes) != 0) return false;
  return true;
}

}  // namespace

void ForEachPictureRun(const TBitmap& bitmap, const TRect& area, int tile,
                       const std::function<void(const TPictureRun&)>& run) {
  TRect r = Intersect(area, Rect(0, 0, bitmap.Width(), bitmap.Height()));
  if (r.IsEmpty() || bitmap.PixelFormat() != TPixelFormat::pf32bit || tile <= 0) return;
  for (int top = r.Top; top < r.Bottom; top += tile) {
    const int bottom = std::min(top + tile, r.Bottom);
    auto tile_at = [&](int left) {
      TPictureRun t;
      t.Area = Rect(left, top, std::min(left + tile, r.Right), bottom);
      uint32_t colour = 0;
      t.Flat = OneColour(bitmap, t.Area, colour);
      t.Colour = t.Flat ? colour : 0;
      return t;
    };
    TPictureRun current = tile_at(r.Left);
    while (current.Area.Right < r.Right) {
      TPictureRun next = tile_at(current.Area.Right);
      if (next.Flat == current.Flat && next.Colour == current.Colour) {
        current.Area.Right = next.Area.Right;
        continue;
      }
      run(current);
      current = next;
    }
    run(current);
  }
}

}  // namespace fw::platform
