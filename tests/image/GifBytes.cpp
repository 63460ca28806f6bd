/*
 * Builds GIF byte streams for tests by appending each section in call order, and packs LZW codes
 * into data sub-blocks. CodePacker gathers codes of any width least-significant bit first and
 * turns them into bytes, and Blocks wraps those bytes as image data. Each GifBytes method appends
 * to one growing buffer and returns the builder, so calls chain in file order. Color overwrites
 * entries of the table that Screen wrote, so Screen must come first. SimpleLzw feeds its codes
 * through a CodePacker.
 */
#include "GifBytes.h"

#include <map>

namespace gif_test {

// The code must fit in size bits; it is placed above the count_ pending bits, and whole bytes
// leave from the low end. Example: Put(4,3) and Put(5,3) give bits 44 with count 6 and no byte
// yet; Put(1,3) then makes count 9, writes byte 108 and keeps 1 bit pending.
void CodePacker::Put(uint32_t code, int size) {
  bits_ |= static_cast<uint64_t>(code) << count_;
  count_ += size;
  while (count_ >= 8) {
    bytes_.push_back(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    count_ -= 8;
  }
}

// Works on a copy, so the packer stays usable and can be read again.
std::vector<uint8_t> CodePacker::Blocks(int min_code_size, bool open) const {
  std::vector<uint8_t> all = bytes_;
  // The last partial byte goes out with its unused high bits at zero.
  if (count_ > 0) all.push_back(static_cast<uint8_t>(bits_));
  std::vector<uint8_t> out{static_cast<uint8_t>(min_code_size)};
  // Sub-blocks hold at most 255 bytes: 600 bytes become blocks of 255, 255 and 90. With no bytes,
  // only the code size byte and the terminator are written.
  for (size_t pos = 0; pos < all.size(); pos += 255) {
    size_t n = std::min<size_t>(255, all.size() - pos);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), all.begin() + static_cast<long>(pos),
               all.begin() + static_cast<long>(pos + n));
  }
  // Leaving the zero terminator off lets a test build a stream that ends inside the image data.
  if (!open) out.push_back(0);
  return out;
}

GifBytes::GifBytes(const std::string& signature) : bytes_(signature.begin(), signature.end()) {}

void GifBytes::Word(int v) {
  bytes_.push_back(static_cast<uint8_t>(v & 255));
  bytes_.push_back(static_cast<uint8_t>((v >> 8) & 255));
}

GifBytes& GifBytes::Screen(int width, int height, int table_bits, int background, uint8_t aspect) {
  Word(width);
  Word(height);
  // 0xF0 sets the global table flag and colour resolution 7, and the low bits hold the table size
  // minus one. Without a table only the resolution bits are set.
  bytes_.push_back(static_cast<uint8_t>(table_bits > 0 ? (0xF0 | (table_bits - 1)) : 0x70));
  bytes_.push_back(static_cast<uint8_t>(background));
  bytes_.push_back(aspect);
  // Color uses this offset to find the table entries later.
  table_offset_ = bytes_.size();
  int count = table_bits > 0 ? 1 << table_bits : 0;
  for (int i = 0; i < count; ++i) {
    // Grey ramp: table_bits 2 gives 4 entries of 0, 85, 170 and 255.
    uint8_t v = static_cast<uint8_t>(count > 1 ? i * 255 / (count - 1) : 0);
    bytes_.insert(bytes_.end(), {v, v, v});
  }
  return *this;
}

GifBytes& GifBytes::Color(int index, uint8_t r, uint8_t g, uint8_t b) {
  // Each entry takes 3 bytes, and the index must lie inside the table that Screen wrote.
  size_t at = table_offset_ + static_cast<size_t>(index) * 3;
  bytes_[at] = r;
  bytes_[at + 1] = g;
  bytes_[at + 2] = b;
  return *this;
}

GifBytes& GifBytes::GraphicControl(bool transparent, int index, int delay, int disposal) {
  // Graphic control extension with a block size of 4. The disposal method sits in bits 2 to 4 and
  // the transparency flag in bit 0. The delay word, the transparent index and the zero terminator
  // follow.
  bytes_.insert(bytes_.end(),
                {'!', 0xF9, 4, static_cast<uint8_t>((disposal << 2) | (transparent ? 1 : 0))});
  Word(delay);
  bytes_.insert(bytes_.end(), {static_cast<uint8_t>(index), 0});
  return *this;
}

