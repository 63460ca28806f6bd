#pragma once
// The band at the top of a page: title, subtitle, an optional image from the
// wizard's HeaderImages and the etched divider along its bottom.
#include "ui/WizardGraphicObject.h"
#include "ui/WizardPageTitle.h"

namespace ui {

class TImageList;

class TWizardPageHeader : public TWizardPageObject {
 public:
  TWizardPageHeader();
  std::string ClassName() const override { return "TWizardPageHeader"; }

  int Height() const { return height_; }
  void SetHeight(int value);
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool value);
  TWizardPageTitle& Title() { return title_; }
  TWizardPageTitle& Subtitle() { return subtitle_; }
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int value);
  int ImageOffset() const { return image_offset_; }
  void SetImageOffset(int value);
  TWizardImageLeftRight ImageAlignment() const { return image_alignment_; }
  void SetImageAlignment(TWizardImageLeftRight value);
  bool ShowDivider() const { return show_divider_; }
  void SetShowDivider(bool value);

  // The page's font changed: the titles take its face while ParentFont is on.
  void PageFontChanged();
  void DrawInto(fw::TCanvas& canvas, fw::TRect& area) override;
  void ImageBounds(const TImageList& images, fw::TRect& band, fw::TRect& image_rect) const;

 protected:
  void Initialize() override;
  void VisibleChanged() override;

 private:
  int height_ = 70;
  bool parent_font_ = true;
  TWizardPageTitle title_;
  TWizardPageTitle subtitle_;
  int image_index_ = -1;
  int image_offset_ = 0;
  TWizardImageLeftRight image_alignment_ = iaRight;
  bool show_divider_ = true;
};

}  // namespace ui
