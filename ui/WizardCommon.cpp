/*
 * Provides drawing helpers for the wizard: shrinking a rectangle on the sides named in a bit set,
 * drawing etched frame edges in several colour styles, and placing or tiling a picture in a
 * rectangle. DrawEtchedEdges picks a colour pair by style and draws one or two one-pixel steps
 * through EdgeStep, which reports the inner rectangle through Shrink. DrawPicture hands tiling to
 * DrawTiled, which throws EWizardError for a graphic without area.
 */
#include "ui/WizardCommon.h"

#include "framework/graphics/Bitmap.h"

namespace ui {
namespace {

struct EdgeColors {
  fw::TColor first;
  fw::TColor second;
};

// Maps a style to the colour pair of its lines; only styles 2 through 6 have colours.
EdgeColors StyleColors(int style) {
  switch (style) {
    case 2: return {fw::clWindowFrame, fw::clWindowFrame};
    case 3: return {fw::clBtnShadow, fw::clBtnHighlight};
    case 4: return {fw::clBtnHighlight, fw::clBtnShadow};
    case 5: return {fw::clBtnShadow, fw::clBtnHighlight};
    case 6: return {fw::clBlack, fw::clBtnFace};
    default: return {fw::clNone, fw::clNone};
  }
}

// One step: left/top in c1, right/bottom in c2, end points excluded; returns
// rect shrunk by one on each drawn side.
fw::TRect EdgeStep(fw::TCanvas& canvas, fw::TRect r, fw::TColor c1, fw::TColor c2, unsigned sides) {
  fw::TPen& pen = canvas.Pen();
  pen.Style = fw::TPenStyle::psSolid;
  pen.Mode = fw::TPenMode::pmCopy;
  pen.Width = 1;
  pen.Color = c1;
  if (sides & esLeft) {
    canvas.MoveTo(r.Left, r.Top);
    canvas.LineTo(r.Left, r.Bottom);
  }
  if (sides & esTop) {
    canvas.MoveTo(r.Left, r.Top);
    canvas.LineTo(r.Right, r.Top);
  }
  // Right and bottom lines lie one pixel inside Right and Bottom, which mark the edge just past
  // the rect.
  pen.Color = c2;
  if (sides & esRight) {
    canvas.MoveTo(r.Right - 1, r.Top);
    canvas.LineTo(r.Right - 1, r.Bottom);
  }
  if (sides & esBottom) {
    canvas.MoveTo(r.Left, r.Bottom - 1);
    canvas.LineTo(r.Right, r.Bottom - 1);
  }
  // Only the drawn sides shrink; for example, sides esLeft|esTop on (0,0,100,50) give
  // (1,1,100,50).
  return Shrink(r, 1, sides);
}

}  // namespace

// Only the named edges move inward, and a negative by grows them; for example, by 2 with esAll
// turns (0,0,10,10) into (2,2,8,8).
fw::TRect Shrink(fw::TRect r, int by, unsigned sides) {
  if (sides & esLeft) r.Left += by;
  if (sides & esTop) r.Top += by;
  if (sides & esRight) r.Right -= by;
  if (sides & esBottom) r.Bottom -= by;
  return r;
}

void DrawEtchedEdges(fw::TCanvas& canvas, const fw::TRect& rect, int style, fw::TRect& inner, unsigned sides) {
  EdgeColors colors = StyleColors(style);
  // Styles 0, 1 and anything lower draw nothing and leave inner equal to rect.
  if (style <= 1) {
    inner = rect;
    return;
  }
  if (style == 2) {
    inner = EdgeStep(canvas, rect, colors.first, colors.second, sides);
    return;
  }
  // The lighter line first, one pixel in from the top-left, then the darker
  // one over it: together they read as a groove.
  EdgeStep(canvas, fw::Rect(rect.Left + 1, rect.Top + 1, rect.Right, rect.Bottom), colors.second, colors.second,
           sides);
  EdgeStep(canvas, fw::Rect(rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1), colors.first, colors.first,
           sides);
  // inner skips both drawn lines; for example, rect (0,0,100,40) with esBottom only gives
  // (0,0,100,38).
  inner = Shrink(rect, 2, sides);
}

void DrawPicture(fw::TCanvas& canvas, const fw::TGraphic* graphic, fw::TRect rect, TWizardImageLayout layout,
                 TWizardImageAlignment alignment) {
  // In high contrast the pictures give way to the plain colour under them.
  if (!graphic || graphic->Empty() || fw::HighContrast()) return;
  // Tiling ignores alignment and goes to DrawTiled, which can throw.
  if (layout == ilTile) {
    DrawTiled(canvas, graphic, rect);
    return;
  }
  const int w = rect.Width(), h = rect.Height();
  const int gw = graphic->Width(), gh = graphic->Height();
  int dx = 0, dy = 0;
  // A right alignment moves the picture over by w-gw. Center uses half of that and also pulls
  // Right in by the same amount, so a stretch keeps the graphic's width. For example, w=200 and
  // gw=80 give dx=120 for right; center gives dx=60 and Right reduced by 60, which leaves a width
  // of 80.
  if ((alignment == iaRight || alignment == iaCenter) && gw < w) {
    dx = w - gw;
    if (alignment == iaCenter) {
      dx = (w - gw) / 2;
      rect.Right -= dx;
    }
  }
  // The vertical counterpart: with h=100 and gh=40, ilBottom gives dy=60 and ilCenter gives dy=30,
  // with Bottom reduced by 30.
  if ((layout == ilBottom || layout == ilCenter) && gh < h) {
    dy = h - gh;
    if (layout == ilCenter) {
      dy = (h - gh) / 2;
      rect.Bottom -= dy;
    }
  }
  // Top layout and left alignment clip the far edge to the graphic's size. A graphic larger than
  // rect gets no offset or clip.
  if (layout == ilTop && gh < h) rect.Bottom = rect.Top + gh;
  if (alignment == iaLeft && gw < w) rect.Right = rect.Left + gw;
  rect.Left += dx;
  rect.Top += dy;
  // A stretch in either direction fills the adjusted rect; otherwise only its top-left corner is
  // used, at natural size.
  if (alignment == iaStretch || layout == ilStretch) {
    canvas.StretchDraw(rect, *graphic);
  } else {
    canvas.Draw(rect.Left, rect.Top, *graphic);
  }
}

void DrawTiled(fw::TCanvas& canvas, const fw::TGraphic* graphic, const fw::TRect& rect) {
  if (!graphic || graphic->Width() <= 0 || graphic->Height() <= 0) {
    throw EWizardError("Tiling only works on images with dimensions > 0");
  }
  // The off-screen bitmap is a local: it goes also when a draw throws.
  fw::TBitmap tile(rect.Width(), rect.Height());
  fw::TCanvas& tc = tile.Canvas();
  tc.Brush().Color = canvas.Brush().Color;
  tc.Brush().Style = fw::TBrushStyle::bsSolid;
  // The tile is filled first with the target canvas's brush colour, so transparent parts of the
  // graphic show that colour.
  tc.FillRect(fw::Rect(0, 0, tile.Width(), tile.Height()));
  const int gw = graphic->Width(), gh = graphic->Height();
  // Copies start at each multiple of the graphic size, up to and including the tile size; for
  // example, width 100 with gw 30 gives x = 0, 30, 60, 90, and the last copy is clipped by the
  // bitmap.
  for (int y = 0; y <= tile.Height(); y += gh) {
    for (int x = 0; x <= tile.Width(); x += gw) tc.Draw(x, y, *graphic);
  }
  // The finished tile goes onto rect in one copy.
  canvas.CopyRect(rect, tile, fw::Rect(0, 0, tile.Width(), tile.Height()));
}

}  // namespace ui
