#pragma once
// The program's window icon, drawn in code at any size: the window and the
// Windows icon resource have 256, 64, 48, 40, 32, 24, 20 and 16 pixels.
// Outside the picture the images are transparent (PixelARGB).
#include <vector>

#include "framework/graphics/Bitmap.h"

// Largest first, as the form wants them.
std::vector<fw::TBitmap> MakeWindowIcon();
constexpr int kWindowIconSizes[] = {256, 64, 48, 40, 32, 24, 20, 16};
// One image of the icon at size x size pixels.
fw::TBitmap DrawWindowIcon(int size);
