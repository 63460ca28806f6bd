#pragma once
// Inside the display backends only: the copy of a window's client pixels
// that a backend keeps, so that it can show the window again (a test's look
// in the headless backend) without asking the form to repaint. The X11
// backend keeps its copy in the server instead; the Win32 backend keeps
// none and asks the form (CM_EXPOSE, Display.h).
#include "framework/core/Types.h"

namespace fw {

class TBitmap;

// Brings `kept` up to date with the 32-bit `client` after a present of
// `dirty`: the whole bitmap when its size changed, else the dirty rows.
void KeepPresented(TBitmap& kept, const TBitmap& client, const TRect& dirty);
// The same for a band: `rows` holds the client rows from `top` down of a
// client area `client` large (`kept` takes that size first).
void KeepPresentedRows(TBitmap& kept, const TBitmap& rows, int top, TSize client, const TRect& dirty);
// The part of the client area that such a band covers.
TRect RowsArea(const TBitmap& rows, int top, TSize client);

}  // namespace fw
