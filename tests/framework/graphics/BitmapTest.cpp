// Bitmaps: formats, palettes, conversions, stretching, transparency, .bmp
// files and PNG screenshots.
#include <gtest/gtest.h>

#include <vector>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "TestPixels.h"
#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "tests/support/PngFile.h"

namespace fw {
namespace {

using test::Filled;

// Index 0 black, 1 red, 2 green, 3 blue: the PixelRGB checks below read entry 1 as 0xFF0000.
std::vector<TPaletteEntry> FourColours() { return {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}; }

// A bitmap with a recognisable pattern in any format.
TBitmap Pattern(int width, int height, TPixelFormat format) {
  TBitmap bitmap(width, height, format);
  if (format == TPixelFormat::pf32bit) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        reinterpret_cast<uint32_t*>(bitmap.ScanLine(y))[x] = static_cast<uint32_t>(((x * 37) & 0xFF) << 16 | (y * 11) << 8 | (x ^ y));
    return bitmap;
  }
  // Paletted formats get every entry the format can hold, (7i, 255-i, 3i) cut to bytes. Index
  // (x+3y) mod colours makes 1-bit rows alternate 0 and 1.
  int colours = 1 << BitsPerPixel(format);
  std::vector<TPaletteEntry> palette;
  for (int i = 0; i < colours; ++i)
    palette.push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
  bitmap.SetPalette(palette);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixelIndex(x, y, (x + 3 * y) % colours);
  return bitmap;
}

// A row takes whole 32-bit words: 65 px at 4 bits = 260 bits, which is 9 words = 36 bytes; 65 px
// at 1 bit is 3 words = 12 bytes.
TEST(BitmapFormat, StridesAreDwordAligned) {
  const std::tuple<int, TPixelFormat, int> cases[] = {
      {65, TPixelFormat::pf8bit, 68}, {65, TPixelFormat::pf4bit, 36}, {65, TPixelFormat::pf1bit, 12},
      {65, TPixelFormat::pf32bit, 260}, {1, TPixelFormat::pf1bit, 4}, {32, TPixelFormat::pf1bit, 4},
      {33, TPixelFormat::pf1bit, 8}, {0, TPixelFormat::pf8bit, 0}};
  for (auto [width, format, stride] : cases) {
    TBitmap bitmap(width, 3, format);
    EXPECT_EQ(bitmap.Stride(), stride) << width << " px at " << BitsPerPixel(format) << " bits";
    // Rows run from 0 to height-1, so 3 and -1 give null.
    EXPECT_EQ(bitmap.ScanLine(3), nullptr);
    EXPECT_EQ(bitmap.ScanLine(-1), nullptr);
  }
}

// In 1-bit, pixel 0 is bit 0x80 of byte 0 and pixel 8 is bit 0x80 of byte 1. In 4-bit, pixel 0 is
// the high nibble, so A then 5 make 0xA5.
TEST(BitmapFormat, PaletteIndicesPackMostSignificantFirst) {
  TBitmap one(9, 1, TPixelFormat::pf1bit);
  one.SetPixelIndex(0, 0, 1);
  one.SetPixelIndex(8, 0, 1);
  EXPECT_EQ(one.ScanLine(0)[0], 0x80);
  EXPECT_EQ(one.ScanLine(0)[1], 0x80);
  TBitmap four(3, 1, TPixelFormat::pf4bit);
  four.SetPixelIndex(0, 0, 0xA);
  four.SetPixelIndex(1, 0, 0x5);
  // 16 needs five bits, so the pixel keeps index 0.
  four.SetPixelIndex(2, 0, 16);  // does not fit: ignored
  EXPECT_EQ(four.ScanLine(0)[0], 0xA5);
  EXPECT_EQ(four.PixelIndex(2, 0), 0);
  EXPECT_EQ(four.PixelIndex(0, 0), 0xA);
  EXPECT_EQ(four.PixelIndex(5, 0), 0);  // outside
}

TEST(BitmapFormat, PixelRGBReadsThroughThePaletteSafely) {
  TBitmap bitmap(4, 1, TPixelFormat::pf8bit);
  bitmap.SetPalette(FourColours());
  bitmap.SetPixelIndex(0, 0, 1);
  bitmap.SetPixelIndex(1, 0, 3);
  // Index 200 lies past the four entries, and both it and out-of-range coordinates read as 0.
  bitmap.SetPixelIndex(2, 0, 200);  // past the palette
  EXPECT_EQ(bitmap.PixelRGB(0, 0), 0xFF0000u);
  EXPECT_EQ(bitmap.PixelRGB(1, 0), 0x0000FFu);
  EXPECT_EQ(bitmap.PixelRGB(2, 0), 0u);
  EXPECT_EQ(bitmap.PixelRGB(-1, 0), 0u);
  EXPECT_EQ(bitmap.PixelRGB(0, 1), 0u);
  // A palette longer than the format allows is cut.
  TBitmap small(1, 1, TPixelFormat::pf1bit);
  small.SetPalette(FourColours());
  // A 1-bit bitmap keeps only the first two of the four entries.
  EXPECT_EQ(small.Palette().size(), 2u);
}

TEST(BitmapFormat, ConversionsKeepColours) {
  TBitmap paletted = Pattern(13, 5, TPixelFormat::pf4bit);
  TBitmap wide(paletted);
  // All 16 colours of the 4-bit pattern are kept. Converting back to 8-bit with that palette finds
  // each colour's own entry again, so the pixels match.
  wide.SetPixelFormat(TPixelFormat::pf32bit);
  EXPECT_TRUE(test::SamePixels(wide, paletted));
  EXPECT_EQ(wide.Stride(), 13 * 4);
  // Back down with the same palette: exact.
  TBitmap back(wide);
  back.SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_TRUE(test::SamePixels(back, paletted));
  // Up from 1 to 8 bits keeps indices.
  TBitmap mono = Pattern(10, 2, TPixelFormat::pf1bit);
  TBitmap eight(mono);
  eight.SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_TRUE(test::SamePixels(eight, mono));
  EXPECT_EQ(eight.PixelIndex(1, 0), mono.PixelIndex(1, 0));
  // Down to 1 bit without a palette: nearest of black and white.
  TBitmap grey = Filled(2, 1, RGB(200, 200, 200));
  grey.Canvas().SetPixel(1, 0, RGB(40, 40, 40));
  grey.SetPixelFormat(TPixelFormat::pf1bit);
  EXPECT_EQ(grey.PixelRGB(0, 0), 0xFFFFFFu);
  EXPECT_EQ(grey.PixelRGB(1, 0), 0u);
  // Nearest entry of a given palette.
  TBitmap reddish = Filled(1, 1, RGB(220, 30, 10));
  reddish.SetPalette(FourColours());
  reddish.SetPixelFormat(TPixelFormat::pf8bit);
  // (220, 30, 10) lies nearest to entry 1, red.
  EXPECT_EQ(reddish.PixelIndex(0, 0), 1);
}

TEST(BitmapFormat, EmptyAndNegativeSizesAreHarmless) {
  // A negative width makes an empty bitmap. Every drawing call below must do nothing, and Pixel
  // gives clNone.
  TBitmap bitmap(-5, 10);
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.ScanLine(0), nullptr);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().Color = clRed;
  canvas.FillRect(Rect(0, 0, 10, 10));
  canvas.SetFont(TFont());
  canvas.TextOut(0, 0, "nothing");
  TRect r = Rect(0, 0, 50, 50);
  canvas.DrawText("nothing at all", r, DT_WORDBREAK);
  canvas.MoveTo(0, 0);
  canvas.LineTo(5, 5);
  EXPECT_EQ(canvas.Pixel(0, 0), clNone);

