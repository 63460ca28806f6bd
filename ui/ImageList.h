#pragma once
// A list of same-sized images (the header's image source).
#include <vector>

#include "framework/graphics/Bitmap.h"

namespace ui {

class TImageList {
 public:
  TImageList(int width, int height) : width_(width), height_(height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  void Add(const fw::TBitmap& image) { images_.push_back(image); }
  // Draws image index with its top-left corner at (x, y); nothing outside the list.
  void Draw(fw::TCanvas& canvas, int x, int y, int index) const {
    if (index < 0 || index >= Count()) return;
    const fw::TBitmap& image = images_[static_cast<size_t>(index)];
    canvas.Draw(x, y, image);
  }

 private:
  int width_, height_;
  std::vector<fw::TBitmap> images_;
};

}  // namespace ui
