/*
 * Holds a picture together with its alignment and layout. A change of alignment or layout, and any
 * change the picture reports, calls OnChange, and Draw hands everything to DrawPicture. The
 * transparent flag is pushed to the current graphic when it is set and after a new picture is
 * assigned.
 */
#include "ui/WizardImage.h"

#include "ui/WizardCommon.h"

namespace ui {

TWizardImage::TWizardImage() {
  picture_.OnChange = [this](fw::TPicture*) { Changed(); };
}

void TWizardImage::SetPicture(const fw::TPicture& picture) {
  // Assign replaces the graphic, so the stored flag has to be applied again to the new one.
  picture_.Assign(&picture);
  ApplyTransparent();
}

void TWizardImage::SetAlignment(TWizardImageAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Changed();
}

void TWizardImage::SetLayout(TWizardImageLayout value) {
  if (value == layout_) return;
  layout_ = value;
  Changed();
}

bool TWizardImage::Transparent() const {
  const fw::TGraphic* graphic = picture_.Graphic();
  return graphic ? graphic->Transparent() : transparent_;
}

void TWizardImage::SetTransparent(bool value) {
  transparent_ = value;
  ApplyTransparent();
}

void TWizardImage::ApplyTransparent() {
  // Metafiles and icons keep their own transparency; this framework has
  // neither, so every graphic takes the flag.
  fw::TGraphic* graphic = picture_.Graphic();
  if (graphic) graphic->SetTransparent(transparent_);
}

void TWizardImage::Draw(fw::TCanvas& canvas, const fw::TRect& rect) const {
  DrawPicture(canvas, picture_.Graphic(), rect, layout_, alignment_);
}

void TWizardImage::Changed() {
  if (OnChange) OnChange();
}

}  // namespace ui