  TBitmap target = Filled(10, 10, clWhite);
  // Rects are left, top, right, bottom. (5,5,5,9) has no width, (6,6,2,2) has right below left,
  // and the CopyRect source (2,2,2,2) is empty, so all 100 pixels stay white.
  target.Canvas().Draw(0, 0, bitmap);                          // empty source
  target.Canvas().StretchDraw(Rect(5, 5, 5, 9), Filled(3, 3, clBlack));  // empty target
  target.Canvas().StretchDraw(Rect(6, 6, 2, 2), Filled(3, 3, clBlack));  // inverted target
  target.Canvas().CopyRect(Rect(0, 0, 4, 4), Filled(3, 3, clBlack), Rect(2, 2, 2, 2));
  EXPECT_EQ(test::CountPixels(target, clWhite), 100);

  // Growing keeps the old pixels; new ones are 0.
  TBitmap grow = Filled(2, 2, clRed);
  // The overlapping pixel (1,0) keeps its red; the new (2,0) is 0.
  grow.SetSize(3, 1);
  EXPECT_EQ(grow.PixelRGB(1, 0), 0xFF0000u);
  EXPECT_EQ(grow.PixelRGB(2, 0), 0u);
}

TEST(BitmapDraw, NearestPixelStretchAndShrink) {
  TBitmap source(2, 1);
  source.Canvas().SetPixel(0, 0, clRed);
  source.Canvas().SetPixel(1, 0, clBlue);
  TBitmap target = Filled(6, 2, clWhite);
  // Two source pixels over four columns: red fills columns 1 and 2 and blue columns 3 and 4, on
  // both rows, so 4 blue pixels.
  target.Canvas().StretchDraw(Rect(1, 0, 5, 2), source);
  EXPECT_EQ(test::Picture(target, clRed), "#..###\n#..###\n");
  EXPECT_EQ(test::CountPixels(target, clBlue), 4);

  TBitmap wide = Pattern(8, 4, TPixelFormat::pf32bit);
  TBitmap half = Filled(4, 2, clWhite);
  half.Canvas().StretchDraw(Rect(0, 0, 4, 2), wide);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(half.PixelRGB(x, y), wide.PixelRGB(2 * x + 1, 2 * y + 1));
  // Natural size at an offset, through the origin, from a paletted source.
  TBitmap paletted = Pattern(3, 3, TPixelFormat::pf8bit);
  TBitmap placed = Filled(10, 10, clWhite);
  placed.Canvas().SetOrigin(2, 1);
  placed.Canvas().Draw(1, 1, paletted);
  // The origin (2,1) plus the offset (1,1) puts the 3x3 picture at columns 3 to 5 and rows 2 to 4.
  EXPECT_EQ(test::InkBounds(placed, clWhite), Rect(3, 2, 6, 5));
  EXPECT_EQ(placed.PixelRGB(4, 3), paletted.PixelRGB(1, 1));
}

