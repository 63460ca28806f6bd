#pragma once
// Small pixel and file helpers shared by the graphics tests.
#include <filesystem>
#include <random>
#include <string>

#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Canvas.h"

namespace fw::test {

// A fresh folder name under the temporary folder, random so that runs side
// by side (and processes with equal ids under Wine) do not share it.
inline std::filesystem::path UniqueTempDir(const std::string& prefix) {
  std::random_device random;
  return std::filesystem::temp_directory_path() /
         (prefix + std::to_string(random()) + "-" + std::to_string(random()));
}

// A 32-bit bitmap filled with one colour.
inline TBitmap Filled(int width, int height, TColor color) {
  TBitmap bitmap(width, height);
  bitmap.Canvas().Brush().Color = color;
  bitmap.Canvas().FillRect(Rect(0, 0, width, height));
  return bitmap;
}

// The smallest rectangle holding every pixel that differs from background.
inline TRect InkBounds(const TBitmap& bitmap, TColor background) {
  uint32_t bg = ColorToPixel(background);
  TRect r{bitmap.Width(), bitmap.Height(), 0, 0};
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.PixelRGB(x, y) != bg) r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                                            std::max(r.Bottom, y + 1)};
  return r.IsEmpty() ? TRect{} : r;
}

inline int CountPixels(const TBitmap& bitmap, TColor color) {
  uint32_t c = ColorToPixel(color);
  int n = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) n += bitmap.PixelRGB(x, y) == c;
  return n;
}

inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelRGB(x, y) != b.PixelRGB(x, y)) return false;
  return true;
}

// Rows of the bitmap as text, one character per pixel ('.' background, '#' other).
inline std::string Picture(const TBitmap& bitmap, TColor background) {
  std::string out;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) out += bitmap.PixelRGB(x, y) == ColorToPixel(background) ? '.' : '#';
    out += '\n';
  }
  return out;
}

}  // namespace fw::test
