// Implements for every display backend (PresentCopy.h): the kept copy of
// the presented pixels.
#include "framework/platform/common/PresentCopy.h"

#include <cstring>

#include "framework/graphics/Bitmap.h"

namespace fw {

void KeepPresented(TBitmap& kept, const TBitmap& client, const TRect& dirty) {
  if (kept.Width() != client.Width() || kept.Height() != client.Height()) {
    kept = client;
    return;
  }
  TRect r = Intersect(dirty, Rect(0, 0, client.Width(), client.Height()));
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memcpy(kept.ScanLine(y) + r.Left * 4, client.ScanLine(y) + r.Left * 4, static_cast<size_t>(r.Width()) * 4);
}

}  // namespace fw
