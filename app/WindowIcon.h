#pragma once
// The program's window icon, drawn in code at 48, 32 and 16 pixels.
#include <vector>

#include "framework/graphics/Bitmap.h"

// Largest first, as the form wants them.
std::vector<fw::TBitmap> MakeWindowIcon();
// One image of the icon at size x size pixels.
fw::TBitmap DrawWindowIcon(int size);
