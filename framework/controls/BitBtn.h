#pragma once
// Push buttons: TButton (caption with an "&" accelerator, default and cancel
// roles, a modal result for its form) and TBitBtn (with a glyph left of the
// caption). Space or Enter presses a focused button.
#include "framework/controls/WinControl.h"
#include "framework/graphics/Bitmap.h"

namespace fw {

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  std::string ClassName() const override { return "TButton"; }

  // Enter presses the default button, Escape the cancel button.
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int value) { modal_result_ = value; }

  // Sets the form's ModalResult (when not 0), then fires OnClick.
  void Click() override;
  // Clicks when the button is visible and enabled (as a key press does).
  void Press();
  bool Pressed() const { return pressed_; }

  void DescribeAccessible(TAccessibleBuilder& out) override;
  void Paint(TCanvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint32_t& key, TShiftState shift) override;
  bool DialogChar(char key) override;
  void DoEnter() override;
  void DoExit() override;

 protected:
  // The face: frame, background and focus mark; the content area is left.
  TRect PaintFace(TCanvas& canvas);
  virtual void PaintContent(TCanvas& canvas, const TRect& area);
  bool ShowsAsDefault() const;

 private:
  bool default_ = false;
  bool cancel_ = false;
  int modal_result_ = 0;
  bool pressed_ = false;
  bool mouse_down_ = false;
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* owner);
  std::string ClassName() const override { return "TBitBtn"; }

  // The glyph holds NumGlyphs images side by side (up, disabled, down, ...);
  // the first is used, the second when disabled if present.
  const TBitmap& Glyph() const { return glyph_; }
  void SetGlyph(const TBitmap& glyph);
  int NumGlyphs() const { return num_glyphs_; }
  void SetNumGlyphs(int value);
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind value) { kind_ = value; }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  // Pixels between glyph and caption; Margin -1 centres glyph and caption.
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);
  int Margin() const { return margin_; }
  void SetMargin(int value);

 protected:
  void PaintContent(TCanvas& canvas, const TRect& area) override;

 private:
  TBitmap glyph_;
  int num_glyphs_ = 1;
  TBitBtnKind kind_ = TBitBtnKind::bkCustom;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
  int spacing_ = 4;
  int margin_ = -1;
};

}  // namespace fw
