#pragma once
// The GIF picture class: reads GIF 87a/89a files into frames, decodes a frame
// on first need, draws the current frame and writes GIF files.
//
// Call order: load (stream, stored form or bytes), then draw or ask for sizes;
// the first frame is decoded during the load, the others when first used.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Graphic.h"
#include "image/GIFData.h"
#include "image/GIFFrame.h"

namespace img {

class TGIFImage : public fw::TGraphic {
 public:
  TGIFImage();
  ~TGIFImage() override;
  TGIFImage(const TGIFImage& other);
  TGIFImage& operator=(const TGIFImage&) = delete;

  std::string ClassName() const override { return "TGIFImage"; }
  int Width() const override;
  int Height() const override;
  // The size is that of the frames: setting it raises "Cannot change the Size of a GIF image".
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  bool Empty() const override;
  bool Transparent() const override;

  void Draw(fw::TCanvas& canvas, const fw::TRect& rect) const override;
  void LoadFromStream(fw::TStream& stream) override;  // from the position to the end
  void SaveToStream(fw::TStream& stream) const override;
  // Stored form: 32-bit little-endian byte count, then the GIF bytes.
  void ReadData(fw::TStream& stream) override;
  void WriteData(fw::TStream& stream) const override;
  std::unique_ptr<fw::TGraphic> Clone() const override {
    return std::make_unique<TGIFImage>(*this);
  }
  // From a GIF picture, a frame, a bitmap, or nothing (clears).
  void Assign(const fw::TPersistent* source) override;
  // The current frame's bitmap, transparent when the frame has a transparent colour.
  void AssignTo(fw::TBitmap& dest) const;

  void LoadFromBytes(const uint8_t* data, size_t size);
  std::vector<uint8_t> SaveToBytes() const;
  void Clear();

  // Equal pictures share one header record.
  bool operator==(const TGIFImage& other) const { return header_ == other.header_; }

  TGIFData& Header() { return *header_; }
  const TGIFData& Header() const { return *header_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  TGIFFrame& Frames(int index) const { return *frames_.at(static_cast<size_t>(index)); }
  // Appends a frame made from a GIF frame, a GIF picture's current frame or a bitmap.
  TGIFFrame& Add(const fw::TPersistent* source);

  int CurrentIndex() const { return current_; }
  void SetCurrentIndex(int value);
  int ScreenWidth() const { return screen_width_; }
  int ScreenHeight() const { return screen_height_; }
  void SetScreenSize(int width, int height);
  fw::TColor BackgroundColor() const { return background_; }
  void SetBackgroundColor(fw::TColor value) { background_ = value; }
  bool Looping() const { return looping_; }
  void SetLooping(bool value) { looping_ = value; }
  int RepeatCount() const { return repeat_count_; }
  void SetRepeatCount(int value) { repeat_count_ = value; }
  bool Corrupted() const;
  int Version() const { return version_; }  // 0 none, 1 "87a", 2 "89a"
  void SetVersion(int value) { version_ = value; }
  bool PaletteModified() const { return palette_modified_; }
  void SetPaletteModified(bool value) { palette_modified_ = value; }
  // The palette of the current frame's bitmap; empty without frames.
  std::vector<fw::TPaletteEntry> Palette() const;

  // Progress of decoding and encoding, reported by the frames.
  bool HasProgressHandler() const { return static_cast<bool>(OnProgress); }
  void ReportProgress(fw::TProgressStage stage, int percent, const std::string& message) const;

 private:
  friend class TGIFImageReader;
  friend class TGIFImageWriter;

  void Reset();
  const TGIFFrame* CurrentFrame() const;

  std::shared_ptr<TGIFData> header_;
  std::vector<std::unique_ptr<TGIFFrame>> frames_;
  int current_ = -1;
  int screen_width_ = 0;
  int screen_height_ = 0;
  fw::TColor background_ = fw::clNone;
  bool looping_ = false;
  int repeat_count_ = 1;
  bool corrupted_ = false;
  int version_ = 0;
  bool palette_modified_ = false;
};

// Registers the picture class ("TGIFImage"), the "gif" file format and the
// "GIF Image" clipboard format; the program calls it once at start.
void RegisterGIFImage();
void UnregisterGIFImage();
// The clipboard format number of GIF pictures (0 before registration).
unsigned GIFClipboardFormat();

}  // namespace img
