#include "framework/platform/linux/PictureRuns.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/graphics/Bitmap.h"

namespace fw::platform {

namespace {

const uint32_t* Row(const TBitmap& bitmap, int y) {
  return reinterpret_cast<const uint32_t*>(bitmap.ScanLine(y));
}

// Whether `count` pixels are one colour.
bool OneColour(const uint32_t* pixels, int count) {
  for (int x = 1; x < count; ++x)
    if (pixels[x] != pixels[0]) return false;
  return true;
}

// The tiles of a row of tiles, told one colour by their first row alone.
// `first` is that row from x = origin on.
int FirstRowTiles(const uint32_t* first, int origin, int right, int top, int bottom, int tile,
                  std::vector<TPictureRun>& tiles) {
  tiles.clear();
  int flat = 0;
  for (int left = origin; left < right; left += tile) {
    TPictureRun t;
    t.Area = Rect(left, top, std::min(left + tile, right), bottom);
    t.Flat = OneColour(first + (left - origin), t.Area.Width());
    t.Colour = t.Flat ? first[left - origin] & 0xFFFFFFu : 0;
    flat += t.Flat;
    tiles.push_back(t);
  }
  return flat;
}

// Marks the tiles still of one colour where `row` differs from the first
// row; returns how many are left. Each stretch of such tiles is compared at
// once, and a tile alone only in a stretch where something differs.
int DropChangedTiles(const uint32_t* row, const uint32_t* first, int origin, std::vector<TPictureRun>& tiles,
                     int flat) {
  auto same = [&](int left, int right) {
    return std::memcmp(row + (left - origin), first + (left - origin),
                       static_cast<size_t>(right - left) * sizeof(uint32_t)) == 0;
  };
  for (size_t i = 0; i < tiles.size();) {
    if (!tiles[i].Flat) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < tiles.size() && tiles[end].Flat) ++end;
    if (!same(tiles[i].Area.Left, tiles[end - 1].Area.Right)) {
      for (size_t k = i; k < end; ++k) {
        if (same(tiles[k].Area.Left, tiles[k].Area.Right)) continue;
        tiles[k].Flat = false;
        tiles[k].Colour = 0;
        --flat;
      }
    }
    i = end;
  }
  return flat;
}

// Neighbouring tiles of one kind go as one run.
void MergeTiles(const std::vector<TPictureRun>& tiles, const std::function<void(const TPictureRun&)>& run) {
  TPictureRun current = tiles.front();
  for (size_t i = 1; i < tiles.size(); ++i) {
    const TPictureRun& next = tiles[i];
    if (next.Flat == current.Flat && next.Colour == current.Colour) {
      current.Area.Right = next.Area.Right;
      continue;
    }
    run(current);
    current = next;
  }
  run(current);
}

}  // namespace

// A tile is one colour when its first row is and every row below equals
// that row.
void ForEachPictureRun(const TBitmap& bitmap, const TRect& area, int tile,
                       const std::function<void(const TPictureRun&)>& run) {
  TRect r = Intersect(area, Rect(0, 0, bitmap.Width(), bitmap.Height()));
  if (r.IsEmpty() || bitmap.PixelFormat() != TPixelFormat::pf32bit || tile <= 0) return;
  std::vector<TPictureRun> tiles;
  for (int top = r.Top; top < r.Bottom; top += tile) {
    const int bottom = std::min(top + tile, r.Bottom);
    const uint32_t* first = Row(bitmap, top) + r.Left;
    int flat = FirstRowTiles(first, r.Left, r.Right, top, bottom, tile, tiles);
    for (int y = top + 1; y < bottom && flat > 0; ++y)
      flat = DropChangedTiles(Row(bitmap, y) + r.Left, first, r.Left, tiles, flat);
    MergeTiles(tiles, run);
  }
}

}  // namespace fw::platform
