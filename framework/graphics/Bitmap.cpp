// The bitmap's storage: pixels in four formats, the palette, conversion
// between formats, the canvas, drawing. Its .bmp codec: BitmapCodec.cpp.
#include "framework/graphics/Bitmap.h"

#include <climits>
#include <cstring>
#include <unordered_map>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "framework/graphics/Canvas.h"

namespace fw {
namespace {

// Rows of 1, 4 and 8 bit pixels are padded to a multiple of 4 bytes. Example: width 10 at 4 bits
// is 40 bits, rounded up to 64, so 8 bytes per row.
int StrideFor(int width, TPixelFormat format) {
  if (format == TPixelFormat::pf32bit) return width * 4;
  return ((width * BitsPerPixel(format) + 31) / 32) * 4;
}

uint32_t PaletteToRGB(const TPaletteEntry& e) {
  return (static_cast<uint32_t>(e.Red) << 16) | (static_cast<uint32_t>(e.Green) << 8) | e.Blue;
}

// Palettes to convert into when none was set: black and white, the sixteen
// standard colours, and 3-3-2 levels for 256 colours.
std::vector<TPaletteEntry> DefaultPalette(TPixelFormat format) {
  std::vector<TPaletteEntry> palette;
  switch (format) {
    case TPixelFormat::pf1bit:
      palette = {{0, 0, 0}, {255, 255, 255}};
      break;
    case TPixelFormat::pf4bit:
      palette = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                 {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                 {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                 {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
      break;
    case TPixelFormat::pf8bit:
      // Red and green take three bits each, scaled to 0-255 by 255/7, and blue takes the low two
      // bits, scaled by 255/3. Example: index 0x1C gives pure green, and 0xFF gives white.
      for (int i = 0; i < 256; ++i)
        palette.push_back({static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7),
                           static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                           static_cast<uint8_t>((i & 3) * 255 / 3)});
      break;
    case TPixelFormat::pf32bit:
      break;
  }
  return palette;
}

// Registers the class and its file extension at start-up.
struct BitmapRegistrar {
  BitmapRegistrar() {
    RegisterGraphicClass("TBitmap", [] { return std::make_unique<TBitmap>(); });
    RegisterFileFormat("bmp", "Bitmaps", "TBitmap");
  }
};
// Its constructor runs during the static initialisation of this file, and that run is what
// performs the registration.
const BitmapRegistrar kBitmapRegistrar;

}  // namespace

int BitsPerPixel(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit:
      return 1;
    case TPixelFormat::pf4bit:
      return 4;
    case TPixelFormat::pf8bit:
      return 8;
    case TPixelFormat::pf32bit:
      return 32;
  }
  // Reached only for a value outside the enumeration, which is then treated as 32 bits.
  return 32;
}

TBitmap::TBitmap() = default;

// format_ is set before SetSize so that the stride is computed for that format.
TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format) { SetSize(width, height); }

TBitmap::~TBitmap() = default;

// Events and the canvas belong to the object: copies take the picture only.
TBitmap::TBitmap(const TBitmap& other)
    : TGraphic(),
      width_(other.width_),
      height_(other.height_),
      stride_(other.stride_),
      format_(other.format_),
      pixels_(CopyPixels(other.pixels_)),
      palette_(other.palette_),
      transparent_color_(other.transparent_color_) {
  transparent_ = other.transparent_;
}

// Like the copy constructor, leaves canvas_ as it is and does not call Changed; Assign adds the
// Changed call.
TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    format_ = other.format_;
    pixels_ = CopyPixels(other.pixels_);
    palette_ = other.palette_;
    transparent_color_ = other.transparent_color_;
    transparent_ = other.transparent_;
  }
  return *this;
}

void TBitmap::Assign(const TPersistent* source) {
  // A null source empties the bitmap, and a source of another graphic class is handed to
  // TGraphic::Assign.
  if (source == nullptr) {
    SetSize(0, 0);
    return;
  }
  auto* bitmap = dynamic_cast<const TBitmap*>(source);
  if (!bitmap) {
    TGraphic::Assign(source);
    return;
  }
  *this = *bitmap;
  Changed();
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Sizes below 0 were clamped to 0. An unchanged size returns without touching the pixels or
  // calling Changed.
  if (width == width_ && height == height_) return;
  // The product is taken in 64 bits so that width times height cannot overflow before the
  // comparison with kMaxBitmapPixels.
  if (static_cast<int64_t>(width) * height > kMaxBitmapPixels) throw EOutOfResources("Out of system resources");
  // A full copy of the picture is kept because ClearPixels replaces the storage, and the overlap
  // is copied back from it. Example: 100x50 resized to 80x60 keeps the 80x50 part at the first
  // rows and columns, and the new rows are zero.
  TBitmap old(*this);
  width_ = width;
  height_ = height;
  stride_ = StrideFor(width, format_);
  ClearPixels();
  // Keep what fits, as a resized picture does.
  int w = std::min(width_, old.width_), h = std::min(height_, old.height_);
  for (int y = 0; y < h; ++y) {
    if (format_ == TPixelFormat::pf32bit) {
      // 32-bit rows are copied as bytes; indexed formats go pixel by pixel because their pixels
      // are packed inside bytes.
      std::memcpy(ScanLine(y), old.ScanLine(y), static_cast<size_t>(w) * 4);
    } else {
      for (int x = 0; x < w; ++x) SetPixelIndex(x, y, old.PixelIndex(x, y));
    }
  }
  Changed();
}

