#pragma once
// Inside the display backends only: the copy of a window's client pixels
// that each backend keeps, so that it can put the window back on screen
// (an expose, WM_PAINT, a test's look) without asking the form to repaint.
#include "framework/core/Types.h"

namespace fw {

class TBitmap;

// Brings `kept` up to date with the 32-bit `client` after a present of
// `dirty`: the whole bitmap when its size changed, else the dirty rows.
void KeepPresented(TBitmap& kept, const TBitmap& client, const TRect& dirty);

}  // namespace fw
