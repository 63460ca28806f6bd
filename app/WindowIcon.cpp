#include "app/WindowIcon.h"

#include <algorithm>

#include "framework/graphics/Canvas.h"

namespace {

// Scales a coordinate given on a 48-pixel grid to the icon's size.
int At(int v, int size) { return (v * size + 24) / 48; }

void Fill(fw::TCanvas& canvas, fw::TColor color, int l, int t, int r, int b, int size) {
  canvas.Brush().Style = fw::TBrushStyle::bsSolid;
  canvas.Brush().Color = color;
  canvas.FillRect(fw::Rect(At(l, size), At(t, size), std::max(At(r, size), At(l, size) + 1),
                           std::max(At(b, size), At(t, size) + 1)));
}

}  // namespace

// A modem (a dark box with three lights) under a green arrow that points
// down into it: new firmware going onto the modem.
fw::TBitmap DrawWindowIcon(int size) {
  fw::TBitmap icon(size, size);
  fw::TCanvas& canvas = icon.Canvas();
  const fw::TColor face = fw::RGB(32, 72, 160);
  const fw::TColor body = fw::RGB(48, 48, 56);
  const fw::TColor arrow = fw::RGB(64, 200, 72);
  // The margin shows what lies under the icon: a key colour the picture
  // never uses, transparent.
  const fw::TColor clear = fw::RGB(255, 0, 255);
  icon.SetTransparentColor(clear);
  icon.SetTransparent(true);
  Fill(canvas, clear, 0, 0, 48, 48, size);
  // The face, with the same margin on every side.
  const int margin = At(1, size);
  canvas.Brush().Color = face;
  canvas.FillRect(fw::Rect(margin, margin, size - margin, size - margin));
  // The arrow: a shaft and a stepped head.
  Fill(canvas, arrow, 20, 4, 28, 18, size);
  for (int step = 0; step < 5; ++step) Fill(canvas, arrow, 12 + 2 * step, 18 + 2 * step, 36 - 2 * step, 20 + 2 * step, size);
  // The modem and its lights.
  Fill(canvas, body, 6, 30, 42, 42, size);
  Fill(canvas, fw::RGB(200, 200, 210), 6, 30, 42, 31, size);
  Fill(canvas, fw::RGB(255, 214, 0), 10, 35, 14, 38, size);
  Fill(canvas, arrow, 18, 35, 22, 38, size);
  Fill(canvas, arrow, 26, 35, 30, 38, size);
  return icon;
}

std::vector<fw::TBitmap> MakeWindowIcon() {
  std::vector<fw::TBitmap> images;
  // Room for all first: growing would copy the images made so far.
  images.reserve(std::size(kWindowIconSizes));
  for (int size : kWindowIconSizes) images.push_back(DrawWindowIcon(size));
  return images;
}