uint8_t* TBitmap::ScanLine(int y) {
  // Null for a row outside the bitmap or for an empty bitmap; row y starts y times stride_ bytes
  // into pixels_.
  if (y < 0 || y >= height_ || pixels_.empty()) return nullptr;
  return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
}

const uint8_t* TBitmap::ScanLine(int y) const {
  if (y < 0 || y >= height_ || pixels_.empty()) return nullptr;
  return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
}

void TBitmap::SetPalette(std::vector<TPaletteEntry> palette) {
  // Indexed formats keep at most 2, 16 or 256 entries. A 32-bit bitmap may keep 256, which
  // SetPixelFormat reuses if the bitmap is later made indexed.
  size_t limit = format_ == TPixelFormat::pf32bit ? 256u : (1u << BitsPerPixel(format_));
  if (palette.size() > limit) palette.resize(limit);
  palette_ = std::move(palette);
  Changed();
}

uint32_t TBitmap::PaletteRGB(int index) const {
  // An index outside the palette reads as black instead of failing.
  if (index < 0 || static_cast<size_t>(index) >= palette_.size()) return 0;
  return PaletteToRGB(palette_[static_cast<size_t>(index)]);
}

int TBitmap::PixelIndex(int x, int y) const {
  const uint8_t* row = ScanLine(y);
  if (!row || x < 0 || x >= width_) return 0;
  switch (format_) {
    case TPixelFormat::pf1bit:
      // The pixel with the lowest x in each byte is its top bit.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case TPixelFormat::pf4bit:
      // Even x is the high nibble and odd x the low one.
      return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case TPixelFormat::pf8bit:
      return row[x];
    case TPixelFormat::pf32bit:
      return 0;
  }
  return 0;
}

void TBitmap::SetPixelIndex(int x, int y, int index) {
  uint8_t* row = ScanLine(y);
  if (!row || x < 0 || x >= width_ || format_ == TPixelFormat::pf32bit) return;
  // An index that does not fit the format's bits is ignored, not masked, and it is not checked
  // against the palette's length.
  if (index < 0 || index >= (1 << BitsPerPixel(format_))) return;
  switch (format_) {
    case TPixelFormat::pf1bit: {
      auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>(index ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case TPixelFormat::pf4bit: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | index) : static_cast<uint8_t>((b & 0x0F) | (index << 4));
      break;
    }
    case TPixelFormat::pf8bit:
      row[x] = static_cast<uint8_t>(index);
      break;
    case TPixelFormat::pf32bit:
      break;
  }
}

uint32_t TBitmap::PixelRGB(int x, int y) const {
  const uint8_t* row = ScanLine(y);
  if (!row || x < 0 || x >= width_) return 0;
  // 32-bit pixels are words in the 0xRRGGBB layout that PaletteToRGB produces, and the top byte is
  // ignored.
  if (format_ == TPixelFormat::pf32bit) return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  return PaletteRGB(PixelIndex(x, y));
}

// Requires 0 <= left <= right <= width_; out receives right - left values, and nothing is written
// for a row outside the bitmap.
void TBitmap::RowRGB(int y, int left, int right, uint32_t* out) const {
  const uint8_t* row = ScanLine(y);
  if (!row) return;
  auto entry = [this](int index) {
    return static_cast<size_t>(index) < palette_.size() ? PaletteToRGB(palette_[static_cast<size_t>(index)]) : 0u;
  };
  switch (format_) {
    case TPixelFormat::pf32bit:
      for (int x = left; x < right; ++x) *out++ = reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
      return;
    case TPixelFormat::pf8bit:
      // 8-bit rows are read directly rather than through PixelIndex, without its per-pixel checks.
      for (int x = left; x < right; ++x) *out++ = entry(row[x]);
      return;
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf1bit:
      for (int x = left; x < right; ++x) *out++ = entry(PixelIndex(x, y));
      return;
  }
}

