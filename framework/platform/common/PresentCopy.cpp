// Implements for every display backend (PresentCopy.h): the kept copy of
// the presented pixels.
#include "framework/platform/common/PresentCopy.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/Bitmap.h"

namespace fw {

// A kept copy whose size differs from the client bitmap is replaced by a whole copy. Copying only
// the dirty rows would leave the rest of the resized copy unset. When the sizes match, the full
// bitmap is passed on as one band that starts at row 0.
void KeepPresented(TBitmap& kept, const TBitmap& client, const TRect& dirty) {
  if (kept.Width() != client.Width() || kept.Height() != client.Height()) {
    kept = client;
    return;
  }
  KeepPresentedRows(kept, client, 0, {client.Width(), client.Height()}, dirty);
}

void KeepPresentedRows(TBitmap& kept, const TBitmap& rows, int top, TSize client, const TRect& dirty) {
  if (kept.Width() != client.cx || kept.Height() != client.cy) kept.SetSize(client.cx, client.cy);
  // Only the dirty rows that the band covers are copied, at 4 bytes a pixel. For example, a 20-row
  // band at top 100 with dirty rows 90..110 copies screen rows 100..109 from band rows 0..9.
  TRect r = Intersect(dirty, RowsArea(rows, top, client));
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memcpy(kept.ScanLine(y) + r.Left * 4, rows.ScanLine(y - top) + r.Left * 4,
                static_cast<size_t>(r.Width()) * 4);
}

TRect RowsArea(const TBitmap& rows, int top, TSize client) {
  return Rect(0, top, std::min(rows.Width(), client.cx), std::min(top + rows.Height(), client.cy));
}

}  // namespace fw
