/*
 * Keeps one GIF image in two forms: the LZW data and colour table in a TGIFItem that copies of the
 * frame share, and a bitmap made from them. Read fills the item from the file, Bitmap decodes it
 * with TGIFDecoder on first call and keeps the result, and Encode runs TGIFEncoder over the bitmap
 * only when the item has no data. Write emits the extensions, descriptor, local table and data.
 * Graphic control extensions set the transparent colour, delay and disposal, and they need the
 * colour table chosen first. Decode and encode progress and errors go to the owning picture when
 * there is one.
 */
#include "image/GIFFrame.h"

#include <algorithm>
#include <unordered_map>

#include "framework/core/Exception.h"
#include "image/GIFDecoder.h"
#include "image/GIFEncoder.h"
#include "image/GIFImage.h"
#include "image/GIFReader.h"
#include "image/TolerateCorruptGif.h"

namespace img {

namespace {

// Larger frames are refused before any pixel memory is taken: the size fields
// alone could ask for gigabytes.
constexpr int64_t kMaxFramePixels = int64_t{1} << 25;
// Palette entries past the frame's own table are filled with this grey.
const fw::TPaletteEntry kFillEntry{128, 128, 128};

// Maps GIF bit counts to the bitmap depths the frame supports: 3 bits gives 4 and 6 gives 8, while
// 0 or more than 8 raises.
int DepthForBits(int bits) {
  if (bits == 1) return 1;
  if (bits >= 2 && bits <= 4) return 4;
  if (bits >= 5 && bits <= 8) return 8;
  throw fw::EInvalidGraphicOperation("Wrong number of colors; must be a power of 2");
}

fw::TPixelFormat FormatForDepth(int depth) {
  switch (depth) {
    case 1:
      return fw::TPixelFormat::pf1bit;
    case 4:
      return fw::TPixelFormat::pf4bit;
    default:
      return fw::TPixelFormat::pf8bit;
  }
}

// Returns the smallest width from 1 to 8 whose table holds count entries: 5 gives 3, 16 gives 4,
// and 0 or 1 gives 1; anything above 256 stops at 8.
int TableBits(int count) {
  int bits = 1;
  while ((1 << bits) < count && bits < 8) ++bits;
  return bits;
}

// Bytes of the encoded data at the start of bytes: the code size byte and the
// sub-blocks up to and including the terminator, or up to the end of the
// bytes. cut: a sub-block's size runs past the end (it is not counted).
size_t EncodedLength(const uint8_t* bytes, size_t size, bool& cut) {
  // Counting starts past the code size byte. Bytes 2, 3, a, b, c, 0 with size 6 take the 3-byte
  // block to length 5, then the zero block to 6, and stop. With size 4, the block of 3 exceeds the
  // 2 bytes left, so cut is set and the length stays 1.
  size_t length = 1;
  cut = false;
  while (length < size) {
    size_t block = bytes[length];
    if (block > size - length - 1) {
      cut = true;
      break;
    }
    length += 1 + block;
    if (block == 0) break;
  }
  return length;
}

void ReadTable(TGIFReader& reader, int count, TGIFColorTable& table) {
  // The table is cleared first, so entries past count keep nothing from an earlier table.
  table = TGIFColorTable{};
  table.Count = count;
  for (int i = 0; i < count; ++i) {
    table.Entries[static_cast<size_t>(i)].Red = reader.ReadByte();
    table.Entries[static_cast<size_t>(i)].Green = reader.ReadByte();
    table.Entries[static_cast<size_t>(i)].Blue = reader.ReadByte();
  }
}

// Other bitmaps are brought to 8 bits: their own colours when there are at
// most 256, else a 3-3-2 colour cube.
fw::TBitmap ToEightBit(const fw::TBitmap& source) {
  int w = source.Width(), h = source.Height();
  fw::TBitmap out(w, h, fw::TPixelFormat::pf8bit);
  std::unordered_map<uint32_t, uint8_t> index;
  std::vector<fw::TPaletteEntry> palette;
  bool fits = true;
  // The first pass gathers distinct colours in order of first use; a 257th distinct colour stops
  // both loops and switches to the cube.
  for (int y = 0; y < h && fits; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = source.PixelRGB(x, y);
      if (index.count(rgb)) continue;
      if (palette.size() == 256) {
        fits = false;
        break;
      }
      index[rgb] = static_cast<uint8_t>(palette.size());
      palette.push_back({static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                         static_cast<uint8_t>(rgb)});
    }
  }
  if (!fits) {
    palette.clear();
    // Cube entry i holds red in bits 7-5, green in 4-2 and blue in 1-0, each scaled to 0..255: i =
    // 241 gives 255, 145, 85.
    for (int i = 0; i < 256; ++i)
      palette.push_back({static_cast<uint8_t>((i >> 5) * 255 / 7),
                         static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                         static_cast<uint8_t>((i & 3) * 255 / 3)});
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = out.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = source.PixelRGB(x, y);
      // The cube index takes the top 3 red, top 3 green and top 2 blue bits: 0xFF8040 gives 7 << 5
      // | 4 << 2 | 1 = 241.
      row[x] = fits ? index[rgb]
                    : static_cast<uint8_t>(((rgb >> 21) & 7) << 5 | ((rgb >> 13) & 7) << 2 |
                                           ((rgb >> 6) & 3));
    }
  }
  // A smaller palette of the bitmap's own colours is padded to 256 entries.
  palette.resize(256);
  out.SetPalette(palette);
  return out;
}

}  // namespace

