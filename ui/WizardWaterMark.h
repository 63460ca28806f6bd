/*
 * Declares two page objects that draw into a page's area. The watermark strip takes width from one
 * side of that area, so its side, width and visibility setters realign the page. The content panel
 * frames and fills inside the area without taking any of it.
 */
#pragma once
// The welcome page's side band: a coloured strip with an optional picture.
#include "ui/WizardGraphicObject.h"
#include "ui/WizardImage.h"

namespace ui {

class TWizardWaterMark : public TWizardPageObject {
 public:
  TWizardWaterMark();
  std::string ClassName() const override { return "TWizardWaterMark"; }

  TWizardLeftRight Align() const { return align_; }
  void SetAlign(TWizardLeftRight value);
  int Width() const { return width_; }
  void SetWidth(int value);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int value);
  // The image is returned for editing in place; its OnChange repaints the watermark.
  TWizardImage& Image() { return image_; }

  void DrawInto(fw::TCanvas& canvas, fw::TRect& area) override;

 protected:
  void VisibleChanged() override;

 private:
  TWizardLeftRight align_ = alLeft;
  int width_ = 164;
  int border_width_ = 1;
  TWizardImage image_;
};

// The framed panel over a page's content area.
class TWizardPagePanel : public TWizardPageObject {
 public:
  // The panel starts hidden, so pages show no frame until it is made visible.
  TWizardPagePanel();
  std::string ClassName() const override { return "TWizardPagePanel"; }
  uint16_t BorderWidth() const { return border_width_; }
  void SetBorderWidth(uint16_t value);
  void DrawInto(fw::TCanvas& canvas, fw::TRect& area) override;

 private:
  // The frame is inset this far from the area on every side.
  uint16_t border_width_ = 7;
};

}  // namespace ui
