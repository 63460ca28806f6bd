#pragma once
// A label that can switch to a second font while the pointer is over it.
// With HotTrack off (the default) it draws like a plain label.
#include "framework/controls/Label.h"

namespace ui {

class THotLabel : public fw::TLabel {
 public:
  explicit THotLabel(fw::TComponent* owner);
  std::string ClassName() const override { return "THotLabel"; }

  bool HotTrack() const { return hot_track_; }
  void SetHotTrack(bool value);
  fw::TFont& HotTrackFont() { return hot_track_font_; }
  void SetHotTrackFont(const fw::TFont& font) { hot_track_font_ = font; }
  bool Hot() const { return hot_; }

  void Paint(fw::TCanvas& canvas) override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  void SetHot(bool value);

  bool hot_track_ = false;
  bool hot_ = false;
  fw::TFont hot_track_font_;
};

}  // namespace ui