TGIFFrame::TGIFFrame(TGIFImage* owner) : owner_(owner), item_(std::make_shared<TGIFItem>()) {}

TGIFFrame::~TGIFFrame() = default;

std::unique_ptr<TGIFFrame> TGIFFrame::Clone(TGIFImage* owner) const {
  auto frame = std::make_unique<TGIFFrame>(owner);
  frame->Assign(this);
  return frame;
}

void TGIFFrame::Assign(const fw::TPersistent* source) {
  if (const auto* other = dynamic_cast<const TGIFFrame*>(source)) {
    if (other == this) return;
    // The item record is shared, not copied, while the bitmap and extensions get copies of their
    // own.
    item_ = other->item_;
    bitmap_ = other->bitmap_ ? std::make_unique<fw::TBitmap>(*other->bitmap_) : nullptr;
    extensions_.clear();
    for (const auto& ext : other->extensions_)
      extensions_.push_back(std::make_unique<TExtension>(*ext));
    left_ = other->left_;
    top_ = other->top_;
    interlaced_ = other->interlaced_;
    local_colors_ = other->local_colors_;
    transparent_color_ = other->transparent_color_;
    animate_interval_ = other->animate_interval_;
    disposal_ = other->disposal_;
    gray_scale_ = other->gray_scale_;
    corrupted_ = other->corrupted_;
    return;
  }
  if (const auto* bitmap = dynamic_cast<const fw::TBitmap*>(source)) {
    SetFromBitmap(*bitmap);
    return;
  }
  fw::TPersistent::Assign(source);
}

void TGIFFrame::SetFromBitmap(const fw::TBitmap& source) {
  // 32-bit sources are reduced to an 8-bit palette image; other formats are taken as they are.
  if (source.PixelFormat() == fw::TPixelFormat::pf32bit)
    bitmap_ = std::make_unique<fw::TBitmap>(ToEightBit(source));
  else
    bitmap_ = std::make_unique<fw::TBitmap>(source);
  // A fresh item lets a frame sharing the old one keep its data, and its empty Data makes Encode
  // encode this bitmap.
  item_ = std::make_shared<TGIFItem>();
  item_->Width = bitmap_->Width();
  item_->Height = bitmap_->Height();
  item_->BitsPerPixel = fw::BitsPerPixel(bitmap_->PixelFormat());
  // The table is full size for the depth, for example 256 entries for an 8-bit bitmap, with the
  // bitmap's palette copied over at most 256 of them.
  item_->ColorTable.Count = 1 << item_->BitsPerPixel;
  const auto& palette = bitmap_->Palette();
  for (size_t i = 0; i < palette.size() && i < 256; ++i) item_->ColorTable.Entries[i] = palette[i];
  extensions_.clear();
  left_ = top_ = 0;
  interlaced_ = false;
  transparent_color_ = fw::clNone;
  corrupted_ = false;
}

void TGIFFrame::SetExtensions(std::vector<std::unique_ptr<TExtension>> extensions) {
  extensions_ = std::move(extensions);
}

void TGIFFrame::AddExtension(std::unique_ptr<TExtension> extension) {
  // The extension is applied at once, unlike extensions given through SetExtensions, which Read
  // applies after the colour table is chosen.
  if (extension->Type() == TExtensionType::etGraphicControl) ApplyGraphicControl(*extension);
  extensions_.push_back(std::move(extension));
}

