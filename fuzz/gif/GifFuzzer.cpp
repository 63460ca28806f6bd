// Fuzzes the GIF reader, the LZW decoder and the writer: load, decode a few
// frames, draw, write and read back. Inputs whose length is a multiple of 7
// run with TolerateCorruptGif off, so both error paths are covered.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "framework/core/Exception.h"
#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Canvas.h"
#include "image/GIFImage.h"
#include "image/TolerateCorruptGif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  img::TolerateCorruptGif = size % 7 != 0;
  img::TGIFImage image;
  try {
    image.LoadFromBytes(data, size);
  } catch (const fw::Exception&) {
    return 0;
  }
  for (int i = 0; i < std::min(image.FrameCount(), 8); ++i) {
    try {
      (void)image.Frames(i).Bitmap();
    } catch (const fw::Exception&) {
    }
  }
  try {
    fw::TBitmap target(17, 9);
    image.Draw(target.Canvas(), fw::Rect(0, 0, 17, 9));
    // Writing re-encodes frames without data; keep that to small pictures so
    // the run stays on the reader.
    int64_t pixels = 0;
    for (int i = 0; i < image.FrameCount(); ++i)
      pixels += int64_t{image.Frames(i).Width()} * image.Frames(i).Height();
    if (image.FrameCount() <= 8 && pixels <= (int64_t{1} << 20)) {
      std::vector<uint8_t> written = image.SaveToBytes();
      img::TGIFImage again;
      again.LoadFromBytes(written.data(), written.size());
    }
  } catch (const fw::Exception&) {
  }
  return 0;
}
