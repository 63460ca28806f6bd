#pragma once
// A picture with its placement, as the page and the watermark draw it.
#include <functional>

#include "framework/graphics/Graphic.h"
#include "ui/WizardTypes.h"

namespace ui {

class TWizardImage : public fw::TPersistent {
 public:
  TWizardImage();
  std::string ClassName() const override { return "TWizardImage"; }

  fw::TPicture& Picture() { return picture_; }
  const fw::TPicture& Picture() const { return picture_; }
  void SetPicture(const fw::TPicture& picture);
  TWizardImageAlignment Alignment() const { return alignment_; }
  void SetAlignment(TWizardImageAlignment value);
  TWizardImageLayout Layout() const { return layout_; }
  void SetLayout(TWizardImageLayout value);
  // The loaded graphic's own transparency, else the stored flag.
  bool Transparent() const;
  void SetTransparent(bool value);

  // Draws the picture into rect by Layout and Alignment.
  void Draw(fw::TCanvas& canvas, const fw::TRect& rect) const;

  // Called on every visible change (the owner repaints).
  std::function<void()> OnChange;

 private:
  void Changed();
  void ApplyTransparent();

  fw::TPicture picture_;
  TWizardImageAlignment alignment_ = iaStretch;
  TWizardImageLayout layout_ = ilStretch;
  bool transparent_ = false;
};

}  // namespace ui