TEST(BitmapDraw, TransparentColourIsLeftOut) {
  // Bottom-left pixel decides by default.
  TBitmap logo = Filled(2, 2, clLime);
  logo.Canvas().SetPixel(1, 0, clRed);
  logo.SetTransparent(true);
  TBitmap target = Filled(4, 4, clWhite);
  target.Canvas().StretchDraw(Rect(0, 0, 4, 4), logo);
  EXPECT_EQ(test::Picture(target, clWhite), "..##\n..##\n....\n....\n");
  logo.SetTransparentColor(clRed);
  TBitmap second = Filled(4, 4, clWhite);
  second.Canvas().StretchDraw(Rect(0, 0, 4, 4), logo);
  // With red as the key, 12 lime pixels draw and the red corner's 4 stay white.
  EXPECT_EQ(test::CountPixels(second, clLime), 12);
  EXPECT_EQ(test::CountPixels(second, clWhite), 4);
  // Paletted source through the explicit call, key by colour.
  TBitmap frame = Pattern(4, 1, TPixelFormat::pf1bit);  // alternating entries
  TBitmap third = Filled(4, 1, clBlue);
  // The 1-bit row alternates entries, and the key is pixel 0's colour. Pixels 0 and 2 are left
  // out, so the blue shows there.
  third.Canvas().StretchDrawTransparent(Rect(0, 0, 4, 1), frame, Rect(0, 0, 4, 1), PixelToColor(frame.PixelRGB(0, 0)));
  EXPECT_EQ(test::Picture(third, clBlue), ".#.#\n");
  // Drawing a bitmap onto itself reads the original pixels.
  TBitmap self = Pattern(4, 4, TPixelFormat::pf32bit);
  TBitmap before(self);
  // The source and target overlap by one pixel's shift. The result must equal a copy of the
  // original, so the source is read before it is overwritten.
  self.Canvas().CopyRect(Rect(1, 1, 4, 4), self, Rect(0, 0, 3, 3));
  EXPECT_EQ(self.PixelRGB(3, 3), before.PixelRGB(2, 2));
  EXPECT_EQ(self.PixelRGB(2, 2), before.PixelRGB(1, 1));
}

