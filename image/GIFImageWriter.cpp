/*
 * Serialises the picture into a new byte vector. Every frame is encoded first, so the version can
 * see each frame's extensions. Then come the header, the global colour table, a loop extension for
 * animations, each frame's own bytes, the file comment and the trailer. The image is only read.
 */
#include "image/GIFImageWriter.h"

#include <algorithm>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "image/GIFBlockCodes.h"
#include "image/GIFImage.h"

namespace img {

namespace {

void PutWord(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// The smallest bit count from 1 to 8 whose power of two holds count: 0, 1 and 2 give 1, 5 gives 3,
// 200 gives 8, and 300 is capped at 8.
int TableBits(int count) {
  int bits = 1;
  while ((1 << bits) < count && bits < 8) ++bits;
  return bits;
}
}  // namespace

std::vector<uint8_t> TGIFImageWriter::Write() const {
  if (image_.frames_.empty()) throw fw::EInvalidGraphicOperation("No GIF Data to write");
  for (const auto& frame : image_.frames_) frame->Encode();

  // The loop extension is written only when looping is set and there is more than one frame.
  bool animated = image_.looping_ && image_.frames_.size() > 1;
  bool needs_89a = animated || !image_.header_->Comment.empty() ||
                   std::any_of(image_.frames_.begin(), image_.frames_.end(),
                               [](const auto& f) { return !f->Extensions().empty(); });
  // A stored version of 0 is written as 87a.
  int version = needs_89a ? 2 : std::max(image_.version_, 1);

  const std::string signature = version == 2 ? "GIF89a" : "GIF87a";
  std::vector<uint8_t> out(signature.begin(), signature.end());

  int width = image_.screen_width_, height = image_.screen_height_;
  for (const auto& f : image_.frames_) {
    // A screen size of 0 becomes the furthest frame edge; frames at left 10 with width 20 and left
    // 0 with width 25 give width 30.
    if (image_.screen_width_ == 0) width = std::max(width, f->Left() + f->Width());
    if (image_.screen_height_ == 0) height = std::max(height, f->Top() + f->Height());
  }
  PutWord(out, width);
  PutWord(out, height);
  const TGIFColorTable& table = image_.header_->ColorTable;
  int bits = TableBits(table.Count);
  uint8_t packed = 0;
  int background_index = 0;
  if (table.Count > 0) {
    int resolution =
        std::clamp(image_.header_->ColorResolution > 0 ? image_.header_->ColorResolution : bits, 1, 8);
    // Global table flag 0x80, resolution minus one in bits 4 to 6, and table bits minus one below;
    // resolution 8 with 8 bits gives 0xF7.
    packed = static_cast<uint8_t>(0x80 | ((resolution - 1) << 4) | (bits - 1));
    for (int i = 0; i < table.Count; ++i) {
      const auto& e = table.Entries[static_cast<size_t>(i)];
      // The background index is that of the first entry whose colour equals background_, or 0 when
      // none does.
      if (fw::RGB(e.Red, e.Green, e.Blue) == image_.background_) {
        background_index = i;
        break;
      }
    }
  }
  out.push_back(packed);
  out.push_back(static_cast<uint8_t>(background_index));
  out.push_back(image_.header_->AspectRatio);
  if (table.Count > 0) {
    // The table written has the 1 << bits entries the packed byte announces; a Count of 5 writes 8
    // entries, three of them taken from Entries beyond Count.
    for (int i = 0; i < (1 << bits); ++i) {
      const auto& e = table.Entries[static_cast<size_t>(i)];
      out.insert(out.end(), {e.Red, e.Green, e.Blue});
    }
  }

  if (animated) {
    static const char kLoopId[] = "NETSCAPE2.0";
    // Introducer, application label 0xFF and block size 11, then the 11-byte identifier, a 3-byte
    // sub-block of 1 and the little-endian repeat count, and a 0 terminator.
    out.insert(out.end(), {kExtensionIntroducer, 0xFF, 11});
    out.insert(out.end(), kLoopId, kLoopId + 11);
    out.insert(out.end(), {3, 1});
    PutWord(out, image_.repeat_count_);
    out.push_back(0);
  }
  for (const auto& frame : image_.frames_) frame->Write(out);

  // The file comment goes after the last frame, where ReadBlocks collects it back into the header
  // comment.
  if (!image_.header_->Comment.empty()) {
    TExtension comment(TExtensionType::etComment);
    comment.SetData(image_.header_->Comment);
    comment.Write(out);
  }
  out.push_back(kTrailer);
  return out;
}

}  // namespace img
