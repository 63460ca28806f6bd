// e2e-page-compare SHOT REFERENCE [--mask X,Y,W,H]...: whether a picture of
// the window (binary PPM, as ImageMagick's import writes it with -depth 8)
// shows the reference page, pixel for pixel, leaving out the masked boxes
// (what legitimately moves, such as the progress bar during the upload).
// A pixel may differ by one level in a channel: FreeType's 32-bit build
// draws Liberation Sans a coverage level off in places. Prints one line:
//   exact
//   within one level: N pixels
//   N pixels differ (by up to D levels, within X0,Y0-X1,Y1); M more by one level
// and exits 0 for the first two, 1 for the third, 2 when a picture cannot
// be read or the sizes differ.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RgbImage.h"

namespace {

struct TBox {
  int X = 0, Y = 0, W = 0, H = 0;
  bool Holds(int x, int y) const { return x >= X && x < X + W && y >= Y && y < Y + H; }
};

// The largest difference of one channel between two 0x00RRGGBB pixels.
int Distance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return most;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<TBox> masks;
  bool usage = argc < 3 || argc % 2 == 0;
  for (int i = 3; !usage && i < argc; i += 2) {
    TBox box;
    usage = std::string(argv[i]) != "--mask" ||
            std::sscanf(argv[i + 1], "%d,%d,%d,%d", &box.X, &box.Y, &box.W, &box.H) != 4;
    masks.push_back(box);
  }
  if (usage) {
    std::fprintf(stderr, "usage: e2e-page-compare SHOT REFERENCE [--mask X,Y,W,H]...\n");
    return 2;
  }
  e2e::TRgbImage shot, reference;
  for (auto [image, path] : {std::pair{&shot, argv[1]}, std::pair{&reference, argv[2]}}) {
    if (!image->Load(path)) {
      std::fprintf(stderr, "e2e-page-compare: cannot read %s\n", path);
      return 2;
    }
  }
  if (shot.Width != reference.Width || shot.Height != reference.Height) {
    std::printf("the window is %dx%d, the reference %dx%d\n", shot.Width, shot.Height,
                reference.Width, reference.Height);
    return 2;
  }
  int by_one = 0, far = 0, most = 0;
  int x0 = shot.Width, y0 = shot.Height, x1 = -1, y1 = -1;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x) {
      if (std::any_of(masks.begin(), masks.end(), [&](const TBox& box) { return box.Holds(x, y); }))
        continue;
      int d = Distance(shot.At(x, y), reference.At(x, y));
      if (d == 1) ++by_one;
      if (d <= 1) continue;
      ++far;
      most = std::max(most, d);
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  if (far > 0) {
    std::printf("%d pixels differ (by up to %d levels, within %d,%d-%d,%d); %d more by one level\n",
                far, most, x0, y0, x1, y1, by_one);
    return 1;
  }
  if (by_one > 0)
    std::printf("within one level: %d pixels\n", by_one);
  else
    std::printf("exact\n");
  return 0;
}