TEST(BitmapDraw, RowOfArgbIsEachPixelsArgb) {
  struct Case {
    TPixelFormat format;
    bool transparent;
    TColor key;
  };
  // Covers transparency on and off, the default and an explicit red key, and paletted sources.
  for (Case c : {Case{TPixelFormat::pf32bit, true, clDefault}, Case{TPixelFormat::pf32bit, true, clRed},
                 Case{TPixelFormat::pf32bit, false, clDefault}, Case{TPixelFormat::pf8bit, true, clDefault},
                 Case{TPixelFormat::pf1bit, false, clDefault}}) {
    TBitmap b = Pattern(7, 5, c.format);
    if (c.format == TPixelFormat::pf32bit) b.Canvas().SetPixel(3, 2, clRed);
    b.SetTransparent(c.transparent);
    b.SetTransparentColor(c.key);
    std::vector<uint32_t> row(7);
    for (int y = 0; y < 5; ++y) {
      b.ScanLineARGB(y, row.data());
      for (int x = 0; x < 7; ++x) EXPECT_EQ(row[x], b.PixelARGB(x, y)) << x << "," << y << " bits " << BitsPerPixel(c.format);
    }
  }
}

TEST(BitmapFile, BmpRoundTripInEveryFormat) {
  for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf32bit}) {
    TBitmap original = Pattern(13, 7, format);
    TMemoryStream stream;
    original.SaveToStream(stream);
    // Byte 28 is the bit count field after the 14-byte file header; 32-bit bitmaps are saved as
    // 24-bit but load back as pf32bit.
    int bits = format == TPixelFormat::pf32bit ? 24 : BitsPerPixel(format);
    EXPECT_EQ(stream.Bytes()[28], bits);
    stream.SetPosition(0);
    TBitmap loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.PixelFormat(), format);
    EXPECT_EQ(loaded.Width(), 13);
    EXPECT_EQ(loaded.Height(), 7);
    EXPECT_TRUE(test::SamePixels(loaded, original)) << bits;
    // Loading must consume exactly the whole file.
    EXPECT_EQ(stream.Position(), stream.Size());
  }
}

std::vector<uint8_t> BmpBytes(const TBitmap& bitmap) {
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return stream.Bytes();
}

void Poke32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  // Writes the value little-endian, low byte first.
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(BitmapFile, TopDownAndThirtyTwoBitFilesLoad) {
  TBitmap original = Pattern(5, 4, TPixelFormat::pf32bit);
  std::vector<uint8_t> bytes = BmpBytes(original);
  // Flip to top-down: negative height, rows reversed.
  std::vector<uint8_t> top_down = bytes;
  // Offset 22 is the height, and a negative height means top-down. Rows are 5 * 3 = 15 bytes
  // padded to 16, and with no palette they start at 54.
  Poke32(top_down, 22, static_cast<uint32_t>(-4));
  size_t stride = 16, offset = 54;
  for (size_t row = 0; row < 4; ++row)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset + (3 - row) * stride), stride,
                top_down.begin() + static_cast<std::ptrdiff_t>(offset + row * stride));
  TMemoryStream stream(top_down);
  TBitmap loaded;
  loaded.LoadFromStream(stream);
  EXPECT_TRUE(test::SamePixels(loaded, original));

  // A 32-bit file written by hand: B, G, R, unused.
  std::vector<uint8_t> b32(54 + 8, 0);
  b32[0] = 'B', b32[1] = 'M';
  Poke32(b32, 10, 54);
  Poke32(b32, 14, 40);
  Poke32(b32, 18, 2);
  Poke32(b32, 22, 1);
  b32[26] = 1;
  b32[28] = 32;
  std::vector<uint8_t> px = {0x30, 0x20, 0x10, 0xFF, 0x01, 0x02, 0x03, 0x00};
  std::copy(px.begin(), px.end(), b32.begin() + 54);
  TMemoryStream s32(b32);
  loaded.LoadFromStream(s32);
  // Bytes 30 20 10 in B, G, R order read back as 0x102030, whatever the fourth byte holds.
  EXPECT_EQ(loaded.PixelRGB(0, 0), 0x102030u);
  EXPECT_EQ(loaded.PixelRGB(1, 0), 0x030201u);
}

