#pragma once
// A GIF colour table: up to 256 RGB triples in file order; entries past Count
// are zero.
#include <array>

#include "framework/graphics/Bitmap.h"

namespace img {

struct TGIFColorTable {
  int Count = 0;
  std::array<fw::TPaletteEntry, 256> Entries{};

  bool operator==(const TGIFColorTable&) const = default;
};

}  // namespace img