GifBytes& GifBytes::Comment(std::initializer_list<std::string> blocks) {
  bytes_.insert(bytes_.end(), {'!', 0xFE});
  for (const auto& b : blocks) {
    // Each string becomes one sub-block preceded by its length byte.
    bytes_.push_back(static_cast<uint8_t>(b.size()));
    bytes_.insert(bytes_.end(), b.begin(), b.end());
  }
  bytes_.push_back(0);
  return *this;
}

GifBytes& GifBytes::Application(const std::string& id,
                                std::initializer_list<std::vector<uint8_t>> blocks) {
  // The block size byte is taken from the identifier's length, whatever that length is.
  bytes_.insert(bytes_.end(), {'!', 0xFF, static_cast<uint8_t>(id.size())});
  bytes_.insert(bytes_.end(), id.begin(), id.end());
  for (const auto& b : blocks) {
    bytes_.push_back(static_cast<uint8_t>(b.size()));
    bytes_.insert(bytes_.end(), b.begin(), b.end());
  }
  bytes_.push_back(0);
  return *this;
}

GifBytes& GifBytes::Image(int left, int top, int width, int height,
                          const std::vector<uint8_t>& encoded, int local_bits, bool interlaced) {
  bytes_.push_back(',');
  Word(left);
  Word(top);
  Word(width);
  Word(height);
  // 0x40 marks interlacing. 0x80 marks a local table, with its size minus one in the low bits.
  uint8_t packed = static_cast<uint8_t>((interlaced ? 0x40 : 0) |
                                        (local_bits > 0 ? 0x80 | (local_bits - 1) : 0));
  bytes_.push_back(packed);
  int count = local_bits > 0 ? 1 << local_bits : 0;
  for (int i = 0; i < count; ++i) {
    // This ramp runs from light to dark, unlike the global one: local_bits 2 gives 255, 170, 85,
    // 0.
    uint8_t v = static_cast<uint8_t>(255 - i * 255 / (count - 1));
    bytes_.insert(bytes_.end(), {v, v, v});
  }
  // Encoded data is copied unchanged, usually the minimum code size byte and the sub-blocks from
  // Blocks or SimpleLzw.
  bytes_.insert(bytes_.end(), encoded.begin(), encoded.end());
  return *this;
}

GifBytes& GifBytes::Raw(std::initializer_list<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes);
  return *this;
}

// Greedy LZW: the map takes a (prefix code, next pixel) pair to its code, and new codes start
// after the clear and end codes. With min_code_size 2, clear is 4, end is 5 and the first new code
// is 6. Codes start 3 bits wide.
std::vector<uint8_t> SimpleLzw(const std::vector<uint8_t>& pixels, int min_code_size) {
  CodePacker packer;
  const uint32_t clear = 1u << min_code_size;
  int size = min_code_size + 1;
  uint32_t next = clear + 2;
  std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
  packer.Put(clear, size);
  // -1 means no string is pending. With no pixels, only the clear and end codes are written.
  int64_t current = -1;
  for (uint8_t p : pixels) {
    if (current < 0) {
      current = p;
      continue;
    }
    auto it = table.find({static_cast<uint32_t>(current), p});
    if (it != table.end()) {
      current = it->second;
      continue;
    }
    packer.Put(static_cast<uint32_t>(current), size);
    // Once code 4095 is given out, the table stops growing and no clear code follows, so later
    // strings use only existing codes.
    if (next < 4096) {
      table[{static_cast<uint32_t>(current), p}] = next++;
      // Width rises after the code 1<<size is assigned: with min_code_size 2, size goes from 3 to
      // 4 once code 8 exists.
      if (next > (1u << size) && size < 12) ++size;
    }
    current = p;
  }
  // Writes the longest match still pending at the end of the pixels.
  if (current >= 0) packer.Put(static_cast<uint32_t>(current), size);
  // clear + 1 is the end-of-information code.
  packer.Put(clear + 1, size);
  return packer.Blocks(min_code_size);
}

}  // namespace gif_test