TEST(BitmapFile, MalformedFilesFailCleanlyAndKeepThePicture) {
  std::vector<uint8_t> good = BmpBytes(Pattern(6, 3, TPixelFormat::pf8bit));
  struct Bad {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  const Bad cases[] = {
      {"not BM", [](auto& b) { b[0] = 'X'; }},
      {"cut in the file header", [](auto& b) { b.resize(10); }},
      {"cut in the info header", [](auto& b) { b.resize(30); }},
      {"cut in the pixels", [](auto& b) { b.resize(b.size() - 5); }},
      {"odd header size", [](auto& b) { Poke32(b, 14, 20); }},
      {"16 bits", [](auto& b) { b[28] = 16; }},
      {"unknown compression", [](auto& b) { Poke32(b, 30, 4); }},
      {"run-length without its size", [](auto& b) { Poke32(b, 30, 1), Poke32(b, 34, 0); }},
      {"run-length larger than the file", [](auto& b) { Poke32(b, 30, 1), Poke32(b, 34, 5000); }},
      {"run-length top-down", [](auto& b) { Poke32(b, 30, 1), Poke32(b, 22, static_cast<uint32_t>(-3)); }},
      {"4-bit runs on 8 bits", [](auto& b) { Poke32(b, 30, 2); }},
      {"negative width", [](auto& b) { Poke32(b, 18, static_cast<uint32_t>(-6)); }},
      {"huge", [](auto& b) { Poke32(b, 18, 100000), Poke32(b, 22, 100000); }},
      {"too many colours", [](auto& b) { Poke32(b, 46, 100000); }},
      {"pixels before the palette", [](auto& b) { Poke32(b, 10, 20); }},
  };
  // Each spoiled file must throw, and the 2x2 red bitmap must be unchanged afterwards. Offsets 30,
  // 34, 46 and 10 are compression, image size, colours used and pixel offset; 1 and 2 are the RLE8
  // and RLE4 codes.
  for (const Bad& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    TBitmap bitmap = Filled(2, 2, clRed);
    TMemoryStream stream(bytes);
    EXPECT_THROW(bitmap.LoadFromStream(stream), Exception) << c.name;
    EXPECT_EQ(bitmap.Width(), 2) << c.name;
    EXPECT_EQ(bitmap.PixelRGB(1, 1), 0xFF0000u) << c.name;
  }
}

// A run-length compressed .bmp with a four-colour palette around data.
std::vector<uint8_t> RleBmp(int width, int height, int bits, const std::vector<uint8_t>& data) {
  // 54 header bytes plus 16 for four B, G, R, unused palette entries.
  std::vector<uint8_t> b(54 + 16 + data.size(), 0);
  b[0] = 'B', b[1] = 'M';
  Poke32(b, 10, 54 + 16);
  Poke32(b, 14, 40);
  Poke32(b, 18, static_cast<uint32_t>(width));
  Poke32(b, 22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bits);
  Poke32(b, 30, bits == 8 ? 1 : 2);
  Poke32(b, 34, static_cast<uint32_t>(data.size()));
  Poke32(b, 46, 4);
  // Byte 2 of each entry is red: 0, 60, 120, 180. Index 3 at (2,0) thus reads as 180 << 16.
  for (int i = 0; i < 4; ++i) b[54 + 4 * i + 2] = static_cast<uint8_t>(i * 60);  // red levels
  std::copy(data.begin(), data.end(), b.begin() + 54 + 16);
  return b;
}

std::string Indices(const TBitmap& bitmap) {
  std::string out;
  for (int y = 0; y < bitmap.Height(); ++y) {
    // '0' + index prints as a single digit only for indices below 10, which covers the four-entry
    // palettes here.
    for (int x = 0; x < bitmap.Width(); ++x) out += static_cast<char>('0' + bitmap.PixelIndex(x, y));
    out += '/';
  }
  return out;
}

TEST(BitmapFile, RunLengthCompressedFilesDecode) {
  // Rows are decoded bottom first, and a run of 5 at x=3 keeps one pixel. The jump (0,2,2,0) moves
  // two right on the top row before the single 3. Indices prints top first, so "0030/2312/1110/".
  const std::vector<uint8_t> rle8 = {
      3, 1, 0, 0,                     // bottom row: run of three 1s, end of line
      0, 3, 2, 3, 1, 0, 5, 2, 0, 0,   // literal 2 3 1 (padded), run cut at the edge
      0, 2, 2, 0, 1, 3, 0, 1};        // jump two right, one 3, end of picture
  TMemoryStream s8(RleBmp(4, 3, 8, rle8));
  TBitmap bitmap;
  bitmap.LoadFromStream(s8);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(Indices(bitmap), "0030/2312/1110/");
  EXPECT_EQ(bitmap.PixelRGB(2, 0), 180u << 16);

  // The run 5,0x12 alternates nibbles: 1 2 1 2 1. The literal 0,3 takes the nibbles 3 1 2 from two
  // bytes, then 2,0x33 adds 3 3, so "31233/12121/".
  const std::vector<uint8_t> rle4 = {5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 2, 0x33, 0, 1};
  TMemoryStream s4(RleBmp(5, 2, 4, rle4));
  bitmap.LoadFromStream(s4);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(Indices(bitmap), "31233/12121/");

  // Data that stops in the middle, or jumps far away, leaves the rest at 0.
  for (const std::vector<uint8_t>& odd : {std::vector<uint8_t>{3, 1, 0, 9, 1}, std::vector<uint8_t>{0, 2, 200, 200, 3, 1},
                                          std::vector<uint8_t>{0, 2, 1}, std::vector<uint8_t>{7}}) {
    TMemoryStream s(RleBmp(4, 3, 8, odd));
    TBitmap cut;
    cut.LoadFromStream(s);
    EXPECT_EQ(cut.Width(), 4);
    // Only the top two rows are checked, since the bottom row may hold pixels decoded before the
    // data broke off.
    EXPECT_EQ(Indices(cut).substr(0, 10), "0000/0000/");
  }
}

// Reads a PNG back with libpng's simplified interface.
std::vector<uint8_t> ReadPng(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // An empty vector signals any failure. PNG_FORMAT_RGB gives 3 bytes per pixel in packed rows, as
  // the stride 0 asks.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

TEST(BitmapFile, PngIsWrittenAndReadable) {
  auto dir = test::UniqueTempDir("uw-png-");
  std::filesystem::create_directories(dir);
  std::string path = (dir / "shot.png").string();
  TBitmap shot = Pattern(17, 9, TPixelFormat::pf32bit);
  test::SaveToPngFile(shot, path);
  int width = 0, height = 0;
  std::vector<uint8_t> rgb = ReadPng(path, width, height);
  ASSERT_EQ(width, 17);
  ASSERT_EQ(height, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) {
      const uint8_t* p = &rgb[static_cast<size_t>((y * 17 + x) * 3)];
      EXPECT_EQ(static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]), shot.PixelRGB(x, y));
    }
  // Paletted bitmaps are written in their colours too.
  TBitmap paletted = Pattern(5, 5, TPixelFormat::pf4bit);
  test::SaveToPngFile(paletted, path);
  rgb = ReadPng(path, width, height);
  ASSERT_EQ(width, 5);
  // Bytes 3 to 5 are pixel (1,0).
  EXPECT_EQ(static_cast<uint32_t>(rgb[3] << 16 | rgb[4] << 8 | rgb[5]), paletted.PixelRGB(1, 0));

  // An empty bitmap throws Exception; a folder that does not exist throws EFCreateError.
  EXPECT_THROW(test::SaveToPngFile(TBitmap(), path), Exception);
  EXPECT_THROW(test::SaveToPngFile(shot, (dir / "no" / "such" / "dir.png").string()), EFCreateError);
  std::filesystem::remove_all(dir);
}

