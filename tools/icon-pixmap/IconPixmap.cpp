// Writes the window icon that app/WindowIcon.cpp draws, at any size, as a
// PAM with alpha, so the Linux package's hicolor icons are the same picture as
// the window's (the package step turns them into PNG):
//
//   icon-pixmap <size> <icon.pam>
//
// The icon is drawn on a 48-pixel grid of filled rectangles, so every size
// is crisp; its margin is transparent, which PAM's alpha carries exactly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/WindowIcon.h"
#include "framework/graphics/Bitmap.h"

namespace {

constexpr int kSmallest = 16;
constexpr int kLargest = 1024;

// PAM, RGB with alpha: the icon's margin is transparent.
bool WritePixmap(const fw::TBitmap& icon, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "P7\nWIDTH " << icon.Width() << "\nHEIGHT " << icon.Height()
      << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  for (int y = 0; y < icon.Height(); ++y) {
    for (int x = 0; x < icon.Width(); ++x) {
      const uint32_t argb = icon.PixelARGB(x, y);
      const bool clear = (argb >> 24) == 0;
      const char pixel[4] = {static_cast<char>(clear ? 0 : argb >> 16), static_cast<char>(clear ? 0 : argb >> 8),
                             static_cast<char>(clear ? 0 : argb), static_cast<char>(argb >> 24)};
      out.write(pixel, sizeof pixel);
    }
  }
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon-pixmap <size> <icon.pam>\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < kSmallest || size > kLargest) {
    std::fprintf(stderr, "icon-pixmap: the size must lie in %d..%d\n", kSmallest, kLargest);
    return 2;
  }
  if (!WritePixmap(DrawWindowIcon(size), argv[2])) {
    std::fprintf(stderr, "icon-pixmap: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
