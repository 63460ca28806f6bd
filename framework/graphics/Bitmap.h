#pragma once
// Bitmaps: 32-bit pixels (0x00RRGGBB, rows top-down, stride width * 4), or
// 1/4/8-bit palette indices (rows top-down, stride ((width * bits + 31) / 32) * 4,
// 1-bit pixels from the most significant bit, 4-bit pixels high nibble first).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Graphic.h"

namespace fw {

// More pixels than this is a corrupt header or a mistake, not a picture.
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf32bit };

// Storage that comes zeroed from calloc. A large block comes from the
// system zeroed already, so a new bitmap is not cleared a second time by
// hand (a window's picture at 2x is 4.9 MB, painted over whole at once).
template <class T>
struct TZeroedAllocator {
  using value_type = T;
  TZeroedAllocator() = default;
  template <class U>
  TZeroedAllocator(const TZeroedAllocator<U>&) {}
  T* allocate(size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t) { std::free(p); }
  // A value-initialised element is the zero calloc left there.
  template <class U>
  void construct(U*) {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const TZeroedAllocator<U>&) const {
    return true;
  }
};

struct TPaletteEntry {
  uint8_t Red = 0, Green = 0, Blue = 0;
  bool operator==(const TPaletteEntry&) const = default;
};

int BitsPerPixel(TPixelFormat format);

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf32bit);
  ~TBitmap() override;
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);

  std::string ClassName() const override { return "TBitmap"; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int value) override { SetSize(value, height_); }
  void SetHeight(int value) override { SetSize(width_, value); }
  // Negative sizes count as 0. New pixels are 0 (black / palette index 0).
  void SetSize(int width, int height);
  bool Empty() const override { return width_ == 0 || height_ == 0; }

  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels: to 32 bits through the palette; down to fewer bits by
  // nearest palette entry (the palette must be set first).
  void SetPixelFormat(TPixelFormat format);
  int Stride() const { return stride_; }
  uint8_t* ScanLine(int y);  // null outside 0..height-1
  const uint8_t* ScanLine(int y) const;

  // Palette of a 1/4/8-bit bitmap (up to 2^bits entries; indices past its size
  // read as black).
  const std::vector<TPaletteEntry>& Palette() const { return palette_; }
  void SetPalette(std::vector<TPaletteEntry> palette);

  // The colour of one pixel as 0x00RRGGBB, whatever the format; 0 outside.
  uint32_t PixelRGB(int x, int y) const;
  // PixelRGB of the pixels left..right-1 of row y, into out[0..]: a
  // paletted row is read without a call for each pixel. The caller keeps
  // the range inside the bitmap.
  void RowRGB(int y, int left, int right, uint32_t* out) const;
  // Palette index of one pixel of a 1/4/8-bit bitmap; 0 outside.
  int PixelIndex(int x, int y) const;
  void SetPixelIndex(int x, int y, int index);

  // Drawing on a bitmap goes through its canvas; a 1/4/8-bit bitmap is first
  // converted to 32 bits.
  TCanvas& Canvas();

  // With Transparent on, Draw leaves out pixels of TransparentColor
  // (clDefault: the colour of the bottom-left pixel).
  TColor TransparentColor() const { return transparent_color_; }
  void SetTransparentColor(TColor color) { transparent_color_ = color; }
  // 0xAARRGGBB for images that carry transparency (icons): alpha 0 where
  // Transparent is on and the pixel has the transparent colour, else 255.
  uint32_t PixelARGB(int x, int y) const;
  // A row of PixelARGB into out[0..Width-1]: an icon's pixels without a
  // call and a look-up of the transparent colour for each.
  void ScanLineARGB(int y, uint32_t* out) const;

  void Draw(TCanvas& canvas, const TRect& rect) const override;
  void LoadFromStream(TStream& stream) override;  // Windows .bmp (1/4/8/24/32 bits, RLE 4/8)
  void SaveToStream(TStream& stream) const override;
  // Stored form: a 32-bit little-endian byte count, then the .bmp data.
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) const override;
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }
  void Assign(const TPersistent* source) override;

 private:
  using TPixelStore = std::vector<uint8_t, TZeroedAllocator<uint8_t>>;
  static TPixelStore CopyPixels(const TPixelStore& source);
  void ClearPixels();
  // The colour left out when Transparent is on (TransparentColor, or the
  // bottom-left pixel's for clDefault).
  TColor KeyColor() const;
  int width_ = 0, height_ = 0, stride_ = 0;
  TPixelFormat format_ = TPixelFormat::pf32bit;
  TPixelStore pixels_;
  std::vector<TPaletteEntry> palette_;
  TColor transparent_color_ = clDefault;
  std::unique_ptr<TCanvas> canvas_;

  void ConvertFrom(const TBitmap& old);
  uint32_t PaletteRGB(int index) const;
  int NearestIndex(uint32_t rgb) const;
};

}  // namespace fw
