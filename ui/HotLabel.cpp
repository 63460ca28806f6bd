#include "ui/HotLabel.h"

namespace ui {

THotLabel::THotLabel(fw::TComponent* owner) : fw::TLabel(owner) {
  hot_track_font_.SetColor(fw::clBlue);
  hot_track_font_.SetStyle(fw::fsUnderline);
}

void THotLabel::SetHotTrack(bool value) {
  if (value == hot_track_) return;
  hot_track_ = value;
  if (!value) SetHot(false);
}

void THotLabel::SetHot(bool value) {
  if (value == hot_) return;
  hot_ = value;
  Invalidate();
}

void THotLabel::MouseEnter() {
  fw::TLabel::MouseEnter();
  if (hot_track_) SetHot(true);
}

void THotLabel::MouseLeave() {
  fw::TLabel::MouseLeave();
  SetHot(false);
}

void THotLabel::Paint(fw::TCanvas& canvas) {
  if (!hot_) {
    fw::TLabel::Paint(canvas);
    return;
  }
  // The hot font keeps the label's face and size; only its look changes.
  fw::TFont hot = hot_track_font_;
  hot.OnChange = nullptr;
  hot.SetName(Font().Name());
  hot.SetHeight(Font().Height());
  // The user's text colour stays in high contrast; the underline marks it.
  if (fw::HighContrast()) hot.SetColor(Font().Color());
  fw::UseFont(canvas, hot);
  fw::TRect r = ClientRect();
  canvas.Brush().Style = fw::TBrushStyle::bsClear;
  canvas.DrawText(Caption(), r, DrawTextFlags());
}

}  // namespace ui
