/*
 * Draws a progress bar into an off-screen bitmap and copies it to the screen. Setters change the
 * range, colours or style and then call ComputeGeometry, which turns the position into a fill
 * width, snapped to whole blocks unless the bar is solid. Render redraws the bitmap only when
 * needs_render_ is set. Paint renders again when the canvas scale or client size no longer matches
 * the bitmap, then copies the bitmap. Outside a paint, Render presents at once through Repaint.
 * Percent feeds both the label and the accessible value.
 */
#include "ui/GradientProgress.h"

#include "framework/controls/AccessibleTree.h"
#include <algorithm>
#include <cmath>

#include "framework/controls/Paint3D.h"
#include "framework/core/Exception.h"
#include "framework/core/SysUtils.h"

namespace ui {
namespace {

// Channels are doubles, so per-column gradient steps keep their fractions.
struct Channels {
  double r, g, b;
};

Channels ToChannels(fw::TColor rgb) { return {double(fw::GetRValue(rgb)), double(fw::GetGValue(rgb)), double(fw::GetBValue(rgb))}; }

// Nearest integer, ties to even (the default rounding mode).
uint8_t Round(double v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

fw::TColor Mix(const Channels& c) { return fw::RGB(Round(c.r), Round(c.g), Round(c.b)); }

// Covers columns left to right-1 and rows 1 to height-2, leaving the outer border pixels to
// DrawBorder.
void FillColumns(fw::TCanvas& canvas, int left, int right, int height, fw::TColor color) {
  canvas.Brush().Style = fw::TBrushStyle::bsSolid;
  canvas.Brush().Color = color;
  canvas.FillRect(fw::Rect(left, 1, right, height - 1));
}

}  // namespace

TGradientProgress::TGradientProgress(fw::TComponent* owner) : fw::TGraphicControl(owner) {
  // The default size is 150 x 15; the position stays as it is.
  SetBounds(Left(), Top(), 150, 15);
  SetOpaque(true);
  SetColor(fw::clWindow);
  SetParentColor(true);
}

// The products below use 64 bits: a firmware image of any size up to 2 GiB
// must still give a correct bar and percentage.
int TGradientProgress::Percent() const {
  // An empty range shows 0% instead of dividing by zero.
  if (maximum_ == minimum_) return 0;
  int64_t done = int64_t(position_) - minimum_;
  int64_t range = int64_t(maximum_) - minimum_;
  // Min 0, max 2000000000, position 1999999999: done*100 fits in 64 bits and gives 99, so
  // truncation shows 100 only at the maximum.
  return static_cast<int>(done * 100 / range);
}

void TGradientProgress::SetPosition(int32_t value) {
  if (value == position_) return;
  int old_percent = Percent();
  // std::max keeps the clamp's lower bound at or below its upper bound.
  position_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
  RangeChanged(old_percent);
}

void TGradientProgress::SetMaximum(int32_t value) {
  if (value == maximum_) return;
  int old_percent = Percent();
  // The maximum never drops below the minimum, and the position follows it down.
  maximum_ = std::max(value, minimum_);
  if (position_ > maximum_) position_ = maximum_;
  RangeChanged(old_percent);
}

void TGradientProgress::SetMinimum(int32_t value) {
  if (value == minimum_) return;
  int old_percent = Percent();
  // The minimum never rises above the maximum, and the position follows it up.
  minimum_ = std::min(value, maximum_);
  if (position_ < minimum_) position_ = minimum_;
  RangeChanged(old_percent);
}

void TGradientProgress::RangeChanged(int old_percent) {
  // Only a shown percentage that moved, or a new fill width, costs drawing.
  bool shows_percent = text_option_ == toFormat || text_option_ == toPercent;
  // A percentage that is not shown costs no redraw; ComputeGeometry asks for one itself when the
  // fill width changes.
  if (shows_percent && Percent() != old_percent) needs_render_ = true;
  ComputeGeometry();
  // Render does nothing unless a flag was set, so a change that moves neither text nor fill draws
  // nothing.
  Render();
}

void TGradientProgress::Invalidated() {
  needs_render_ = true;
  Render();
}

void TGradientProgress::SetStartColor(fw::TColor value) {
  if (value == start_color_) return;
  start_color_ = value;
  ResolveColors();
  Invalidated();
}

void TGradientProgress::SetEndColor(fw::TColor value) {
  if (value == end_color_) return;
  end_color_ = value;
  ResolveColors();
  Invalidated();
}

void TGradientProgress::SetSolid(bool value) {
  if (value == solid_) return;
  solid_ = value;
  needs_render_ = true;
  ComputeGeometry();
  Render();
}

void TGradientProgress::SetGradientBlocks(bool value) {
  if (value == gradient_blocks_) return;
  gradient_blocks_ = value;
  // Gradient blocks matter only in block mode.
  if (!solid_) Invalidated();
}

void TGradientProgress::SetTextOption(TTextOption value) {
  if (value == text_option_) return;
  text_option_ = value;
  Invalidated();
}

void TGradientProgress::SetTextCentered(bool value) {
  if (value == text_centered_) return;
  text_centered_ = value;
  if (text_option_ != toNoText) Invalidated();
}

void TGradientProgress::SetBorderStyle(TProgressBorderStyle value) {
  if (value == border_style_) return;
  border_style_ = value;
  Invalidated();
}

void TGradientProgress::ColorChanged() { Invalidated(); }

void TGradientProgress::SysColorChange() {
  ResolveColors();
  Invalidated();
}

// In high contrast the bar is one plain highlight, as the system's own bar.
void TGradientProgress::ResolveColors() {
  // Colours are resolved to RGB here, so Render compares and mixes plain values.
  start_rgb_ = fw::ColorToRGB(fw::HighContrast() ? fw::clHighlight : start_color_);
  end_rgb_ = fw::ColorToRGB(fw::HighContrast() ? fw::clHighlight : end_color_);
}

void TGradientProgress::FontChanged() {
  // The bitmap's canvas takes the control's font, which text measurement relies on.
  fw::UseFont(bitmap_.Canvas(), Font());
  if (text_option_ != toNoText) Invalidated();
}

void TGradientProgress::TextChanged() {
  if (text_option_ == toCaption || text_option_ == toFormat) Invalidated();
}

void TGradientProgress::Loaded() {
  fw::TGraphicControl::Loaded();
  fw::UseFont(bitmap_.Canvas(), Font());
  needs_render_ = true;
  ComputeGeometry();
  Render();
}

void TGradientProgress::ComputeGeometry() {
  const int width = ClientWidth(), height = ClientHeight();
  // Skipped while loading, for an empty range, or when the client has no room for a border pixel
  // on each side; the last fill width stays.
  if (IsLoading() || maximum_ == minimum_ || width < 2) return;
  const int inner = width - 2;
  // The fill spans the inner width, which is the client width less two border pixels: inner 148 at
  // position 50 of 0..100 gives 74.
  int64_t w = int64_t(inner) * (int64_t(position_) - minimum_) / (int64_t(maximum_) - minimum_);
  if (!solid_) {
    // The block pitch is two thirds of the height: height 15 gives 10, nine coloured columns and
    // one gap.
    const int b = 2 * height / 3;
    block_width_ = b;
    if (b == 0) {
      w = 0;
      block_count_ = 0;
      partial_block_ = false;
    } else {
      // Inner 148, pitch 10: w 74 has rem 4, not past half of 10, so 7 blocks, 70 wide; w 76 has
      // rem 6, so 8 blocks, 80 wide.
      int count = static_cast<int>(w / b);
      int space = std::min(inner - count * b, b);
      int rem = static_cast<int>(w % b);
      // A started block shows whole past its half; the last one that does
      // not fit whole ends at the inner right edge.
      if (2 * rem > space) {
        ++count;
        // Near the end, w 145 gives count 14, space 8 and rem 5; 10 > 8 adds a 15th block that is
        // partial, 8 wide, and the fill reaches 148.
        partial_block_ = space < b;
        partial_width_ = space;
        w = partial_block_ ? inner : int64_t(count) * b;
      } else {
        partial_block_ = false;
        w = int64_t(count) * b;
      }
      block_count_ = count;
    }
  }
  // Renders only when the snapped width changes; in block mode it often stays put while the
  // position moves within a block.
  if (w != fill_width_) {
    fill_width_ = static_cast<int>(w);
    needs_render_ = true;
    Render();
  }
}

std::string TGradientProgress::DisplayText() const {
  switch (text_option_) {
    case toCaption: return Caption();
    case toFormat:
      try {
        // The caption acts as a format with Percent() as its one argument.
        return fw::Format(Caption(), {Percent()});
      } catch (const fw::EConvertError&) {
        return Caption();  // a caption that is no format shows as it is
      }
    case toNoText: return {};
    case toPercent: return std::to_string(Percent()) + "%";
  }
  return {};
}

void TGradientProgress::Render() {
  // The flag is cleared even when the size check below returns, so an empty control waits for the
  // next change or Paint.
  if (!needs_render_ || IsLoading()) return;
  needs_render_ = false;
  const int width = ClientWidth(), height = ClientHeight();
  if (width <= 0 || height <= 0) return;
  // At the scale of the form it shows on, so that its text and edges are
  // as sharp as the rest of the page.
  bitmap_.SetSize(scale_.ToDevice(width), scale_.ToDevice(height));
  fw::TCanvas& canvas = bitmap_.Canvas();
  canvas.SetScale(scale_);
  if (solid_) {
    DrawSolidFill(canvas, height);
  } else {
    DrawBlockFill(canvas, height);
  }
  // Fill, then the unfilled rest, then the label over both, then the border over the outer pixels.
  DrawUnfilled(canvas, width, height);
  DrawLabel(canvas, width, height);
  DrawBorder(canvas, width, height);
  ++render_count_;
  // Straight to the screen: the thread may not dispatch a paint for a while.
  if (!in_paint_) Repaint();
}

void TGradientProgress::DrawSolidFill(fw::TCanvas& canvas, int height) {
  const int w = fill_width_;
  if (w <= 0) return;
  if (start_rgb_ == end_rgb_) {
    // Columns 1 to w are filled, x = 1 being the first column inside the border.
    FillColumns(canvas, 1, w + 1, height, start_rgb_);
    return;
  }
  Channels start = ToChannels(start_rgb_), end = ToChannels(end_rgb_);
  // Column i gets start + i*step, so over w columns the colour runs from start_rgb_ to one step
  // short of end_rgb_.
  Channels step{(end.r - start.r) / w, (end.g - start.g) / w, (end.b - start.b) / w};
  for (int i = 0; i < w; ++i) {
    Channels c{start.r + i * step.r, start.g + i * step.g, start.b + i * step.b};
    FillColumns(canvas, i + 1, i + 2, height, Mix(c));
  }
}

void TGradientProgress::DrawBlockFill(fw::TCanvas& canvas, int height) {
  const int w = fill_width_, b = block_width_;
  if (w <= 0 || b <= 0) return;
  // A partial block is the last one counted in block_count_ and is drawn on its own,
  // partial_width_ wide.
  const int full = partial_block_ ? block_count_ - 1 : block_count_;
  int x = 1;
  if (start_rgb_ == end_rgb_) {
    // Each block fills b-1 columns; its b-th column is the gap.
    for (int k = 0; k < full; ++k, x += b) FillColumns(canvas, x, x + b - 1, height, start_rgb_);
    if (partial_block_) FillColumns(canvas, x, x + partial_width_, height, start_rgb_);
  } else {
    Channels run = ToChannels(start_rgb_), end = ToChannels(end_rgb_);
    Channels step{(end.r - run.r) / w, (end.g - run.g) / w, (end.b - run.b) / w};
    // run carries the colour along x, one step per column, so the gradient stays continuous across
    // blocks and gaps.
    auto advance = [&](int times) {
      run.r += times * step.r;
      run.g += times * step.g;
      run.b += times * step.b;
    };
    for (int k = 0; k < full; ++k, x += b) {
      if (gradient_blocks_) {
        for (int c = 0; c < b - 1; ++c) {
          FillColumns(canvas, x + c, x + c + 1, height, Mix(run));
          advance(1);
        }
        advance(1);  // the gap column
      } else {
        FillColumns(canvas, x, x + b - 1, height, Mix(run));
        // A flat block takes one colour but still advances a whole pitch, so later blocks keep
        // their place in the gradient.
        advance(b);
      }
    }
    if (partial_block_) {
      if (gradient_blocks_) {
        for (int c = 0; c < partial_width_; ++c) {
          FillColumns(canvas, x + c, x + c + 1, height, Mix(run));
          advance(1);
        }
      } else {
        FillColumns(canvas, x, x + partial_width_, height, Mix(run));
      }
    }
  }
  // The gaps, at x = k*b just after each full block, take the background colour.
  for (int k = 1; k <= full; ++k) FillColumns(canvas, k * b, k * b + 1, height, Color());
}

void TGradientProgress::DrawUnfilled(fw::TCanvas& canvas, int width, int height) {
  // Columns from the fill's end to the inner right edge take the background colour.
  if (fill_width_ < width - 2) FillColumns(canvas, fill_width_ + 1, width - 1, height, Color());
}

void TGradientProgress::DrawLabel(fw::TCanvas& canvas, int width, int height) {
  std::string text = DisplayText();
  if (text.empty()) return;
  fw::UseFont(canvas, Font());
  fw::TSize size = canvas.TextExtent(text);
  // Centred on the whole bar or on the filled part only, and never left of 0.
  int x = std::max(0, ((text_centered_ ? width : fill_width_) - size.cx) / 2);
  int y = std::max(0, (height - size.cy) / 2);
  canvas.Brush().Style = fw::TBrushStyle::bsClear;
  if (!fw::HighContrast()) {
    canvas.TextOut(x, y, text);
    return;
  }
  // Over the highlight fill the text takes the highlight's text colour, as
  // selected text does; beside it, the bar's own.
  fw::TFont over_fill = Font();
  over_fill.OnChange = nullptr;
  over_fill.SetColor(fw::clHighlightText);
  canvas.Save();
  // Two clipped passes: up to column fill_width_ in the highlight text colour, the rest in the
  // font's own colour.
  canvas.IntersectClipRect(fw::Rect(0, 0, fill_width_ + 1, height));
  fw::UseFont(canvas, over_fill);
  canvas.TextOut(x, y, text);
  canvas.Restore();
  canvas.Save();
  canvas.IntersectClipRect(fw::Rect(fill_width_ + 1, 0, width, height));
  fw::UseFont(canvas, Font());
  canvas.TextOut(x, y, text);
  canvas.Restore();
}

void TGradientProgress::DrawBorder(fw::TCanvas& canvas, int width, int height) {
  fw::TRect r = fw::Rect(0, 0, width, height);
  if (border_style_ == bsSingle) {
    fw::Frame3D(canvas, r, fw::clBtnFace, fw::clBtnFace);
    fw::Frame3D(canvas, r, fw::clBtnShadow, fw::clBtnHighlight);
    fw::Frame3D(canvas, r, fw::cl3DDkShadow, fw::clBtnFace);
    return;
  }
  // Without the single style, a one-pixel frame in the background colour covers the edge.
  canvas.Brush().Style = fw::TBrushStyle::bsSolid;
  canvas.Brush().Color = Color();
  canvas.FrameRect(r);
}

void TGradientProgress::Paint(fw::TCanvas& canvas) {
  const int width = ClientWidth(), height = ClientHeight();
  // A scale or size that differs from the last render means the bitmap no longer fits.
  if (!(canvas.Scale() == scale_) || bitmap_.Width() != scale_.ToDevice(width) ||
      bitmap_.Height() != scale_.ToDevice(height)) {
    scale_ = canvas.Scale();
    // The paint that follows copies the new picture; no second present.
    in_paint_ = true;
    needs_render_ = true;
    ComputeGeometry();
    Render();
    in_paint_ = false;
  }
  // Below 3 pixels there is no inner area to show.
  if (width < 3 || height < 3) return;
  // Copies the device-scaled bitmap into the logical client rectangle.
  canvas.CopyRect(fw::Rect(0, 0, width, height), bitmap_, fw::Rect(0, 0, bitmap_.Width(), bitmap_.Height()));
}

void TGradientProgress::DescribeAccessible(fw::TAccessibleBuilder& out) {
  fw::TAccessibleElement bar;
  bar.role = fw::TAccessibleRole::ProgressBar;
  // The value is the same truncated percentage as the label, always written with %.
  bar.value = std::to_string(Percent()) + "%";
  bar.state = out.CommonState(*this);
  out.Add(*this, std::move(bar));
}

}  // namespace ui
