// The bitmap's codec: the device-independent bitmap (.bmp) format, read in
// 1, 4, 8, 24 and 32 bits and RLE 4 and 8, written in 1, 4, 8 and 24 bits;
// and the stored form (a size, then the .bmp) of forms' and pictures' data.
#include <cstring>
#include <vector>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "framework/graphics/Bitmap.h"

namespace fw {
namespace {

constexpr int64_t kMaxSide = int64_t{1} << 16;
constexpr const char* kInvalidBitmap = "Bitmap image is not valid";

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The .bmp header fields this reader uses.
struct BmpInfo {
  int width = 0, height = 0, bits = 0;
  bool top_down = false, core = false;
  uint32_t compression = 0, colors_used = 0, offset = 0, image_size = 0;
};

// Run-length compressed pixels of the platform's 8- and 4-bit formats,
// bottom-up: runs of one index (two alternating for 4 bits), and escapes for
// end of line, end of picture, a jump, and literal pixels padded to 16 bits.
// Pixels the data leaves out stay 0; runs past the edge are cut.
void DecodeRle(const std::vector<uint8_t>& data, int bits, TBitmap& out) {
  int x = 0, line = 0;  // line 0 is the bottom row
  auto put = [&](int index) {
    out.SetPixelIndex(x, out.Height() - 1 - line, index);
    ++x;
  };
  size_t i = 0;
  while (i + 1 < data.size() && line < out.Height()) {
    int count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count && x < out.Width(); ++k)
        put(bits == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 0x0F));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++line;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // jump right and up
      if (i + 1 >= data.size()) break;
      x += data[i];
      line += data[i + 1];
      i += 2;
    } else {  // literal pixels
      size_t bytes = bits == 8 ? static_cast<size_t>(value) : static_cast<size_t>(value + 1) / 2;
      if (i + bytes > data.size()) break;
      for (int k = 0; k < value; ++k) {
        uint8_t b = data[i + static_cast<size_t>(bits == 8 ? k : k / 2)];
        if (x < out.Width()) put(bits == 8 ? b : (k % 2 == 0 ? b >> 4 : b & 0x0F));
      }
      i += (bytes + 1) & ~size_t{1};
    }
  }
}

BmpInfo ReadBmpHeaders(TStream& stream) {
  uint8_t file_header[14];
  stream.ReadBuffer(file_header, sizeof file_header);
  if (file_header[0] != 'B' || file_header[1] != 'M') throw EInvalidGraphic(kInvalidBitmap);
  BmpInfo info;
  info.offset = Get32(file_header + 10);
  uint8_t size_bytes[4];
  stream.ReadBuffer(size_bytes, 4);
  uint32_t header_size = Get32(size_bytes);
  if (header_size != 12 && (header_size < 40 || header_size > 124))
    throw EInvalidGraphic(kInvalidBitmap);
  std::vector<uint8_t> h(header_size);
  std::memcpy(h.data(), size_bytes, 4);
  stream.ReadBuffer(h.data() + 4, header_size - 4);
  int64_t height = 0;
  if (header_size == 12) {
    info.core = true;
    info.width = Get16(&h[4]);
    height = Get16(&h[6]);
    info.bits = Get16(&h[10]);
  } else {
    info.width = static_cast<int32_t>(Get32(&h[4]));
    height = static_cast<int32_t>(Get32(&h[8]));
    info.bits = Get16(&h[14]);
    info.compression = Get32(&h[16]);
    info.image_size = Get32(&h[20]);
    info.colors_used = Get32(&h[32]);
  }
  uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  if (info.compression == 3) {
    if (header_size >= 52) {
      for (int i = 0; i < 3; ++i) masks[i] = Get32(&h[40 + 4 * i]);
    } else {
      uint8_t m[12];
      stream.ReadBuffer(m, sizeof m);
      for (int i = 0; i < 3; ++i) masks[i] = Get32(m + 4 * i);
    }
  }
  info.top_down = height < 0;
  height = height < 0 ? -height : height;
  bool bits_ok = info.bits == 1 || info.bits == 4 || info.bits == 8 || info.bits == 24 || info.bits == 32;
  // Uncompressed pixels (bit fields only in the plain 8-8-8 layout), and the
  // run-length forms of 8 and 4 bits, which are always bottom-up.
  bool rle = (info.compression == 1 && info.bits == 8) || (info.compression == 2 && info.bits == 4);
  bool compression_ok = info.compression == 0 || (rle && !info.top_down) ||
                        (info.compression == 3 && info.bits == 32 && masks[0] == 0xFF0000 &&
                         masks[1] == 0xFF00 && masks[2] == 0xFF);
  if (!bits_ok || !compression_ok || info.width < 0 || info.width > kMaxSide || height > kMaxSide ||
      info.width * height > kMaxBitmapPixels || (info.bits <= 8 && info.colors_used > 256u))
    throw EInvalidGraphic(kInvalidBitmap);
  info.height = static_cast<int>(height);
  return info;
}

}  // namespace