TEST(BitmapCopy, CopiesTakeThePictureButNotTheEvents) {
  TBitmap original = Pattern(3, 3, TPixelFormat::pf8bit);
  int changes = 0;
  original.OnChange = [&](TGraphic*) { ++changes; };
  original.SetTransparent(true);
  EXPECT_EQ(changes, 1);
  // Setting the same value again fires no OnChange.
  original.SetTransparent(true);
  EXPECT_EQ(changes, 1);
  TBitmap copy(original);
  EXPECT_FALSE(copy.OnChange);
  EXPECT_TRUE(copy.Transparent());
  copy.SetPixelIndex(0, 0, 7);
  // The copy is separate: index 7 at (0,0) in the copy leaves the original's pattern index 0.
  EXPECT_NE(copy.PixelIndex(0, 0), original.PixelIndex(0, 0));
  std::unique_ptr<TGraphic> clone = original.Clone();
  EXPECT_TRUE(test::SamePixels(static_cast<TBitmap&>(*clone), original));
  TBitmap assigned;
  assigned.Assign(&original);
  EXPECT_TRUE(test::SamePixels(assigned, original));
  TFont font;
  // Assigning a graphic of another kind, here a font, throws EConvertError.
  EXPECT_THROW(assigned.Assign(&font), EConvertError);
}

}  // namespace
}  // namespace fw
