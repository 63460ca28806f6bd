#include "image/Extension.h"

#include <algorithm>
#include <cstring>

#include "image/GIFReader.h"

namespace img {

namespace {

constexpr int kMaxRepeatCount = 30000;

// Data sub-blocks: a size byte and that many bytes, until a zero size or the
// end of the data.
std::vector<std::string> ReadSubBlocks(TGIFReader& reader) {
  std::vector<std::string> blocks;
  while (!reader.AtEnd()) {
    uint8_t size = reader.ReadByte();
    if (size == 0) break;
    blocks.push_back(reader.ReadString(size));
  }
  return blocks;
}

// The same, only stepped over: nothing is kept.
void SkipSubBlocks(TGIFReader& reader) {
  while (!reader.AtEnd()) {
    uint8_t size = reader.ReadByte();
    if (size == 0) break;
    reader.Skip(size);
  }
}

// Compared over as many bytes as the block size gives, at most the 11 of the
// identifier and its code.
bool SameIdentifier(const std::vector<uint8_t>& header, const char* identifier) {
  size_t count = std::min<size_t>(header[0], 11);
  return std::memcmp(header.data() + 1, identifier, count) == 0;
}

}  // namespace

TExtension::TExtension(TExtensionType type) : type_(type) {}

std::unique_ptr<TExtension> TExtension::Read(uint8_t label, TGIFReader& reader) {
  std::unique_ptr<TExtension> ext;
  switch (label) {
    case 0xF9:
      ext = std::make_unique<TExtension>(TExtensionType::etGraphicControl);
      // Block size 4, the four fields and the terminator.
      ext->header_.resize(6);
      reader.ReadBytes(ext->header_.data(), ext->header_.size());
      return ext;
    case 0xFE:
      ext = std::make_unique<TExtension>(TExtensionType::etComment);
      break;
    case 0x01:
      ext = std::make_unique<TExtension>(TExtensionType::etPlainText);
      ext->ReadSizedHeader(reader);
      break;
    case 0xFF:
      ext = std::make_unique<TExtension>(TExtensionType::etApplication);
      ext->ReadSizedHeader(reader);
      break;
    default:
      // Labels of later versions or of one writer's own: nothing here uses
      // them, and failing the whole file on them would lose its images.
      SkipSubBlocks(reader);
      return nullptr;
  }
  ext->data_ = ReadSubBlocks(reader);
  return ext;
}

// The header is a block size byte and that many bytes. Writers do not all
// use the usual 12 (plain text) or 11 (application): some application blocks
// carry an 8-byte identifier with a 1-byte code, block size 9. Taking a fixed
// size there would read the image that follows as this block's sub-blocks.
void TExtension::ReadSizedHeader(TGIFReader& reader) {
  uint8_t size = reader.ReadByte();
  header_.resize(size_t{1} + size);
  header_[0] = size;
  reader.ReadBytes(header_.data() + 1, size);
}

std::unique_ptr<TExtension> TExtension::GraphicControl(bool transparent, int transparent_index,
                                                       int delay, int disposal) {
  auto ext = std::make_unique<TExtension>(TExtensionType::etGraphicControl);
  uint8_t packed = static_cast<uint8_t>(((disposal & 7) << 2) | (transparent ? 1 : 0));
  ext->header_ = {4,
                  packed,
                  static_cast<uint8_t>(delay & 0xFF),
                  static_cast<uint8_t>((delay >> 8) & 0xFF),
                  static_cast<uint8_t>(transparent_index),
                  0};
  return ext;
}

uint8_t TExtension::Label() const {
  switch (type_) {
    case TExtensionType::etGraphicControl:
      return 0xF9;
    case TExtensionType::etPlainText:
      return 0x01;
    case TExtensionType::etApplication:
      return 0xFF;
    case TExtensionType::etComment:
      return 0xFE;
  }
  return 0;
}

bool TExtension::LoopCount(int& count) const {
  if (type_ != TExtensionType::etApplication || header_.empty()) return false;
  if (!SameIdentifier(header_, "NETSCAPE2.0") && !SameIdentifier(header_, "ANIMEXTS1.0"))
    return false;
  if (data_.empty() || data_[0].size() < 3 || data_[0][0] != 1) return false;
  int value = static_cast<uint8_t>(data_[0][1]) | (static_cast<uint8_t>(data_[0][2]) << 8);
  count = std::min(value, kMaxRepeatCount);
  return true;
}

void TExtension::Write(std::vector<uint8_t>& out) const {
  out.push_back('!');
  out.push_back(Label());
  out.insert(out.end(), header_.begin(), header_.end());
  if (type_ == TExtensionType::etGraphicControl) return;
  for (const std::string& block : data_) {
    // A kept string never exceeds one sub-block; longer text is split.
    for (size_t pos = 0; pos < block.size(); pos += 255) {
      size_t n = std::min<size_t>(255, block.size() - pos);
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), block.begin() + static_cast<std::ptrdiff_t>(pos),
                 block.begin() + static_cast<std::ptrdiff_t>(pos + n));
    }
  }
  out.push_back(0);
}

}  // namespace img