int TBitmap::NearestIndex(uint32_t rgb) const {
  int best = 0;
  int best_distance = INT_MAX;
  size_t limit = std::min<size_t>(palette_.size(), 1u << BitsPerPixel(format_));
  // Uses the squared RGB distance. An exact match ends the search early, and ties go to the lower
  // index. Example: 0x808080 against the 16-colour default palette stops at entry 8.
  for (size_t i = 0; i < limit && best_distance > 0; ++i) {
    int dr = static_cast<int>((rgb >> 16) & 0xFF) - palette_[i].Red;
    int dg = static_cast<int>((rgb >> 8) & 0xFF) - palette_[i].Green;
    int db = static_cast<int>(rgb & 0xFF) - palette_[i].Blue;
    int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// A copy in one block move: the zeroing allocator would copy byte by byte.
TBitmap::TPixelStore TBitmap::CopyPixels(const TPixelStore& source) {
  // An empty source gives an empty store, and memcpy is skipped for it.
  TPixelStore copy(source.size());
  if (!source.empty()) std::memcpy(copy.data(), source.data(), source.size());
  return copy;
}

// All pixels zero (black, or palette entry 0) in fresh storage.
void TBitmap::ClearPixels() {
  // Swapping with a new store releases the old allocation at once and sizes the storage to exactly
  // stride_ times height_.
  TPixelStore(static_cast<size_t>(stride_) * static_cast<size_t>(height_)).swap(pixels_);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  // The old picture is kept whole because ClearPixels replaces pixels_ before ConvertFrom reads
  // the old pixels.
  TBitmap old(*this);
  format_ = format;
  if (format_ != TPixelFormat::pf32bit) {
    // An indexed target with no palette gets the default one, and a longer palette is cut to the
    // format's number of entries.
    if (palette_.empty()) palette_ = DefaultPalette(format_);
    if (palette_.size() > (1u << BitsPerPixel(format_))) palette_.resize(1u << BitsPerPixel(format_));
  }
  stride_ = StrideFor(width_, format_);
  ClearPixels();
  ConvertFrom(old);
  Changed();
}

void TBitmap::ConvertFrom(const TBitmap& old) {
  // Converting into 32 bits turns every pixel into its RGB value, taken through the old palette
  // when the old format was indexed.
  if (format_ == TPixelFormat::pf32bit) {
    for (int y = 0; y < height_; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(ScanLine(y));
      for (int x = 0; x < width_; ++x) row[x] = old.PixelRGB(x, y);
    }
    return;
  }
  // Indices that fit the new format and point at the same palette keep their
  // meaning; everything else goes to the nearest palette entry.
  bool keep_indices = old.format_ != TPixelFormat::pf32bit && old.palette_.size() <= palette_.size();
  // Caches the nearest index per colour, so the palette search runs once per distinct colour
  // rather than once per pixel.
  std::unordered_map<uint32_t, int> nearest;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (keep_indices) {
        SetPixelIndex(x, y, old.PixelIndex(x, y));
        continue;
      }
      uint32_t rgb = old.PixelRGB(x, y);
      auto it = nearest.find(rgb);
      if (it == nearest.end()) it = nearest.emplace(rgb, NearestIndex(rgb)).first;
      SetPixelIndex(x, y, it->second);
    }
  }
}

uint32_t TBitmap::PixelARGB(int x, int y) const {
  uint32_t rgb = PixelRGB(x, y);
  // The key colour keeps alpha 0 and every other pixel gets alpha 255; without transparency every
  // pixel is opaque.
  if (transparent_ && rgb == ColorToPixel(KeyColor())) return rgb;
  return 0xFF000000u | rgb;
}

TColor TBitmap::KeyColor() const {
  // With clDefault, the key is the colour of pixel (0, height_ - 1), the first pixel of the last
  // row.
  return transparent_color_ == clDefault ? PixelToColor(PixelRGB(0, height_ - 1)) : transparent_color_;
}

void TBitmap::ScanLineARGB(int y, uint32_t* out) const {
  if (y < 0 || y >= height_) return;
  const bool keyed = transparent_;
  // The key is worked out once for the row rather than once per pixel.
  const uint32_t key = keyed ? ColorToPixel(KeyColor()) : 0;
  // 32-bit rows are read as words directly; indexed rows go through PixelRGB and the palette.
  const auto* words = format_ == TPixelFormat::pf32bit ? reinterpret_cast<const uint32_t*>(ScanLine(y)) : nullptr;
  for (int x = 0; x < width_; ++x) {
    uint32_t rgb = words ? words[x] & 0xFFFFFF : PixelRGB(x, y);
    out[x] = keyed && rgb == key ? rgb : 0xFF000000u | rgb;
  }
}

TCanvas& TBitmap::Canvas() {
  // The canvas works only on 32-bit pixels, so asking for it converts an indexed bitmap, and the
  // bitmap stays 32-bit afterwards.
  if (format_ != TPixelFormat::pf32bit) SetPixelFormat(TPixelFormat::pf32bit);
  // The canvas is created once and kept; copies and assignment leave it in place.
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty() || rect.IsEmpty()) return;
  TRect source{0, 0, width_, height_};
  // An opaque bitmap is copied with CopyRect, while a transparent one passes KeyColor to
  // StretchDrawTransparent.
  if (!transparent_) {
    canvas.CopyRect(rect, *this, source);
    return;
  }
  canvas.StretchDrawTransparent(rect, *this, source, KeyColor());
}

}  // namespace fw
