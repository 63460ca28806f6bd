/*
 * Keeps a GIF picture as a shared header record, frames owned through unique pointers, and the
 * index of the current frame, which drawing, sizes, palette and AssignTo all read. Loading goes
 * through LoadFromBytes, which parses with TGIFImageReader; saving goes through TGIFImageWriter.
 * Frames report decode and encode progress back through ReportProgress. Reset empties the state
 * without notice, while the public changers end by calling Changed.
 */
#include "image/GIFImage.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "framework/graphics/Canvas.h"
#include "image/GIFImageReader.h"
#include "image/GIFImageWriter.h"

namespace img {

TGIFImage::TGIFImage() : header_(std::make_shared<TGIFData>()) {
  // transparent_ belongs to the graphic base; Transparent() also needs a frame with a transparent
  // colour.
  transparent_ = true;
}

TGIFImage::~TGIFImage() = default;

TGIFImage::TGIFImage(const TGIFImage& other) : TGIFImage() {
  Assign(&other);
}

void TGIFImage::Reset() {
  // Reset leaves transparent_ and palette_modified_ as they are and sends no change notice; Clear
  // adds the notice.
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
  // The size comes from the decoded bitmap, so asking for it may decode the frame and raise on bad
  // data.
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
  // With no current frame (-1), the first frame decides.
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
  // Any index outside the frames, such as FrameCount(), selects no frame.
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
  // Transparent drawing happens only when the picture allows it and the frame has a colour to
  // leave out; otherwise the bitmap is copied into rect.
  if (transparent_ && frame->TransparentColor() != fw::clNone)
    canvas.StretchDrawTransparent(rect, bitmap, source, frame->TransparentColor());
  else
    canvas.CopyRect(rect, bitmap, source);
}

// ---- copying ----

void TGIFImage::Assign(const fw::TPersistent* source) {
  if (source == this) return;
  if (source == nullptr) {
    Clear();
    return;
  }
  if (const auto* other = dynamic_cast<const TGIFImage*>(source)) {
    // The header is shared, and each frame is cloned with this picture as owner, so the clones
    // share their item records with the source frames.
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
    // The frame's owner, if any, supplies the header and screen settings, so the one-frame picture
    // writes with the same header and screen.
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
    // A picture made from a bitmap uses the frame's table as the global one and is version 1.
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
    // Only the current frame of a whole picture is taken; a picture with no current frame raises.
    const TGIFFrame* current = picture->CurrentFrame();
    if (!current) throw fw::EInvalidGraphicOperation("No GIF Data to write");
    frame->Assign(current);
  } else {
    frame->Assign(source);
  }
  // The first frame without local colours supplies the global table when the header has none; any
  // frame whose table differs from the header's is marked to write a local one.
  if (header_->ColorTable.Count == 0 && !frame->LocalColors()) {
    header_->ColorTable = frame->ColorTable();
    header_->BitsPerPixel = frame->BitsPerPixel();
    header_->ColorResolution = frame->BitsPerPixel();
  } else if (!(frame->ColorTable() == header_->ColorTable)) {
    frame->SetLocalColors(true);
  }
  // The screen grows to cover each frame: a 100-wide frame at left 20 makes it at least 120 wide.
  if (screen_width_ < frame->Left() + frame->Width())
    screen_width_ = frame->Left() + frame->Width();
  if (screen_height_ < frame->Top() + frame->Height())
    screen_height_ = frame->Top() + frame->Height();
  frames_.push_back(std::move(frame));
  // The version becomes 2 (89a) once there are two frames, and 1 otherwise.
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

void TGIFImage::LoadFromStream(fw::TStream& stream) {
  Reset();
  // A stream positioned past its end gives a negative count, which is read as no bytes.
  int64_t count = stream.Size() - stream.Position();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  LoadFromBytes(bytes.data(), bytes.size());
}

void TGIFImage::ReadData(fw::TStream& stream) {
  uint8_t count_bytes[4];
  stream.ReadBuffer(count_bytes, 4);
  // The count is little-endian: bytes 10 01 00 00 give 0x110 = 272.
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
  if (size > 0) TGIFImageReader(*this).Parse(data, size);
  if (!frames_.empty()) {
    current_ = 0;
    try {
      // The first frame is decoded now, so bad data raises during the load. If it fails, that
      // frame is removed and the next one, if any, becomes current before the exception goes on.
      frames_.front()->Bitmap();
    } catch (...) {
      frames_.erase(frames_.begin());
      current_ = frames_.empty() ? -1 : 0;
      throw;
    }
  }
  // This is set even when no frames were read.
  palette_modified_ = true;
  Changed();
}

std::vector<uint8_t> TGIFImage::SaveToBytes() const {
  return TGIFImageWriter(*this).Write();
}

void TGIFImage::SaveToStream(fw::TStream& stream) const {
  std::vector<uint8_t> bytes = SaveToBytes();
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TGIFImage::WriteData(fw::TStream& stream) const {
  std::vector<uint8_t> bytes = SaveToBytes();
  uint32_t count = static_cast<uint32_t>(bytes.size());
  // The count is written in the same little-endian form that ReadData reads back.
  uint8_t count_bytes[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                            static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
  stream.WriteBuffer(count_bytes, 4);
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace img
