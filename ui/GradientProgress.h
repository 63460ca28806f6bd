#pragma once
// A progress bar filled from the left as one strip or as blocks, in a colour
// gradient, with an optional text. It renders into its own bitmap only when
// the picture changes, and then puts itself on the screen at once, so it
// follows a long operation that keeps the GUI thread busy.
#include <cstdint>
#include <string>

#include "framework/controls/Control.h"
#include "framework/graphics/Bitmap.h"

namespace ui {

enum TTextOption : uint8_t { toCaption, toFormat, toNoText, toPercent };
enum TProgressBorderStyle : uint8_t { bsNone, bsSingle };

class TGradientProgress : public fw::TGraphicControl {
 public:
  explicit TGradientProgress(fw::TComponent* owner);
  std::string ClassName() const override { return "TGradientProgress"; }

  int32_t Minimum() const { return minimum_; }
  void SetMinimum(int32_t value);
  int32_t Maximum() const { return maximum_; }
  void SetMaximum(int32_t value);
  int32_t Position() const { return position_; }
  void SetPosition(int32_t value);
  int32_t Step() const { return step_; }
  void SetStep(int32_t value) { step_ = value; }
  fw::TColor StartColor() const { return start_color_; }
  void SetStartColor(fw::TColor value);
  fw::TColor EndColor() const { return end_color_; }
  void SetEndColor(fw::TColor value);
  bool Solid() const { return solid_; }
  void SetSolid(bool value);
  bool GradientBlocks() const { return gradient_blocks_; }
  void SetGradientBlocks(bool value);
  TTextOption TextOption() const { return text_option_; }
  void SetTextOption(TTextOption value);
  bool TextCentered() const { return text_centered_; }
  void SetTextCentered(bool value);
  TProgressBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TProgressBorderStyle value);

  // (Position - Minimum) * 100 / (Maximum - Minimum), 0 for an empty range.
  int Percent() const;
  // Filled pixels of the inner width (blocks rounded as drawn).
  int FillWidth() const { return fill_width_; }
  // The text the bar shows now.
  std::string DisplayText() const;
  // How many times the picture was drawn (for measuring).
  int RenderCount() const { return render_count_; }
  const fw::TBitmap& Bitmap() const { return bitmap_; }

  void Paint(fw::TCanvas& canvas) override;
  void DescribeAccessible(fw::TAccessibleBuilder& out) override;
  void SysColorChange() override;

 protected:
  void ColorChanged() override;
  void FontChanged() override;
  void TextChanged() override;
  void Loaded() override;

 private:
  void RangeChanged(int old_percent);
  void ResolveColors();
  void Invalidated();
  void ComputeGeometry();
  void Render();
  void DrawSolidFill(fw::TCanvas& canvas, int height);
  void DrawBlockFill(fw::TCanvas& canvas, int height);
  void DrawUnfilled(fw::TCanvas& canvas, int width, int height);
  void DrawLabel(fw::TCanvas& canvas, int width, int height);
  void DrawBorder(fw::TCanvas& canvas, int width, int height);

  int32_t minimum_ = 0;
  int32_t maximum_ = 100;
  int32_t position_ = 0;
  int32_t step_ = 10;
  fw::TColor start_color_ = fw::clWhite;
  fw::TColor end_color_ = fw::clBlack;
  bool solid_ = false;
  bool gradient_blocks_ = false;
  TTextOption text_option_ = toNoText;
  bool text_centered_ = false;
  TProgressBorderStyle border_style_ = bsNone;

  fw::TBitmap bitmap_;
  fw::TDisplayScale scale_;  // of the canvas it was last painted on
  fw::TColor start_rgb_ = fw::clWhite;
  fw::TColor end_rgb_ = fw::clBlack;
  int fill_width_ = 0;
  int block_width_ = 0;
  int block_count_ = 0;
  bool partial_block_ = false;
  int partial_width_ = 0;
  bool needs_render_ = true;
  bool in_paint_ = false;
  int render_count_ = 0;
};

}  // namespace ui
