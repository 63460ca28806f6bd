/*
 * Unpacks a TBitmap into 8-bit RGB rows and encodes them to PNG in memory with libpng, through a
 * callback that appends to a vector. The file is created only after encoding succeeds, so a failed
 * encode throws before any file is opened. SaveWindowPng passes on the bitmap the headless display
 * holds for a window.
 */
#include "tests/support/PngFile.h"

#include <png.h>

#include <cstdint>
#include <vector>

#include "framework/core/Stream.h"
#include "framework/graphics/Bitmap.h"
#include "framework/core/Exception.h"
#include "framework/platform/headless/HeadlessDisplay.h"

namespace fw::test {
namespace {

// libpng sink into a byte vector.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the vector that EncodePng registers with png_set_write_fn.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Nothing to flush: the output stays in memory until the caller writes it.
void PngFlush(png_structp) {}

// libpng leaves through longjmp on errors, so nothing here has a destructor.
bool EncodePng(std::vector<uint8_t>* out, png_bytep* rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng longjmps here on any error, and setjmp then returns nonzero; both structs are freed and
  // the caller gets false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, PngWrite, PngFlush);
  // Bit depth 8 with RGB colour matches the three bytes per pixel that SaveToPngFile packs.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void SaveToPngFile(const TBitmap& bitmap, const std::string& file_name) {
  if (bitmap.Empty()) throw EInvalidGraphicOperation("Cannot save an empty bitmap as PNG");
  // Three bytes per pixel: a 100 by 50 bitmap takes 15000 bytes.
  std::vector<uint8_t> rgb(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()) * 3);
  std::vector<png_bytep> rows(static_cast<size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    // Row y starts at y * width * 3; every row pointer refers into the one buffer.
    uint8_t* out = &rgb[static_cast<size_t>(y) * static_cast<size_t>(bitmap.Width()) * 3];
    rows[static_cast<size_t>(y)] = out;
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Bits 16 to 23 of the pixel become the first sample, red, followed by green and blue.
      uint32_t p = bitmap.PixelRGB(x, y);
      *out++ = static_cast<uint8_t>(p >> 16);
      *out++ = static_cast<uint8_t>(p >> 8);
      *out++ = static_cast<uint8_t>(p);
    }
  }
  std::vector<uint8_t> encoded;
  if (!EncodePng(&encoded, rows.data(), bitmap.Width(), bitmap.Height()))
    throw EInvalidGraphicOperation("Cannot encode PNG image");
  // fmCreate is reached only after a successful encode.
  TFileStream file(file_name, fmCreate);
  file.WriteBuffer(encoded.data(), static_cast<int64_t>(encoded.size()));
}


void SaveWindowPng(const THeadlessDisplay& display, HWND window, const std::string& file_name) {
  if (const TBitmap* pixels = display.WindowBitmap(window)) SaveToPngFile(*pixels, file_name);
}

}  // namespace fw::test