void TGIFFrame::Read(TGIFReader& reader, const TGIFColorTable& global_table, int screen_width,
                     int screen_height) {
  left_ = reader.ReadWord();
  top_ = reader.ReadWord();
  item_->Width = reader.ReadWord();
  item_->Height = reader.ReadWord();
  uint8_t packed = reader.ReadByte();
  item_->Packed = packed;
  // In the packed byte, 0x80 means a local table, 0x40 means interlace, and the low three bits
  // give the table size: 0x87 means a local table of 1 << 8 = 256 entries.
  interlaced_ = (packed & 0x40) != 0;
  local_colors_ = (packed & 0x80) != 0;
  if (local_colors_) {
    item_->BitsPerPixel = (packed & 7) + 1;
    ReadTable(reader, 1 << item_->BitsPerPixel, item_->ColorTable);
  }

  // The encoded data: code size byte, then whole sub-blocks with the terminator,
  // measured first so that it takes one buffer of its exact size.
  std::vector<uint8_t>& data = item_->Data;
  data.clear();
  if (reader.AtEnd()) {
    corrupted_ = true;
  } else {
    bool cut = false;
    // cut is set when a sub-block's size runs past the bytes left.
    size_t length = EncodedLength(reader.Current(), reader.Remaining(), cut);
    data.assign(reader.Current(), reader.Current() + length);
    // A sub-block running past the end of the data is left out, with the rest.
    reader.Skip(cut ? reader.Remaining() : length);
    if (cut) corrupted_ = true;
  }
  // A frame with missing or cut data is kept only when TolerateCorruptGif allows it; otherwise the
  // partial data is dropped and reading raises.
  if (corrupted_ && !TolerateCorruptGif) {
    data.clear();
    throw fw::EInvalidGraphicOperation("Stream read error");
  }

  // A zero width or height takes the logical screen's.
  if (item_->Width == 0) item_->Width = screen_width;
  if (item_->Height == 0) item_->Height = screen_height;
  if (!local_colors_) item_->ColorTable = global_table;
  // This runs after the table is chosen, because the transparent index is checked against this
  // table and looked up in it.
  for (const auto& ext : extensions_)
    if (ext->Type() == TExtensionType::etGraphicControl) ApplyGraphicControl(*ext);
}

void TGIFFrame::ApplyGraphicControl(const TExtension& ext) {
  if (ext.HasTransparency()) {
    // An index outside the table leaves transparent_color_ as it was.
    int index = ext.TransparentIndex();
    if (index < item_->ColorTable.Count) {
      // The entry is made unique first so that its RGB colour stands for this entry alone; the
      // edit lands in the item that sharing frames also see.
      MakeEntryUnique(index);
      const fw::TPaletteEntry& e = item_->ColorTable.Entries[static_cast<size_t>(index)];
      transparent_color_ = fw::RGB(e.Red, e.Green, e.Blue);
    }
  } else {
    transparent_color_ = fw::clNone;
  }
  // The delay is in hundredths of a second and is scaled to milliseconds; the largest delay of all
  // the applied extensions is kept.
  animate_interval_ = std::max(ext.Delay() * 10, animate_interval_);
  disposal_ = ext.Disposal();
}

// Moves the blue of the transparent entry until no other entry has the same
// colour, so that leaving out that colour leaves out only this entry. Bounded
// by one sweep down and up: a table holding every blue value of the colour
// cannot be made unique and keeps the last value tried.
void TGIFFrame::MakeEntryUnique(int index) {
  TGIFColorTable& table = item_->ColorTable;
  fw::TPaletteEntry& entry = table.Entries[static_cast<size_t>(index)];
  auto duplicated = [&] {
    for (int i = 0; i < table.Count; ++i)
      if (i != index && table.Entries[static_cast<size_t>(i)] == entry) return true;
    return false;
  };
  // Blue steps down first; reaching 0 turns it upward and reaching 255 turns it down again. Blue 1
  // with a twin tries 0, then 1, then 2 and so on until it is free.
  int step = -1;
  for (int tries = 0; tries < 512 && duplicated(); ++tries) {
    if (entry.Blue == 0) step = 1;
    if (entry.Blue == 255) step = -1;
    entry.Blue = static_cast<uint8_t>(entry.Blue + step);
  }
}

const fw::TBitmap& TGIFFrame::Bitmap() const {
  // Bitmap is const but fills the mutable bitmap_ through Decode; a decode that raises leaves
  // bitmap_ empty, so the next call tries again.
  if (!bitmap_) Decode();
  return *bitmap_;
}

