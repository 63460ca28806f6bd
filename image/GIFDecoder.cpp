#include "image/GIFDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/core/Exception.h"
#include "image/GIFCodeReader.h"
#include "image/TolerateCorruptGif.h"

namespace img {

namespace {

constexpr int kMaxCodeSize = 12;
// Interlaced passes: start rows and steps.
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

// Image row of each row in data order.
std::vector<size_t> DataOrderRows(size_t height, bool interlaced) {
  std::vector<size_t> rows;
  rows.reserve(height);
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
    for (size_t y = interlaced ? kPassStart[pass] : 0; y < height;
         y += interlaced ? kPassStep[pass] : 1)
      rows.push_back(y);
  return rows;
}

void PackRow(const uint8_t* pixels, int width, int depth, uint8_t* out) {
  if (depth == 1) {
    for (int i = 0; i < width; i += 8) {
      uint8_t byte = 0;
      int n = std::min(8, width - i);
      for (int b = 0; b < n; ++b) byte |= static_cast<uint8_t>((pixels[i + b] & 1) << (7 - b));
      out[i >> 3] = byte;
    }
  } else {
    for (int i = 0; i < width; i += 2) {
      uint8_t hi = pixels[i] & 15;
      uint8_t lo = i + 1 < width ? (pixels[i + 1] & 15) : 0;
      out[i >> 1] = static_cast<uint8_t>((hi << 4) | lo);
    }
  }
}

// Rows decoded back to back (width bytes each) from the start of pixels are
// moved to their stride, last row first so that no row is overwritten before
// it has moved; then every row's padding is cleared.
void SpreadRows(uint8_t* pixels, size_t width, size_t stride, size_t height) {
  if (stride == width) return;
  for (size_t y = height; y-- > 1;) std::memmove(pixels + y * stride, pixels + y * width, width);
  for (size_t y = 0; y < height; ++y) std::memset(pixels + y * stride + width, 0, stride - width);
}

// Rows in data order at their stride are put in their image rows, in place:
// each cycle of the permutation is followed with one row held aside.
void Deinterlace(uint8_t* pixels, size_t width, size_t stride, size_t height) {
  std::vector<size_t> image_row = DataOrderRows(height, true);
  std::vector<size_t> source(height);  // data row that belongs in each image row
  for (size_t k = 0; k < height; ++k) source[image_row[k]] = k;
  std::vector<bool> placed(height, false);
  std::vector<uint8_t> held(width);
  for (size_t start = 0; start < height; ++start) {
    if (placed[start] || source[start] == start) continue;
    std::memcpy(held.data(), pixels + start * stride, width);
    size_t y = start;
    while (source[y] != start) {
      std::memcpy(pixels + y * stride, pixels + source[y] * stride, width);
      placed[y] = true;
      y = source[y];
    }
    std::memcpy(pixels + y * stride, held.data(), width);
    placed[y] = true;
  }
}

// Copies count bytes from earlier output (from < to) forward, as LZ77 does:
// when the two overlap, the bytes just written are read again. Eight bytes
// at a time when the distance allows and the buffer has room for the
// over-copy, else byte by byte.
inline void CopyForward(uint8_t* to, const uint8_t* from, size_t count, size_t room) {
  size_t distance = static_cast<size_t>(to - from);
  size_t rounded = (count + 7) & ~size_t{7};
  if (rounded <= room && (distance >= 8 || count <= distance)) {
    for (size_t i = 0; i < rounded; i += 8) {
      uint64_t chunk;
      std::memcpy(&chunk, from + i, 8);
      std::memcpy(to + i, &chunk, 8);
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

TGIFDecoder::TGIFDecoder(const std::vector<uint8_t>& encoded) : encoded_(encoded) {}

void TGIFDecoder::Corrupt(const char* message) {
  if (!TolerateCorruptGif) throw fw::EInvalidGraphicOperation(message);
  corrupted_ = true;
}

void TGIFDecoder::ReadCodeSize() {
  int c = encoded_[0];
  if (c < 2 || c > 9) {
    Corrupt("GIF code size not in range 2 to 9");
    c = std::clamp(c, 2, 9);
  }
  code_size_min_ = c;
}

bool TGIFDecoder::Decode(const TGIFPixelTarget& target, const TProgressEvent& progress) {
  corrupted_ = false;
  const size_t width = static_cast<size_t>(std::max(target.Width, 0));
  const size_t height = static_cast<size_t>(std::max(target.Height, 0));
  const size_t row_bytes = (width * static_cast<size_t>(target.Depth) + 7) / 8;
  if (width == 0 || height == 0 || !target.Pixels || target.Stride < row_bytes) return false;
  if (encoded_.empty()) return true;
  ReadCodeSize();

  const size_t total = width * height;
  const bool in_place = target.Depth == 8;
  std::unique_ptr<uint8_t[]> linear;
  if (!in_place) linear = std::make_unique_for_overwrite<uint8_t[]>(total);
  uint8_t* out = in_place ? target.Pixels : linear.get();

  size_t written = DecodeCodes(out, total, target.Depth, progress);
  // The last copy may have run up to seven bytes ahead; those pixels were not
  // reached and are cleared, with the rest of the last row reached. Rows the
  // data never reached are still 0.
  size_t rows = (written + width - 1) / width;
  std::memset(out + written, 0,
              std::max(std::min<size_t>(8, total - written), rows * width - written));

  if (in_place) {
    SpreadRows(target.Pixels, width, target.Stride, height);
    if (target.Interlaced) Deinterlace(target.Pixels, width, target.Stride, height);
  } else {
    std::vector<size_t> image_row = DataOrderRows(height, target.Interlaced);
    for (size_t k = 0; k < rows; ++k)
      PackRow(out + k * width, target.Width, target.Depth,
              target.Pixels + image_row[k] * target.Stride);
  }
  return corrupted_;
}

size_t TGIFDecoder::DecodeCodes(uint8_t* out, size_t total, int depth,
                                const TProgressEvent& progress) {
  const int c = code_size_min_;
  const uint32_t clear = 1u << c;
  const uint32_t end = clear + 1;
  const uint8_t pixel_mask = static_cast<uint8_t>((1u << depth) - 1);
  TGIFCodeReader reader(encoded_.data() + 1, encoded_.size() - 1);
  reader.SetCodeSize(c + 1);
  uint32_t next = clear + 2;
  uint32_t widen_at = 1u << (c + 1);  // next free code at which codes grow a bit
  bool grow = true;
  bool have_prev = false;
  size_t prev_pos = 0;  // where the previous code's string starts in out
  uint32_t prev_length = 0;
  const bool report = static_cast<bool>(progress);
  int last_percent = -1;
  size_t pos = 0;

  while (pos < total) {
    uint32_t code;
    if (!reader.Read(code)) {
      corrupted_ = true;  // the data ended before the end code
      break;
    }
    if (code == clear) {
      reader.SetCodeSize(c + 1);
      next = clear + 2;
      widen_at = 1u << (c + 1);
      grow = true;
      have_prev = false;
      continue;
    }
    if (code == end) break;

    uint32_t length;
    if (code < clear) {
      out[pos] = static_cast<uint8_t>(code) & pixel_mask;
      length = 1;
    } else if (!have_prev) {
      // After a clear code only a pixel value is valid.
      Corrupt("GIF encoded data is corrupt");
      break;
    } else if (code < next) {
      length = length_[code];
      CopyForward(out + pos, out + offset_[code], std::min<size_t>(length, total - pos),
                  total - pos);
    } else {
      // Not in the table yet: the previous string plus its own first pixel,
      // which is where that string ends in the output. A code past the next
      // free entry is damage; it is read the same way.
      if (code > next) Corrupt("GIF encoded data is corrupt");
      length = prev_length + 1;
      CopyForward(out + pos, out + prev_pos, std::min<size_t>(length, total - pos), total - pos);
    }

    if (have_prev && grow) {
      // The new entry: the previous string and the first pixel just written,
      // which lie side by side in the output.
      offset_[next] = static_cast<uint32_t>(prev_pos);
      length_[next] = static_cast<uint16_t>(prev_length + 1);
      ++next;
      if (next == widen_at) {
        if (reader.CodeSize() < kMaxCodeSize) {
          reader.SetCodeSize(reader.CodeSize() + 1);
          widen_at <<= 1;
        } else {
          grow = false;
        }
      }
    }
    have_prev = true;
    prev_pos = pos;
    prev_length = length;
    pos += std::min<size_t>(length, total - pos);

    if (report) {
      size_t position = static_cast<size_t>(reader.Position() - encoded_.data());
      int percent = static_cast<int>(position * 100 / encoded_.size());
      if (percent != last_percent) {
        last_percent = percent;
        progress(std::min(percent, 100));
      }
    }
  }
  return pos;
}

}  // namespace img
