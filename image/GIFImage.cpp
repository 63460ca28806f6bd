#include "image/GIFImage.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "framework/graphics/Canvas.h"
#include "image/GIFReader.h"
#include "image/TolerateCorruptGif.h"

namespace img {

namespace {

constexpr uint8_t kExtensionIntroducer = '!';
constexpr uint8_t kImageSeparator = ',';
constexpr uint8_t kTrailer = ';';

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

uint8_t NextSeparator(TGIFReader& reader) {
  return reader.AtEnd() ? kTrailer : ScanSeparator(reader);
}

void PutWord(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

int TableBits(int count) {
  int bits = 1;
  while ((1 << bits) < count && bits < 8) ++bits;
  return bits;
}

// log2 of a colour count; 0 when the count is not a power of two from 2 to 256.
int PowerOfTwoBits(int count) {
  for (int bits = 1; bits <= 8; ++bits)
    if (count == (1 << bits)) return bits;
  return 0;
}

}  // namespace

TGIFImage::TGIFImage() : header_(std::make_shared<TGIFData>()) {
  transparent_ = true;
}

TGIFImage::~TGIFImage() = default;

TGIFImage::TGIFImage(const TGIFImage& other) : TGIFImage() {
  Assign(&other);
}

void TGIFImage::Reset() {
  header_ = std::make_shared<TGIFData>();
  frames_.clear();
  corrupted_ = false;
  current_ = -1;
  background_ = fw::clNone;
  repeat_count_ = 1;
  looping_ = false;
  version_ = 0;
  screen_width_ = screen_height_ = 0;
}

void TGIFImage::Clear() {
  Reset();
  Changed();
}

const TGIFFrame* TGIFImage::CurrentFrame() const {
  if (current_ < 0 || current_ >= FrameCount()) return nullptr;
  return frames_[static_cast<size_t>(current_)].get();
}

int TGIFImage::Width() const {
  const TGIFFrame* frame = CurrentFrame();
  return frame ? frame->Bitmap().Width() : 0;
}

int TGIFImage::Height() const {
  const TGIFFrame* frame = CurrentFrame();
  return frame ? frame->Bitmap().Height() : 0;
}

void TGIFImage::SetWidth(int) {
  throw fw::EInvalidGraphicOperation("Cannot change the Size of a GIF image");
}

void TGIFImage::SetHeight(int) {
  throw fw::EInvalidGraphicOperation("Cannot change the Size of a GIF image");
}

bool TGIFImage::Empty() const {
  if (frames_.empty()) return true;
  int index = std::clamp(current_, 0, FrameCount() - 1);
  return frames_[static_cast<size_t>(index)]->Empty();
}

bool TGIFImage::Transparent() const {
  if (!transparent_) return false;
  return std::any_of(frames_.begin(), frames_.end(),
                     [](const auto& f) { return f->TransparentColor() != fw::clNone; });
}

bool TGIFImage::Corrupted() const {
  return corrupted_ ||
         std::any_of(frames_.begin(), frames_.end(), [](const auto& f) { return f->Corrupted(); });
}

void TGIFImage::SetCurrentIndex(int value) {
  current_ = (value >= 0 && value < FrameCount()) ? value : -1;
  Changed();
}

void TGIFImage::SetScreenSize(int width, int height) {
  screen_width_ = width;
  screen_height_ = height;
}

std::vector<fw::TPaletteEntry> TGIFImage::Palette() const {
  const TGIFFrame* frame = CurrentFrame();
  return frame ? frame->Bitmap().Palette() : std::vector<fw::TPaletteEntry>{};
}

void TGIFImage::ReportProgress(fw::TProgressStage stage, int percent,
                               const std::string& message) const {
  // Progress is a notification only; it changes nothing in the picture.
  const_cast<TGIFImage*>(this)->Progress(stage, percent, message);
}

void TGIFImage::Draw(fw::TCanvas& canvas, const fw::TRect& rect) const {
  const TGIFFrame* frame = CurrentFrame();
  if (!frame) return;
  const fw::TBitmap& bitmap = frame->Bitmap();
  fw::TRect source = fw::Bounds(0, 0, bitmap.Width(), bitmap.Height());
  if (transparent_ && frame->TransparentColor() != fw::clNone)
    canvas.StretchDrawTransparent(rect, bitmap, source, frame->TransparentColor());
  else
    canvas.CopyRect(rect, bitmap, source);
}

// ---- reading ----

void TGIFImage::LoadFromStream(fw::TStream& stream) {
  Reset();
  int64_t count = stream.Size() - stream.Position();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  LoadFromBytes(bytes.data(), bytes.size());
}

void TGIFImage::ReadData(fw::TStream& stream) {
  uint8_t count_bytes[4];
  stream.ReadBuffer(count_bytes, 4);
  uint32_t count =
      static_cast<uint32_t>(count_bytes[0]) | (static_cast<uint32_t>(count_bytes[1]) << 8) |
      (static_cast<uint32_t>(count_bytes[2]) << 16) | (static_cast<uint32_t>(count_bytes[3]) << 24);
  Reset();
  // The count comes from the stored data: never trust it for more than the stream holds.
  int64_t available = stream.Size() - stream.Position();
  if (static_cast<int64_t>(count) > available) throw fw::EReadError("Stream read error");
  std::vector<uint8_t> bytes(count);
  if (count) stream.ReadBuffer(bytes.data(), count);
  LoadFromBytes(bytes.data(), bytes.size());
}

void TGIFImage::LoadFromBytes(const uint8_t* data, size_t size) {
  Reset();
  if (size > 0) Parse(data, size);
  if (!frames_.empty()) {
    current_ = 0;
    try {
      frames_.front()->Bitmap();
    } catch (...) {
      frames_.erase(frames_.begin());
      current_ = frames_.empty() ? -1 : 0;
      throw;
    }
  }
  palette_modified_ = true;
  Changed();
}

void TGIFImage::ReadScreen(TGIFReader& reader) {
  std::string signature = reader.ReadString(3);
  if (!SameIgnoringCase(signature, "gif"))
    throw fw::EInvalidGraphicOperation("Unknown GIF version");
  std::string version = reader.ReadString(3);
  if (SameIgnoringCase(version, "87a"))
    version_ = 1;
  else if (SameIgnoringCase(version, "89a"))
    version_ = 2;
  else
    throw fw::EInvalidGraphicOperation("Unknown GIF version");

  screen_width_ = reader.ReadWord();
  screen_height_ = reader.ReadWord();
  uint8_t packed = reader.ReadByte();
  uint8_t background_index = reader.ReadByte();
  header_->AspectRatio = reader.ReadByte();
  header_->BitsPerPixel = (packed & 7) + 1;
  header_->ColorResolution = ((packed >> 4) & 7) + 1;
  if (packed & 0x80) {
    TGIFColorTable& table = header_->ColorTable;
    table.Count = 1 << header_->BitsPerPixel;
    for (int i = 0; i < table.Count; ++i) {
      auto& e = table.Entries[static_cast<size_t>(i)];
      e.Red = reader.ReadByte();
      e.Green = reader.ReadByte();
      e.Blue = reader.ReadByte();
    }
    if (background_index < table.Count) {
      const auto& e = table.Entries[background_index];
      background_ = fw::RGB(e.Red, e.Green, e.Blue);
    }
  }
}

void TGIFImage::Parse(const uint8_t* data, size_t size) {
  TGIFReader reader(data, size);
  ReadScreen(reader);
  try {
    ReadBlocks(reader);
  } catch (const EGIFTruncated&) {
    // A file cut after its images (say inside a trailing comment) still shows
    // what it holds when damage is tolerated; with nothing read, it fails.
    if (!TolerateCorruptGif || frames_.empty()) throw;
    corrupted_ = true;
  }
}

// Extensions and images up to the trailer or the end of the data.
void TGIFImage::ReadBlocks(TGIFReader& reader) {
  std::vector<std::unique_ptr<TExtension>> gathered;
  uint8_t separator = ScanSeparator(reader);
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
          gathered.clear();
          break;
        case TExtensionType::etApplication:
          if (ext->LoopCount(count)) {
            looping_ = true;
            repeat_count_ = count;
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
      auto frame = std::make_unique<TGIFFrame>(this);
      if (header_->ColorTable.Count > 0) {
        int bits = PowerOfTwoBits(header_->ColorTable.Count);
        if (bits == 0)
          throw fw::EInvalidGraphicOperation("Wrong number of colors; must be a power of 2");
        frame->SetBitsPerPixel(bits);
      }
      frame->SetExtensions(std::move(gathered));
      gathered.clear();
      frame->Read(reader, header_->ColorTable, screen_width_, screen_height_);
      frames_.push_back(std::move(frame));
      separator = NextSeparator(reader);
      if (separator != kExtensionIntroducer && separator != kImageSeparator &&
          separator != kTrailer)
        separator = 0;
    } else if (!header_->Comment.empty() || gathered.empty()) {
      if (separator != 0 && separator != kTrailer)
        throw fw::EInvalidGraphicOperation("Stream read error");
    } else {
      // Comments after the last image belong to the file.
      bool first = true;
      for (const auto& ext : gathered) {
        if (ext->Type() != TExtensionType::etComment) continue;
        if (!first) header_->Comment.push_back("\r\n\r\n");
        first = false;
        for (const std::string& line : ext->Data()) header_->Comment.push_back(line);
      }
      gathered.clear();
    }
  }
}

// ---- writing ----

std::vector<uint8_t> TGIFImage::SaveToBytes() const {
  if (frames_.empty()) throw fw::EInvalidGraphicOperation("No GIF Data to write");
  for (const auto& frame : frames_) frame->Encode();

  bool animated = looping_ && frames_.size() > 1;
  bool needs_89a = animated || !header_->Comment.empty() ||
                   std::any_of(frames_.begin(), frames_.end(),
                               [](const auto& f) { return !f->Extensions().empty(); });
  int version = needs_89a ? 2 : std::max(version_, 1);

  const std::string signature = version == 2 ? "GIF89a" : "GIF87a";
  std::vector<uint8_t> out(signature.begin(), signature.end());

  int width = screen_width_, height = screen_height_;
  for (const auto& f : frames_) {
    if (screen_width_ == 0) width = std::max(width, f->Left() + f->Width());
    if (screen_height_ == 0) height = std::max(height, f->Top() + f->Height());
  }
  PutWord(out, width);
  PutWord(out, height);
  const TGIFColorTable& table = header_->ColorTable;
  int bits = TableBits(table.Count);
  uint8_t packed = 0;
  int background_index = 0;
  if (table.Count > 0) {
    int resolution =
        std::clamp(header_->ColorResolution > 0 ? header_->ColorResolution : bits, 1, 8);
    packed = static_cast<uint8_t>(0x80 | ((resolution - 1) << 4) | (bits - 1));
    for (int i = 0; i < table.Count; ++i) {
      const auto& e = table.Entries[static_cast<size_t>(i)];
      if (fw::RGB(e.Red, e.Green, e.Blue) == background_) {
        background_index = i;
        break;
      }
    }
  }
  out.push_back(packed);
  out.push_back(static_cast<uint8_t>(background_index));
  out.push_back(header_->AspectRatio);
  if (table.Count > 0) {
    for (int i = 0; i < (1 << bits); ++i) {
      const auto& e = table.Entries[static_cast<size_t>(i)];
      out.insert(out.end(), {e.Red, e.Green, e.Blue});
    }
  }

  if (animated) {
    static const char kLoopId[] = "NETSCAPE2.0";
    out.insert(out.end(), {kExtensionIntroducer, 0xFF, 11});
    out.insert(out.end(), kLoopId, kLoopId + 11);
    out.insert(out.end(), {3, 1});
    PutWord(out, repeat_count_);
    out.push_back(0);
  }
  for (const auto& frame : frames_) frame->Write(out);

  if (!header_->Comment.empty()) {
    TExtension comment(TExtensionType::etComment);
    comment.SetData(header_->Comment);
    comment.Write(out);
  }
  out.push_back(kTrailer);
  return out;
}

void TGIFImage::SaveToStream(fw::TStream& stream) const {
  std::vector<uint8_t> bytes = SaveToBytes();
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TGIFImage::WriteData(fw::TStream& stream) const {
  std::vector<uint8_t> bytes = SaveToBytes();
  uint32_t count = static_cast<uint32_t>(bytes.size());
  uint8_t count_bytes[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                            static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
  stream.WriteBuffer(count_bytes, 4);
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---- copying ----

void TGIFImage::Assign(const fw::TPersistent* source) {
  if (source == this) return;
  if (source == nullptr) {
    Clear();
    return;
  }
  if (const auto* other = dynamic_cast<const TGIFImage*>(source)) {
    header_ = other->header_;
    frames_.clear();
    for (const auto& f : other->frames_) frames_.push_back(f->Clone(this));
    current_ = other->current_;
    screen_width_ = other->screen_width_;
    screen_height_ = other->screen_height_;
    background_ = other->background_;
    looping_ = other->looping_;
    repeat_count_ = other->repeat_count_;
    corrupted_ = other->corrupted_;
    version_ = other->version_;
    transparent_ = other->transparent_;
    Changed();
    return;
  }
  if (const auto* frame = dynamic_cast<const TGIFFrame*>(source)) {
    Reset();
    if (const TGIFImage* owner = frame->Owner()) {
      header_ = owner->header_;
      screen_width_ = owner->screen_width_;
      screen_height_ = owner->screen_height_;
      background_ = owner->background_;
      version_ = owner->version_;
    }
    frames_.push_back(frame->Clone(this));
    current_ = 0;
    Changed();
    return;
  }
  if (const auto* bitmap = dynamic_cast<const fw::TBitmap*>(source)) {
    Reset();
    auto frame = std::make_unique<TGIFFrame>(this);
    frame->Assign(bitmap);
    header_->ColorTable = frame->ColorTable();
    header_->BitsPerPixel = frame->BitsPerPixel();
    header_->ColorResolution = frame->BitsPerPixel();
    screen_width_ = frame->Width();
    screen_height_ = frame->Height();
    version_ = 1;
    frames_.push_back(std::move(frame));
    current_ = 0;
    Changed();
    return;
  }
  fw::TGraphic::Assign(source);
}

TGIFFrame& TGIFImage::Add(const fw::TPersistent* source) {
  auto frame = std::make_unique<TGIFFrame>(this);
  if (const auto* picture = dynamic_cast<const TGIFImage*>(source)) {
    const TGIFFrame* current = picture->CurrentFrame();
    if (!current) throw fw::EInvalidGraphicOperation("No GIF Data to write");
    frame->Assign(current);
  } else {
    frame->Assign(source);
  }
  if (header_->ColorTable.Count == 0 && !frame->LocalColors()) {
    header_->ColorTable = frame->ColorTable();
    header_->BitsPerPixel = frame->BitsPerPixel();
    header_->ColorResolution = frame->BitsPerPixel();
  } else if (!(frame->ColorTable() == header_->ColorTable)) {
    frame->SetLocalColors(true);
  }
  if (screen_width_ < frame->Left() + frame->Width())
    screen_width_ = frame->Left() + frame->Width();
  if (screen_height_ < frame->Top() + frame->Height())
    screen_height_ = frame->Top() + frame->Height();
  frames_.push_back(std::move(frame));
  version_ = frames_.size() > 1 ? 2 : 1;
  if (current_ < 0) current_ = 0;
  Changed();
  return *frames_.back();
}

void TGIFImage::AssignTo(fw::TBitmap& dest) const {
  const TGIFFrame* frame = CurrentFrame();
  if (!frame) {
    dest.SetSize(0, 0);
    return;
  }
  dest = frame->Bitmap();
  if (frame->TransparentColor() != fw::clNone) {
    dest.SetTransparentColor(frame->TransparentColor());
    dest.SetTransparent(true);
  }
}

// ---- registration ----

namespace {

unsigned& ClipboardFormatNumber() {
  static unsigned number = 0;
  return number;
}

}  // namespace

unsigned GIFClipboardFormat() {
  return ClipboardFormatNumber();
}

void RegisterGIFImage() {
  ClipboardFormatNumber() = fw::RegisterClipboardFormat("GIF Image");
  fw::RegisterGraphicClass("TGIFImage", [] { return std::make_unique<TGIFImage>(); });
  fw::RegisterFileFormat("gif", "CompuServe GIF Image", "TGIFImage");
}

void UnregisterGIFImage() {
  fw::UnregisterGraphicClass("TGIFImage");
}

}  // namespace img
