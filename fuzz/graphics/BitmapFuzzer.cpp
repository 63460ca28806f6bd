// Bitmap files and stored picture data from any bytes: each either loads or
// fails with the framework's own error, and what loads can be drawn and
// written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Canvas.h"
#include "framework/graphics/Graphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  try {
    fw::TMemoryStream stream(bytes);
    fw::TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    if (static_cast<int64_t>(bitmap.Width()) * bitmap.Height() <= (1 << 20)) {
      fw::TBitmap target(40, 30);
      target.Canvas().StretchDraw(fw::Rect(0, 0, 40, 30), bitmap);
      fw::TMemoryStream out;
      bitmap.SaveToStream(out);
    }
  } catch (const fw::Exception&) {
  }
  try {
    // The stored form: a class name, then that class's own data.
    fw::TMemoryStream stream(bytes);
    fw::TPicture picture;
    picture.ReadData(stream);
  } catch (const fw::Exception&) {
  }
  return 0;
}
