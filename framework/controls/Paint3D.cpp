/*
 * Holds drawing helpers for the 3-D look. Fills restore the caller's brush. Each frame shrinks its
 * rectangle by a pixel, so frames called one after another nest. Disabled captions are embossed by
 * drawing the text twice.
 */
#include "framework/controls/Paint3D.h"

namespace fw {

void FillSolid(TCanvas& canvas, const TRect& rect, TColor color) {
  if (rect.IsEmpty()) return;
  // The brush is copied and restored, so a caller's brush settings survive the fill.
  TBrush saved = canvas.Brush();
  canvas.Brush().Color = color;
  canvas.Brush().Style = TBrushStyle::bsSolid;
  canvas.FillRect(rect);
  canvas.Brush() = saved;
}

void Frame3D(TCanvas& canvas, TRect& r, TColor top_left, TColor bottom_right) {
  if (r.IsEmpty()) return;
  // Top and left edges stop one pixel short, so the top-right and bottom-left corner pixels take
  // the bottom_right colour.
  FillSolid(canvas, Rect(r.Left, r.Top, r.Right - 1, r.Top + 1), top_left);
  FillSolid(canvas, Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1), top_left);
  FillSolid(canvas, Rect(r.Right - 1, r.Top, r.Right, r.Bottom), bottom_right);
  FillSolid(canvas, Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), bottom_right);
  // Shrinking lets the next Frame3D call draw just inside this one.
  r = Inflate(r, -1, -1);
}

void DrawFocusRect(TCanvas& canvas, const TRect& r) {
  if (r.IsEmpty()) return;
  // Every other pixel, as Windows draws a focus rectangle: the pages were
  // drawn with it.
  for (int x = r.Left; x < r.Right; x += 2) {
    canvas.SetPixel(x, r.Top, clBlack);
    canvas.SetPixel(x, r.Bottom - 1, clBlack);
  }
  for (int y = r.Top; y < r.Bottom; y += 2) {
    canvas.SetPixel(r.Left, y, clBlack);
    canvas.SetPixel(r.Right - 1, y, clBlack);
  }
}

void DrawCaption(TCanvas& canvas, const std::string& text, TRect rect, unsigned flags, bool enabled,
                 TColor color) {
  TBrushStyle style = canvas.Brush().Style;
  // A clear brush keeps DrawText from painting a background; the style is restored afterwards, but
  // the font colour is left as set.
  canvas.Brush().Style = TBrushStyle::bsClear;
  if (!enabled) {
    // A highlight copy one pixel down and right, under a shadow-coloured copy, gives the embossed
    // disabled look.
    TRect shifted = Offset(rect, 1, 1);
    canvas.Font().SetColor(clBtnHighlight);
    canvas.DrawText(text, shifted, flags);
    color = clBtnShadow;
  }
  canvas.Font().SetColor(color);
  canvas.DrawText(text, rect, flags);
  canvas.Brush().Style = style;
}

}  // namespace fw
