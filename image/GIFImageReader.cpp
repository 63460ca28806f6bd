/*
 * Turns GIF bytes into the picture held by image_: Parse puts a bounds-checked cursor over the
 * data, ReadScreen fills the header and global colour table, and ReadBlocks walks the blocks that
 * follow. Graphic control and comment extensions are gathered until the next image separator hands
 * them to a new frame. A plain text extension drops what was gathered, and a loop extension sets
 * the looping state. Comments left over after the last frame become the file comment. Truncation
 * in the blocks is caught in Parse, so a damaged tail can still leave a usable picture.
 */
#include "image/GIFImageReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "image/GIFBlockCodes.h"
#include "image/GIFImage.h"
#include "image/GIFReader.h"
#include "image/TolerateCorruptGif.h"

namespace img {

namespace {

// Lowercases each byte of text and compares it with expected, which is given in lowercase and is
// at least as long as text; "GIF" and "Gif" both match "gif".
bool SameIgnoringCase(const std::string& text, const char* expected) {
  for (size_t i = 0; i < text.size(); ++i) {
    char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (a != expected[i]) return false;
  }
  return true;
}

// The next byte that is not zero, or 0 when the data ends first.
uint8_t ScanSeparator(TGIFReader& reader) {
  while (!reader.AtEnd()) {
    uint8_t b = reader.ReadByte();
    if (b != 0) return b;
  }
  return 0;
}

// The end of the data counts as a trailer, so running out between blocks ends the loop normally
// instead of raising a truncation error.
uint8_t NextSeparator(TGIFReader& reader) {
  return reader.AtEnd() ? kTrailer : ScanSeparator(reader);
}

// log2 of a colour count; 0 when the count is not a power of two from 2 to 256.
int PowerOfTwoBits(int count) {
  // For example, 16 gives 4 and 256 gives 8, but 24 gives 0.
  for (int bits = 1; bits <= 8; ++bits)
    if (count == (1 << bits)) return bits;
  return 0;
}

}  // namespace

// The signature and version are compared without regard to case; the version becomes 1 for 87a and
// 2 for 89a, and anything else throws.
void TGIFImageReader::ReadScreen(TGIFReader& reader) {
  std::string signature = reader.ReadString(3);
  if (!SameIgnoringCase(signature, "gif"))
    throw fw::EInvalidGraphicOperation("Unknown GIF version");
  std::string version = reader.ReadString(3);
  if (SameIgnoringCase(version, "87a"))
    image_.version_ = 1;
  else if (SameIgnoringCase(version, "89a"))
    image_.version_ = 2;
  else
    throw fw::EInvalidGraphicOperation("Unknown GIF version");

  image_.screen_width_ = reader.ReadWord();
  image_.screen_height_ = reader.ReadWord();
  uint8_t packed = reader.ReadByte();
  uint8_t background_index = reader.ReadByte();
  image_.header_->AspectRatio = reader.ReadByte();
  // The low three bits give the table size as bits minus one, and bits 4 to 6 give the colour
  // resolution; packed 0xF7 gives 8 bits, a 256-entry table and resolution 8.
  image_.header_->BitsPerPixel = (packed & 7) + 1;
  image_.header_->ColorResolution = ((packed >> 4) & 7) + 1;
  if (packed & 0x80) {
    TGIFColorTable& table = image_.header_->ColorTable;
    table.Count = 1 << image_.header_->BitsPerPixel;
    for (int i = 0; i < table.Count; ++i) {
      auto& e = table.Entries[static_cast<size_t>(i)];
      e.Red = reader.ReadByte();
      e.Green = reader.ReadByte();
      e.Blue = reader.ReadByte();
    }
    // A background index outside the table leaves background_ unchanged.
    if (background_index < table.Count) {
      const auto& e = table.Entries[background_index];
      image_.background_ = fw::RGB(e.Red, e.Green, e.Blue);
    }
  }
}

void TGIFImageReader::Parse(const uint8_t* data, size_t size) {
  TGIFReader reader(data, size);
  // The screen is read outside the try, so a header cut short always throws, whatever the
  // tolerance setting.
  ReadScreen(reader);
  try {
    ReadBlocks(reader);
  } catch (const EGIFTruncated&) {
    // A file cut after its images (say inside a trailing comment) still shows
    // what it holds when damage is tolerated; with nothing read, it fails.
    if (!TolerateCorruptGif || image_.frames_.empty()) throw;
    image_.corrupted_ = true;
  }
}

// Extensions and images up to the trailer or the end of the data.
void TGIFImageReader::ReadBlocks(TGIFReader& reader) {
  // Holds the graphic control and comment extensions read since the last image; the next image
  // takes ownership of them.
  std::vector<std::unique_ptr<TExtension>> gathered;
  // Zero bytes before the first block are skipped.
  uint8_t separator = ScanSeparator(reader);
  // The loop stops at a 0 separator (data ran out during a zero scan, or an unknown byte followed
  // an image), at the trailer, or at the end of the data.
  while (separator != 0 && separator != kTrailer && !reader.AtEnd()) {
    while (separator == kExtensionIntroducer) {
      uint8_t label = reader.ReadByte();
      std::unique_ptr<TExtension> ext = TExtension::Read(label, reader);
      // An unknown block was stepped over; it leaves the gathered ones alone.
      if (!ext) {
        separator = NextSeparator(reader);
        continue;
      }
      int count = 0;
      switch (ext->Type()) {
        case TExtensionType::etPlainText:
          // A plain text block discards what was gathered, so a graphic control before it never
          // reaches the next image.
          gathered.clear();
          break;
        case TExtensionType::etApplication:
          // LoopCount reports whether this application block carries a loop count and fills count
          // with it.
          if (ext->LoopCount(count)) {
            image_.looping_ = true;
            image_.repeat_count_ = count;
          }
          break;
        case TExtensionType::etGraphicControl:
        case TExtensionType::etComment:
          gathered.push_back(std::move(ext));
          break;
      }
      separator = NextSeparator(reader);
    }

    if (separator == kImageSeparator) {
      auto frame = std::make_unique<TGIFFrame>(&image_);
      if (image_.header_->ColorTable.Count > 0) {
        // Frames take their bits per pixel from the global table; a count such as 24 is not a
        // power of two and throws.
        int bits = PowerOfTwoBits(image_.header_->ColorTable.Count);
        if (bits == 0)
          throw fw::EInvalidGraphicOperation("Wrong number of colors; must be a power of 2");
        frame->SetBitsPerPixel(bits);
      }
      frame->SetExtensions(std::move(gathered));
      // The gathered vector was moved from; clearing it gives a known empty state for the next
      // frame.
      gathered.clear();
      frame->Read(reader, image_.header_->ColorTable, image_.screen_width_, image_.screen_height_);
      image_.frames_.push_back(std::move(frame));
      separator = NextSeparator(reader);
      // After an image, any byte other than these three becomes 0, which ends the loop.
      if (separator != kExtensionIntroducer && separator != kImageSeparator &&
          separator != kTrailer)
        separator = 0;
    } else if (!image_.header_->Comment.empty() || gathered.empty()) {
      if (separator != 0 && separator != kTrailer)
        throw fw::EInvalidGraphicOperation("Stream read error");
    } else {
      // Comments after the last image belong to the file.
      bool first = true;
      for (const auto& ext : gathered) {
        if (ext->Type() != TExtensionType::etComment) continue;
        // Blocks are separated by a blank-line entry, so two comment blocks become first,
        // "\r\n\r\n", second.
        if (!first) image_.header_->Comment.push_back("\r\n\r\n");
        first = false;
        for (const std::string& line : ext->Data()) image_.header_->Comment.push_back(line);
      }
      gathered.clear();
    }
  }
}

}  // namespace img
