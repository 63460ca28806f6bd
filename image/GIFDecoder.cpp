#include "image/GIFDecoder.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Exception.h"
#include "image/TolerateCorruptGif.h"

namespace img {

namespace {

constexpr int kMaxCodeSize = 12;
// Interlaced passes: start rows and steps.
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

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

void TGIFDecoder::ResetRows(const TGIFPixelTarget& target) {
  target_ = &target;
  x_ = 0;
  y_ = 0;
  pass_ = 0;
  rows_done_ = target.Width <= 0 || target.Height <= 0 ||
               static_cast<int>(target.Rows.size()) < target.Height;
  if (target.Depth != 8) packed_row_.assign(static_cast<size_t>(std::max(target.Width, 0)), 0);
  if (!rows_done_) row_ = target.Depth == 8 ? target.Rows[0] : packed_row_.data();
}

void TGIFDecoder::FinishRow() {
  const TGIFPixelTarget& t = *target_;
  if (t.Depth != 8) PackRow(packed_row_.data(), t.Width, t.Depth, t.Rows[static_cast<size_t>(y_)]);
  x_ = 0;
  if (!t.Interlaced) {
    ++y_;
  } else {
    y_ += kPassStep[pass_];
    while (y_ >= t.Height) {
      if (++pass_ == 4) break;
      y_ = kPassStart[pass_];
    }
  }
  if (y_ >= t.Height || pass_ == 4) {
    rows_done_ = true;
    return;
  }
  if (t.Depth == 8) row_ = t.Rows[static_cast<size_t>(y_)];
}

void TGIFDecoder::FlushPartialRow() {
  if (rows_done_ || x_ == 0 || target_->Depth == 8) return;
  std::fill(packed_row_.begin() + x_, packed_row_.end(), 0);
  PackRow(packed_row_.data(), target_->Width, target_->Depth, target_->Rows[static_cast<size_t>(y_)]);
}

void TGIFDecoder::CopyAcrossRows(const uint8_t* pixels, uint32_t count) {
  while (count > 0 && !rows_done_) {
    uint32_t room = static_cast<uint32_t>(target_->Width - x_);
    uint32_t n = std::min(count, room);
    std::memcpy(row_ + x_, pixels, n);
    pixels += n;
    count -= n;
    x_ += static_cast<int>(n);
    if (x_ == target_->Width) FinishRow();
  }
}

// Writes the string of code (length pixels), followed by extra_pixel when it
// is not negative (the "code not yet in the table" case).
void TGIFDecoder::WriteString(uint32_t code, uint32_t length, int extra_pixel) {
  uint32_t total = length + (extra_pixel >= 0 ? 1 : 0);
  uint32_t room = static_cast<uint32_t>(target_->Width - x_);
  uint8_t* out = total <= room ? row_ + x_ : scratch_;
  if (extra_pixel >= 0) out[length] = static_cast<uint8_t>(extra_pixel);
  uint8_t* p = out + length - 1;
  while (code >= clear_) {
    *p-- = suffix_[code];
    code = prefix_[code];
  }
  *p = first_[code];
  if (out == scratch_) {
    CopyAcrossRows(scratch_, total);
  } else {
    x_ += static_cast<int>(total);
    if (x_ == target_->Width) FinishRow();
  }
}

bool TGIFDecoder::Decode(const TGIFPixelTarget& target, const TProgressEvent& progress) {
  corrupted_ = false;
  ResetRows(target);
  if (!GatherPayload()) return true;
  const int c = code_size_min_;
  clear_ = 1u << c;
  const uint32_t clear = clear_;
  const uint32_t end = clear + 1;
  const uint8_t pixel_mask = static_cast<uint8_t>((1u << target.Depth) - 1);
  for (uint32_t i = 0; i < clear; ++i) {
    first_[i] = static_cast<uint8_t>(i & pixel_mask);
    length_[i] = 1;
  }
  int code_size = c + 1;
  uint32_t code_mask = (1u << code_size) - 1;
  uint32_t next = clear + 2;
  bool grow = true;
  int prev = -1;
  uint64_t bit_pos = 0;
  const uint64_t total_bits = static_cast<uint64_t>(payload_size_) * 8;
  const uint8_t* bytes = payload_.data();
  const bool report = static_cast<bool>(progress);
  int last_percent = -1;
  // The hot loop works on locals: stores through byte pointers would
  // otherwise force every member to be reloaded after each pixel.
  uint16_t* const prefix = prefix_;
  uint8_t* const suffix = suffix_;
  uint8_t* const first = first_;
  uint16_t* const length = length_;
  const int width = target.Width;
  uint8_t* row = row_;
  int x = 0;

  while (!rows_done_) {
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
      prev = -1;
      continue;
    }
    if (code == end) break;

    // The string to write: the chain of walk (walk_length pixels), then
    // extra when the code is not in the table yet.
    uint32_t walk = code;
    uint32_t current = code;
    int extra = -1;
    if (prev < 0) {
      // After a clear code only a pixel value is valid.
      if (code > end) {
        Corrupt("GIF encoded data is corrupt");
        break;
      }
    } else if (code >= next) {
      // Not in the table yet: the previous string plus its own first pixel.
      // A code past the next free entry is damage; it is read the same way.
      if (code > next) Corrupt("GIF encoded data is corrupt");
      walk = static_cast<uint32_t>(prev);
      extra = first[prev];
      current = next;
    }
    const uint32_t walk_length = length[walk];
    const uint32_t total = walk_length + (extra >= 0 ? 1 : 0);

    if (total <= static_cast<uint32_t>(width - x)) {
      uint8_t* out = row + x;
      if (extra >= 0) out[walk_length] = static_cast<uint8_t>(extra);
      uint8_t* p = out + walk_length - 1;
      uint32_t k = walk;
      while (k >= clear) {
        *p-- = suffix[k];
        k = prefix[k];
      }
      *p = first[k];
      x += static_cast<int>(total);
      if (x == width) {
        x_ = x;
        FinishRow();
        row = row_;
        x = 0;
      }
    } else {
      x_ = x;
      WriteString(walk, walk_length, extra);
      row = row_;
      x = x_;
    }

    if (prev >= 0) {
      if (grow) {
        prefix[next] = static_cast<uint16_t>(prev);
        suffix[next] = first[code < next ? code : static_cast<uint32_t>(prev)];
        first[next] = first[prev];
        length[next] = static_cast<uint16_t>(length[prev] + 1);
        ++next;
        if (next == (1u << code_size)) {
          if (code_size < kMaxCodeSize) {
            ++code_size;
            code_mask = (1u << code_size) - 1;
          } else {
            grow = false;
          }
        }
      } else if (current >= next) {
        current = static_cast<uint32_t>(prev);  // nothing was added; keep a valid code
      }
    }
    prev = static_cast<int>(current);

    if (report) {
      int percent = static_cast<int>((bit_pos / 8) * 100 / std::max<size_t>(payload_size_, 1));
      if (percent != last_percent) {
        last_percent = percent;
        progress(std::min(percent, 100));
      }
    }
  }
  x_ = x;
  FlushPartialRow();
  return corrupted_;
}

}  // namespace img
