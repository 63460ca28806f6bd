#pragma once
// Drawing helpers of the classic 3-D look shared by the controls.
#include "framework/graphics/Canvas.h"

namespace fw {

// A one-pixel frame: top and left edges in top_left, bottom and right edges in
// bottom_right; rect shrinks by one pixel on every side.
void Frame3D(TCanvas& canvas, TRect& rect, TColor top_left, TColor bottom_right);
// The dotted focus rectangle.
void DrawFocusRect(TCanvas& canvas, const TRect& rect);
// Fills rect with a solid colour.
void FillSolid(TCanvas& canvas, const TRect& rect, TColor color);
// Text drawn as disabled (embossed) or in the given colour.
void DrawCaption(TCanvas& canvas, const std::string& text, TRect rect, unsigned flags, bool enabled,
                 TColor color);

}  // namespace fw
