#pragma once
// A picture as 0x00RRGGBB words, kept in binary PPM files (P6, maxval 255)
// so the X11 redraw watcher and the headless renderer share references
// without an image library.
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct TRgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // row by row

  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  // False when the file is missing or is not a P6 picture of 8-bit samples.
  bool Load(const std::string& path);
  bool Save(const std::string& path) const;
};

}  // namespace e2e
