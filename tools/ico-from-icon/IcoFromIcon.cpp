// Writes the window icon that app/WindowIcon.cpp draws as a Windows icon
// file, so the program's file carries the same picture as its window:
//
//   ico-from-icon <icon.ico>           write the file
//   ico-from-icon --check <icon.ico>   exit 1 when the file differs
//
// The window icon's sizes (256, 64, 48, 40, 32, 24, 20, 16) at 32 bits
// per pixel, and 48, 32 and 16 also at 8 bits for systems that show no
// more colours. Each image is a bottom-up DIB whose header states twice its
// height (colour rows, then a 1-bit AND mask of the same size); the icon's
// margin is transparent: alpha 0 and a set mask bit, its colour black (so
// that the mask alone shows what is under it). A 256-pixel image is named
// with 0 as its width and height in the directory, and stored as a PNG file
// with alpha (as systems since Vista read it): as a DIB it alone was a
// quarter of a megabyte of the program file.
//
//   ICONDIR       reserved 0, type 1 (icon), count         3 x u16
//   ICONDIRENTRY  width, height, colours 0, reserved 0,    4 x u8
//                 planes 1, bits per pixel,                 2 x u16
//                 size of the image, offset of the image    2 x u32
//   image         BITMAPINFOHEADER (40 bytes), [256-entry palette],
//                 colour rows, mask rows (rows padded to 4 bytes)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <png.h>

#include "app/WindowIcon.h"
#include "framework/core/Exception.h"
#include "framework/graphics/Bitmap.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
size_t RowBytes(int width, int bits) { return static_cast<size_t>((width * bits + 31) / 32 * 4); }

bool Clear(const fw::TBitmap& bitmap, int x, int y) { return (bitmap.PixelARGB(x, y) >> 24) == 0; }

// One image: header, palette (8 bits), colour rows bottom-up, mask.
Bytes Image(const fw::TBitmap& bitmap, int bits) {
  const int size = bitmap.Width();
  const size_t colour_row = RowBytes(size, bits);
  const size_t mask_row = RowBytes(size, 1);
  Bytes out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(size));
  Put32(out, static_cast<uint32_t>(2 * size));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);  // uncompressed
  Put32(out, static_cast<uint32_t>((colour_row + mask_row) * static_cast<size_t>(size)));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);  // a full palette for 8 bits
  Put32(out, 0);

  std::map<uint32_t, int> index;  // colour -> palette entry, in order of first use
  if (bits == 8) {
    std::vector<uint32_t> palette;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        uint32_t rgb = Clear(bitmap, x, y) ? 0 : bitmap.PixelRGB(x, y);
        if (index.emplace(rgb, static_cast<int>(palette.size())).second) palette.push_back(rgb);
      }
    if (palette.size() > 256) throw fw::Exception("the icon has more than 256 colours");
    palette.resize(256, 0);
    for (uint32_t rgb : palette) Put32(out, rgb);  // B, G, R, 0 in memory
  }
  for (int y = size - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < size; ++x) {
      const bool clear = Clear(bitmap, x, y);
      uint32_t rgb = clear ? 0 : bitmap.PixelRGB(x, y);
      if (bits == 8)
        out.push_back(static_cast<uint8_t>(index.at(rgb)));
      else
        Put32(out, clear ? 0 : 0xFF000000u | rgb);
    }
    out.resize(start + colour_row, 0);
  }
  for (int y = size - 1; y >= 0; --y) {
    size_t start = out.size();
    out.resize(start + mask_row, 0);
    for (int x = 0; x < size; ++x)
      if (Clear(bitmap, x, y)) out[start + static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return out;
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The image as an 8-bit RGBA PNG file, in memory.
Bytes PngImage(const fw::TBitmap& bitmap) {
  const int size = bitmap.Width();
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw fw::Exception("cannot start a PNG image");
  }
  std::vector<uint8_t> rows(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool clear = Clear(bitmap, x, y);
      const uint32_t rgb = clear ? 0 : bitmap.PixelRGB(x, y);
      uint8_t* p = &rows[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(rgb >> 16);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb);
      p[3] = clear ? 0 : 255;
    }
  std::vector<png_bytep> row_pointers;
  for (int y = 0; y < size; ++y) row_pointers.push_back(&rows[static_cast<size_t>(y) * static_cast<size_t>(size) * 4]);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw fw::Exception("cannot write a PNG image");
  }
  png_set_write_fn(png, &out, &AppendPngBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_set_rows(png, info, row_pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes IconFile() {
  std::vector<Bytes> images;
  std::vector<std::pair<int, int>> shapes;  // size, bits
  for (const fw::TBitmap& bitmap : MakeWindowIcon())
    for (int bits : {32, 8}) {
      const int size = bitmap.Width();
      if (bits == 8 && size != 48 && size != 32 && size != 16) continue;
      images.push_back(size == 256 ? PngImage(bitmap) : Image(bitmap, bits));
      shapes.emplace_back(size, bits);
    }
  Bytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(images.size()));
  size_t offset = 6 + 16 * images.size();
  for (size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<uint8_t>(shapes[i].first));
    out.push_back(static_cast<uint8_t>(shapes[i].first));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(shapes[i].second));
    Put32(out, static_cast<uint32_t>(images[i].size()));
    Put32(out, static_cast<uint32_t>(offset));
    offset += images[i].size();
  }
  for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: ico-from-icon [--check] <icon.ico>\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  try {
    Bytes icon = IconFile();
    if (check) {
      std::ifstream in(path, std::ios::binary);
      Bytes stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (stored == icon) return 0;
      std::fprintf(stderr, "ico-from-icon: %s is not the icon drawn now; regenerate it with: ninja win32-icon\n", path);
      return 1;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
    if (!out) throw fw::Exception("cannot write " + std::string(path));
  } catch (const fw::Exception& e) {
    std::fprintf(stderr, "ico-from-icon: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
