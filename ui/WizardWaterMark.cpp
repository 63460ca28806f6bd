/*
 * Paints the welcome page's side strip and the framed panel over the content area. The watermark
 * cuts width_ from the left or right of the area it is given and shrinks that area for objects
 * drawn after it. It then fills the strip inside a border and draws its image there. The panel
 * never changes the area; it only frames and fills inside it.
 */
#include "ui/WizardWaterMark.h"

#include "ui/WizardCommon.h"
#include "ui/WizardCustomPage.h"

namespace ui {

TWizardWaterMark::TWizardWaterMark() {
  InitColor(fw::clActiveCaption);
  // Any change to the picture repaints the strip.
  image_.OnChange = [this] { NotifyChanged(); };
}

void TWizardWaterMark::SetAlign(TWizardLeftRight value) {
  if (value == align_) return;
  align_ = value;
  // Side and width decide how much room the rest of the page keeps, so the page is realigned.
  if (Page()) Page()->Realign();
  NotifyChanged();
}

void TWizardWaterMark::SetWidth(int value) {
  if (value == width_) return;
  width_ = value;
  if (Page()) Page()->Realign();
  NotifyChanged();
}

void TWizardWaterMark::SetBorderWidth(int value) {
  if (value == border_width_) return;
  border_width_ = value;
  NotifyChanged();
}

void TWizardWaterMark::VisibleChanged() {
  if (Page()) Page()->Realign();
  NotifyChanged();
}

void TWizardWaterMark::DrawInto(fw::TCanvas& canvas, fw::TRect& area) {
  if (!Visible()) return;
  fw::TRect r = area;
  if (align_ == alLeft) {
    r.Right = area.Left + width_;
    area.Left += width_;
  } else {
    r.Left = area.Right - width_;
    area.Right -= width_;
  }
  // The border pixels keep the page colour already painted under them.
  r = fw::Inflate(r, -border_width_, -border_width_);
  canvas.Brush().Style = fw::TBrushStyle::bsSolid;
  canvas.Brush().Color = Color();
  canvas.FillRect(r);
  image_.Draw(canvas, r);
}

TWizardPagePanel::TWizardPagePanel() { InitVisible(false); }

void TWizardPagePanel::SetBorderWidth(uint16_t value) {
  if (value == border_width_) return;
  border_width_ = value;
  NotifyChanged();
}

void TWizardPagePanel::DrawInto(fw::TCanvas& canvas, fw::TRect& area) {
  // A zero border draws nothing at all, not even an unframed fill.
  if (!Visible() || border_width_ == 0) return;
  fw::TRect r = fw::Inflate(area, -border_width_, -border_width_);
  fw::TRect inner;
  DrawEtchedEdges(canvas, r, kEtchedStyle, inner, esAll);
  if (Color() == fw::clNone) return;
  // Example: a 0..400 wide area with border 7 gets its frame at 7..393 and its fill at 9..391.
  r = fw::Inflate(r, -2, -2);
  canvas.Brush().Style = fw::TBrushStyle::bsSolid;
  canvas.Brush().Color = Color();
  canvas.FillRect(r);
}

}  // namespace ui
