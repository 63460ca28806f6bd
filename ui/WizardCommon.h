#pragma once
// Drawing routines shared by the wizard and its page parts.
#include "framework/graphics/Canvas.h"
#include "framework/graphics/Graphic.h"
#include "ui/WizardTypes.h"

namespace ui {

// Sides of DrawEtchedEdges, as a bit set.
enum TEtchedSide : unsigned { esLeft = 1, esTop = 2, esRight = 4, esBottom = 8, esAll = 15 };
// Edge styles: 0 and 1 draw nothing, 2 a one-pixel frame, 3..6 a two-pixel
// etched line. The wizard uses 3.
constexpr int kEtchedStyle = 3;

// rect shrunk by `by` pixels on each side named by sides.
fw::TRect Shrink(fw::TRect rect, int by, unsigned sides);

// Draws the edges of rect named by sides; inner is rect shrunk by the pixels
// drawn on each of those sides.
void DrawEtchedEdges(fw::TCanvas& canvas, const fw::TRect& rect, int style, fw::TRect& inner, unsigned sides);
// Places a graphic in rect by layout and alignment (nothing without one).
void DrawPicture(fw::TCanvas& canvas, const fw::TGraphic* graphic, fw::TRect rect, TWizardImageLayout layout,
                 TWizardImageAlignment alignment);
// Repeats the graphic over rect on the canvas's brush colour. EWizardError for
// a graphic without area.
void DrawTiled(fw::TCanvas& canvas, const fw::TGraphic* graphic, const fw::TRect& rect);

}  // namespace ui
