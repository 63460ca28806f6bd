#pragma once
// A text label: Caption drawn with DrawText in the label's font, sized to its
// text while AutoSize is on (only the height with WordWrap).
#include "framework/controls/Control.h"

namespace fw {

class TWinControl;
enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  std::string ClassName() const override { return "TLabel"; }

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  bool ShowAccelChar() const { return show_accel_char_; }
  void SetShowAccelChar(bool value);
  // The control its accelerator focuses.
  TWinControl* FocusControl() const { return focus_control_; }
  void SetFocusControl(TWinControl* control) { focus_control_ = control; }

  void Paint(TCanvas& canvas) override;
  void DescribeAccessible(TAccessibleBuilder& out) override;
  bool DialogChar(char key) override;
  // Resizes to the text now (AutoSize does it on every change).
  void AdjustBounds();

 protected:
  void FontChanged() override;
  void TextChanged() override;
  void Loaded() override;
  unsigned DrawTextFlags() const;

 private:
  bool auto_size_ = true;
  bool word_wrap_ = false;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = TTextLayout::tlTop;
  bool transparent_ = false;
  bool show_accel_char_ = true;
  TWinControl* focus_control_ = nullptr;
};

}  // namespace fw