void TBitmap::LoadFromStream(TStream& stream) {
  int64_t start = stream.Position();
  BmpInfo info = ReadBmpHeaders(stream);
  size_t entry_size = info.core ? 3 : 4;
  size_t colors = info.bits <= 8 ? (info.colors_used ? info.colors_used : (1u << info.bits)) : 0;
  std::vector<uint8_t> raw_palette(colors * entry_size);
  stream.ReadBuffer(raw_palette.data(), static_cast<int64_t>(raw_palette.size()));
  int64_t here = stream.Position();
  if (info.offset != 0 && start + info.offset != here) {
    if (start + info.offset < here) throw EInvalidGraphic(kInvalidBitmap);
    stream.SetPosition(start + info.offset);
  }

  // Refuse a header that promises more pixels than the data holds before
  // making room for them.
  int64_t file_stride = ((static_cast<int64_t>(info.width) * info.bits + 31) / 32) * 4;
  int64_t available = stream.Size() - stream.Position();
  bool rle = info.compression == 1 || info.compression == 2;
  if (!rle && file_stride * info.height > available) throw EReadError("Stream read error");

  TPixelFormat format = info.bits == 1   ? TPixelFormat::pf1bit
                        : info.bits == 4 ? TPixelFormat::pf4bit
                        : info.bits == 8 ? TPixelFormat::pf8bit
                                         : TPixelFormat::pf32bit;
  TBitmap loaded(info.width, info.height, format);
  std::vector<TPaletteEntry> palette;
  for (size_t i = 0; i < colors; ++i) {
    const uint8_t* e = &raw_palette[i * entry_size];
    palette.push_back({e[2], e[1], e[0]});
  }
  loaded.SetPalette(std::move(palette));

  if (rle) {
    // The compressed size is in the header; a run never needs more than two
    // bytes per pixel plus the line ends.
    int64_t limit = 4 * static_cast<int64_t>(info.width) * info.height + 4 * static_cast<int64_t>(info.height) + 1024;
    if (info.image_size == 0 || info.image_size > limit || info.image_size > available)
      throw EInvalidGraphic(kInvalidBitmap);
    std::vector<uint8_t> data(info.image_size);
    stream.ReadBuffer(data.data(), info.image_size);
    DecodeRle(data, info.bits, loaded);
  }
  std::vector<uint8_t> row(static_cast<size_t>(file_stride));
  for (int i = 0; i < info.height && !rle; ++i) {
    stream.ReadBuffer(row.data(), file_stride);
    uint8_t* out = loaded.ScanLine(info.top_down ? i : info.height - 1 - i);
    if (!out) continue;  // zero width: no pixels to keep
    if (info.bits <= 8) {
      std::memcpy(out, row.data(), static_cast<size_t>(loaded.stride_));
    } else {
      auto* pixels = reinterpret_cast<uint32_t*>(out);
      int step = info.bits / 8;
      for (int x = 0; x < info.width; ++x) {
        const uint8_t* p = &row[static_cast<size_t>(x * step)];
        pixels[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
      }
    }
  }
  loaded.transparent_ = transparent_;
  loaded.transparent_color_ = transparent_color_;
  *this = loaded;
  Changed();
}

void TBitmap::SaveToStream(TStream& stream) const {
  // 32-bit pixels are written as 24 bits: the fourth byte carries nothing.
  int bits = format_ == TPixelFormat::pf32bit ? 24 : BitsPerPixel(format_);
  size_t colors = 0;
  if (bits <= 8) colors = palette_.empty() ? (1u << bits) : palette_.size();
  int file_stride = ((width_ * bits + 31) / 32) * 4;
  uint32_t offset = 14 + 40 + static_cast<uint32_t>(colors * 4);
  uint32_t image_size = static_cast<uint32_t>(file_stride) * static_cast<uint32_t>(height_);

  std::vector<uint8_t> out;
  out.reserve(offset + image_size);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + image_size);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width_));
  Put32(out, static_cast<uint32_t>(height_));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);
  Put32(out, image_size);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, palette_.empty() ? 0 : static_cast<uint32_t>(colors));
  Put32(out, 0);
  for (size_t i = 0; i < colors; ++i) {
    TPaletteEntry e = i < palette_.size() ? palette_[i] : TPaletteEntry{};
    out.insert(out.end(), {e.Blue, e.Green, e.Red, 0});
  }
  for (int y = height_ - 1; y >= 0; --y) {
    const uint8_t* row = ScanLine(y);
    size_t start = out.size();
    if (bits <= 8) {
      out.insert(out.end(), row, row + stride_);
    } else {
      for (int x = 0; x < width_; ++x) {
        uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        out.insert(out.end(), {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16)});
      }
    }
    out.resize(start + static_cast<size_t>(file_stride), 0);
  }
  stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void TBitmap::ReadData(TStream& stream) {
  uint8_t size_bytes[4];
  stream.ReadBuffer(size_bytes, 4);
  uint32_t size = Get32(size_bytes);
  // A count past the end of the data is corrupt: refuse it before making room.
  if (size > stream.Size() - stream.Position()) throw EReadError("Stream read error");
  // Read exactly the stored bytes so whatever follows stays in place.
  std::vector<uint8_t> data(size);
  stream.ReadBuffer(data.data(), size);
  TMemoryStream memory(std::move(data));
  LoadFromStream(memory);
}

void TBitmap::WriteData(TStream& stream) const {
  TMemoryStream memory;
  SaveToStream(memory);
  std::vector<uint8_t> size;
  Put32(size, static_cast<uint32_t>(memory.Size()));
  stream.WriteBuffer(size.data(), 4);
  stream.WriteBuffer(memory.Memory(), memory.Size());
}

}  // namespace fw
