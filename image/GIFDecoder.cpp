#include "image/GIFDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/core/Exception.h"
#include "image/TolerateCorruptGif.h"

namespace img {

namespace {

constexpr int kMaxCodeSize = 12;
// Interlaced passes: start rows and steps.
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

void PackRow(const uint8_t* pixels, int width, int depth, uint8_t* out) {
  if (depth == 8) {
    std::memcpy(out, pixels, static_cast<size_t>(width));
  } else if (depth == 1) {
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

// Concatenates the data sub-blocks. A sub-block cut short by the end of the
// data contributes what is there.
bool TGIFDecoder::GatherPayload() {
  if (encoded_.empty()) return false;
  int c = encoded_[0];
  if (c < 2 || c > 9) {
    Corrupt("GIF code size not in range 2 to 9");
    c = std::clamp(c, 2, 9);
  }
  code_size_min_ = c;
  payload_.clear();
  payload_.reserve(encoded_.size() + 8);
  size_t pos = 1;
  while (pos < encoded_.size()) {
    size_t size = encoded_[pos++];
    if (size == 0) break;
    size_t n = std::min(size, encoded_.size() - pos);
    payload_.insert(payload_.end(), encoded_.begin() + static_cast<std::ptrdiff_t>(pos),
                    encoded_.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  }
  payload_size_ = payload_.size();
  payload_.resize(payload_size_ + 8, 0);
  return true;
}

bool TGIFDecoder::Decode(const TGIFPixelTarget& target, const TProgressEvent& progress) {
  corrupted_ = false;
  if (target.Width <= 0 || target.Height <= 0 ||
      static_cast<int>(target.Rows.size()) < target.Height)
    return false;
  const size_t width = static_cast<size_t>(target.Width);
  const size_t total = width * static_cast<size_t>(target.Height);
  bool direct = target.Depth == 8 && !target.Interlaced;
  for (int y = 1; direct && y < target.Height; ++y)
    direct = target.Rows[static_cast<size_t>(y)] == target.Rows[0] + static_cast<size_t>(y) * width;
  std::unique_ptr<uint8_t[]> linear;
  if (!direct) linear = std::make_unique_for_overwrite<uint8_t[]>(total);
  uint8_t* out = direct ? target.Rows[0] : linear.get();

  if (!GatherPayload()) return true;
  size_t written = DecodeCodes(out, total, target.Depth, progress);
  // The last copy may have run up to seven bytes ahead; those pixels were not
  // reached and stay 0, as does the rest of the last row reached. Rows the
  // data never reached are already 0 in the target.
  size_t rows = (written + width - 1) / width;
  std::memset(out + written, 0,
              std::max(std::min<size_t>(8, total - written), rows * width - written));
  if (!direct) StoreRows(out, rows, target);
  return corrupted_;
}

size_t TGIFDecoder::DecodeCodes(uint8_t* out, size_t total, int depth,
                                const TProgressEvent& progress) {
  const int c = code_size_min_;
  const uint32_t clear = 1u << c;
  const uint32_t end = clear + 1;
  const uint8_t pixel_mask = static_cast<uint8_t>((1u << depth) - 1);
  int code_size = c + 1;
  uint32_t code_mask = (1u << code_size) - 1;
  uint32_t next = clear + 2;
  bool grow = true;
  bool have_prev = false;
  size_t prev_pos = 0;  // where the previous code's string starts in out
  uint32_t prev_length = 0;
  uint64_t bit_pos = 0;
  const uint64_t total_bits = static_cast<uint64_t>(payload_size_) * 8;
  const uint8_t* bytes = payload_.data();
  const bool report = static_cast<bool>(progress);
  int last_percent = -1;
  size_t pos = 0;

  while (pos < total) {
    if (bit_pos + static_cast<uint64_t>(code_size) > total_bits) {
      corrupted_ = true;  // the data ended before the end code
      break;
    }
    uint32_t word;
    std::memcpy(&word, bytes + (bit_pos >> 3), sizeof word);
    uint32_t code = (word >> (bit_pos & 7)) & code_mask;
    bit_pos += static_cast<uint64_t>(code_size);

    if (code == clear) {
      code_size = c + 1;
      code_mask = (1u << code_size) - 1;
      next = clear + 2;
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
      if (next == (1u << code_size)) {
        if (code_size < kMaxCodeSize) {
          ++code_size;
          code_mask = (1u << code_size) - 1;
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
      int percent = static_cast<int>((bit_pos / 8) * 100 / std::max<size_t>(payload_size_, 1));
      if (percent != last_percent) {
        last_percent = percent;
        progress(std::min(percent, 100));
      }
    }
  }
  return pos;
}

// Packs (1/4 bits) or copies the linear pixels into the rows, in interlaced
// order when the frame is interlaced.
void TGIFDecoder::StoreRows(const uint8_t* pixels, size_t rows,
                            const TGIFPixelTarget& target) const {
  const size_t width = static_cast<size_t>(target.Width);
  if (!target.Interlaced) {
    for (int y = 0; y < static_cast<int>(rows); ++y)
      PackRow(pixels + static_cast<size_t>(y) * width, target.Width, target.Depth,
              target.Rows[static_cast<size_t>(y)]);
    return;
  }
  size_t index = 0;
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kPassStart[pass]; y < target.Height && index < rows; y += kPassStep[pass])
      PackRow(pixels + (index++) * width, target.Width, target.Depth,
              target.Rows[static_cast<size_t>(y)]);
}

}  // namespace img