void TGIFFrame::Decode() const {
  int depth = DepthForBits(item_->BitsPerPixel);
  int width = item_->Width, height = item_->Height;
  // The product is taken in 64 bits so 65535 × 65535 cannot overflow; the limit is 2^25 =
  // 33,554,432 pixels.
  if (static_cast<int64_t>(width) * height > kMaxFramePixels)
    throw fw::EInvalidGraphicOperation("GIF image is too large");

  auto bitmap = std::make_unique<fw::TBitmap>(width, height, FormatForDepth(depth));
  // There is one entry per index the depth allows: 3-bit data decoded at depth 4 gets 8 table
  // colours and 8 grey fillers.
  std::vector<fw::TPaletteEntry> palette(static_cast<size_t>(1) << depth, kFillEntry);
  for (int i = 0; i < item_->ColorTable.Count && i < static_cast<int>(palette.size()); ++i)
    palette[static_cast<size_t>(i)] = item_->ColorTable.Entries[static_cast<size_t>(i)];
  bitmap->SetPalette(palette);

  TGIFPixelTarget target;
  target.Width = width;
  target.Height = height;
  target.Depth = depth;
  target.Interlaced = interlaced_;
  // The decoder writes through the first row's address and the bitmap's row stride.
  target.Pixels = bitmap->ScanLine(0);
  target.Stride = static_cast<size_t>(bitmap->Stride());

  TGIFDecoder::TProgressEvent progress;
  if (owner_ && owner_->HasProgressHandler())
    progress = [this](int percent) {
      owner_->ReportProgress(fw::TProgressStage::psRunning, percent, "");
    };
  if (owner_) owner_->ReportProgress(fw::TProgressStage::psStarting, 0, "");
  try {
    TGIFDecoder decoder(item_->Data);
    // A true result marks damage found while decoding, but the decoded bitmap is still kept.
    if (decoder.Decode(target, progress)) corrupted_ = true;
  } catch (const fw::Exception& e) {
    // On failure, the owner gets an ending report carrying the message before the exception goes
    // on.
    if (owner_) owner_->ReportProgress(fw::TProgressStage::psEnding, 0, e.Message());
    throw;
  }
  if (owner_) owner_->ReportProgress(fw::TProgressStage::psEnding, 100, "");
  bitmap_ = std::move(bitmap);
}

void TGIFFrame::Encode() {
  // Data read from a file or encoded earlier is written as it is, so a bitmap change shows only
  // after the data is emptied.
  if (!item_->Data.empty()) return;
  if (!bitmap_ || bitmap_->Empty()) throw fw::EInvalidGraphicOperation("No GIF Data to write");
  // The copy is needed because SetFromBitmap replaces bitmap_, which the argument would otherwise
  // refer to.
  if (bitmap_->PixelFormat() == fw::TPixelFormat::pf32bit) SetFromBitmap(fw::TBitmap(*bitmap_));
  int depth = fw::BitsPerPixel(bitmap_->PixelFormat());
  if (depth != 1 && depth != 4 && depth != 8)
    throw fw::EInvalidGraphicOperation("GIF image encoding error");
  std::vector<const uint8_t*> rows;
  // The encoder takes the rows top-down by pointer, so no pixel data is copied.
  for (int y = 0; y < bitmap_->Height(); ++y) rows.push_back(bitmap_->ScanLine(y));
  TGIFEncoder::TProgressEvent progress;
  if (owner_ && owner_->HasProgressHandler())
    progress = [this](int percent) {
      owner_->ReportProgress(fw::TProgressStage::psRunning, percent, "");
    };
  if (owner_) owner_->ReportProgress(fw::TProgressStage::psStarting, 0, "");
  item_->Data = TGIFEncoder::Encode(rows, bitmap_->Width(), depth, progress);
  interlaced_ = false;  // the encoder writes the rows in order
  if (owner_) owner_->ReportProgress(fw::TProgressStage::psEnding, 100, "");
}

void TGIFFrame::Write(std::vector<uint8_t>& out) const {
  for (const auto& ext : extensions_) ext->Write(out);
  auto word = [&out](int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  };
  // This is the image separator. The sort flag (0x20) of a read descriptor is kept in the packed
  // byte below.
  out.push_back(',');
  word(left_);
  word(top_);
  word(item_->Width);
  word(item_->Height);
  int table_bits = TableBits(item_->ColorTable.Count);
  uint8_t packed = static_cast<uint8_t>((interlaced_ ? 0x40 : 0) | (item_->Packed & 0x20));
  // The size field is the bit count minus 1: a 5-entry table gives TableBits 3 and field 2, and 8
  // entries are written, the last 3 being whatever the table holds there.
  if (local_colors_) packed |= static_cast<uint8_t>(0x80 | (table_bits - 1));
  out.push_back(packed);
  if (local_colors_) {
    for (int i = 0; i < (1 << table_bits); ++i) {
      const fw::TPaletteEntry& e = item_->ColorTable.Entries[static_cast<size_t>(i)];
      out.insert(out.end(), {e.Red, e.Green, e.Blue});
    }
  }
  out.insert(out.end(), item_->Data.begin(), item_->Data.end());
}

}  // namespace img
