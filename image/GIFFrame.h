#pragma once
// One image of a GIF file. The encoded data and colour table live in a shared
// item record; the bitmap is decoded from them on first need and then kept.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Component.h"
#include "framework/graphics/Bitmap.h"
#include "image/Extension.h"
#include "image/GIFItem.h"

namespace img {

class TGIFImage;
class TGIFReader;

class TGIFFrame : public fw::TPersistent {
 public:
  explicit TGIFFrame(TGIFImage* owner);
  ~TGIFFrame() override;
  TGIFFrame(const TGIFFrame&) = delete;
  TGIFFrame& operator=(const TGIFFrame&) = delete;

  std::string ClassName() const override { return "TGIFFrame"; }
  // Copies another frame (sharing its item record), or makes a frame of a bitmap.
  void Assign(const fw::TPersistent* source) override;
  std::unique_ptr<TGIFFrame> Clone(TGIFImage* owner) const;

  TGIFImage* Owner() const { return owner_; }
  void SetOwner(TGIFImage* owner) { owner_ = owner; }
  const TGIFItem& Item() const { return *item_; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  void SetLeft(int value) { left_ = value; }
  void SetTop(int value) { top_ = value; }
  int Width() const { return item_->Width; }
  int Height() const { return item_->Height; }
  int BitsPerPixel() const { return item_->BitsPerPixel; }
  void SetBitsPerPixel(int value) { item_->BitsPerPixel = value; }
  const TGIFColorTable& ColorTable() const { return item_->ColorTable; }
  bool Interlaced() const { return interlaced_; }
  bool LocalColors() const { return local_colors_; }
  void SetLocalColors(bool value) { local_colors_ = value; }
  fw::TColor TransparentColor() const { return transparent_color_; }
  int AnimateInterval() const { return animate_interval_; }
  int Disposal() const { return disposal_; }
  bool GrayScale() const { return gray_scale_; }
  bool Corrupted() const { return corrupted_; }

  const std::vector<std::unique_ptr<TExtension>>& Extensions() const { return extensions_; }
  // Takes the graphic control and comment blocks gathered before the image.
  void SetExtensions(std::vector<std::unique_ptr<TExtension>> extensions);
  void AddExtension(std::unique_ptr<TExtension> extension);

  // The decoded bitmap (decoded now when it is not yet); raises on bad data.
  const fw::TBitmap& Bitmap() const;
  bool HasBitmap() const { return bitmap_ != nullptr; }
  // Neither a bitmap nor encoded data.
  bool Empty() const { return !bitmap_ && item_->Data.empty(); }

  // Reads the image descriptor, local table and encoded data after the ",".
  void Read(TGIFReader& reader, const TGIFColorTable& global_table, int screen_width,
            int screen_height);
  // Encodes the bitmap when there is no encoded data yet.
  void Encode();
  // The extensions, ",", descriptor, local table and encoded data.
  void Write(std::vector<uint8_t>& out) const;

 private:
  void ApplyGraphicControl(const TExtension& ext);
  void MakeEntryUnique(int index);
  void Decode() const;
  void SetFromBitmap(const fw::TBitmap& source);

  TGIFImage* owner_;
  std::shared_ptr<TGIFItem> item_;
  mutable std::unique_ptr<fw::TBitmap> bitmap_;
  std::vector<std::unique_ptr<TExtension>> extensions_;
  int left_ = 0;
  int top_ = 0;
  bool interlaced_ = false;
  bool local_colors_ = false;
  fw::TColor transparent_color_ = fw::clNone;
  int animate_interval_ = 0;
  int disposal_ = 0;
  bool gray_scale_ = false;
  mutable bool corrupted_ = false;
};

}  // namespace img
