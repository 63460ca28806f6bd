#pragma once
// Drawing on a 32-bit bitmap with the platform's pixel rules: rectangles
// exclude their right and bottom edge, lines exclude their end point.
// Drawing coordinates are logical units; a canvas with a display scale maps
// them to the bitmap's device pixels (DisplayScale.h): rectangles, lines and
// the cells of single pixels by the one edge rule, text rasterised at the
// scaled size, pictures resampled from their source. At scale 1 logical
// units are device pixels.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DisplayScale.h"
#include "framework/graphics/Font.h"
#include "framework/core/Types.h"

namespace fw {

class TBitmap;
class TGraphic;
class TFontFace;

enum class TPenStyle { psSolid, psDash, psDot, psClear };
enum class TPenMode { pmCopy, pmNot, pmXor };
enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  TPenMode Mode = TPenMode::pmCopy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

// DrawText format flags (the platform's values).
enum : unsigned {
  DT_TOP = 0x0,
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_EXPANDTABS = 0x40,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
  DT_HIDEPREFIX = 0x100000,
  DT_END_ELLIPSIS = 0x8000,
};

class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap);
  TBitmap& Bitmap() const { return *bitmap_; }

  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }
  TFont& Font() { return font_; }
  void SetFont(const TFont& font) { font_ = font; }

  // The bitmap may hold a band of a taller picture: its rows are the
  // picture's device rows from `top` down. Drawing keeps the whole
  // picture's coordinates and lands only on the band's rows.
  void SetBandTop(int top) { band_top_ = top; }

  const TDisplayScale& Scale() const { return scale_; }
  void SetScale(const TDisplayScale& scale) { scale_ = scale; }
  // Where a logical rectangle (drawing coordinates) lands in the bitmap.
  TRect DeviceRect(const TRect& rect) const;

  // Origin and clipping: drawing coordinates are offset by the origin, and
  // nothing is drawn outside the clip rectangle (in bitmap coordinates).
  // Child controls paint through these. Save/Restore nest.
  TPoint Origin() const { return origin_; }
  void SetOrigin(int x, int y) { origin_ = {x, y}; }
  TRect ClipRect() const;  // in drawing coordinates
  void IntersectClipRect(const TRect& rect);  // rect in drawing coordinates
  void Save();
  void Restore();

  void FillRect(const TRect& rect);  // brush colour; nothing for clNone / bsClear
  void FrameRect(const TRect& rect);  // one-pixel frame in the brush colour
  void Rectangle(const TRect& rect);  // pen outline, brush inside
  void MoveTo(int x, int y);
  void LineTo(int x, int y);  // draws from the pen position, end point excluded
  TPoint PenPos() const { return pen_pos_; }
  TColor Pixel(int x, int y) const;  // clNone outside the clip or bitmap
  void SetPixel(int x, int y, TColor color);
  void Polyline(const std::vector<TPoint>& points);
  // Paints every device pixel of rect with the colour shade gives for it;
  // x and y are the pixel's place from rect's top-left in logical units
  // (the pixel's centre less half a unit: whole numbers at scale 1), so a
  // shape worked out per pixel is as fine as the screen. clNone leaves the
  // pixel.
  void Shade(const TRect& rect, const std::function<TColor(double x, double y)>& shade);
  void Ellipse(const TRect& rect);  // pen outline, brush inside

  // Text in the current font and colour; the brush fills the text box first
  // unless the brush style is bsClear. y is the top of the text line.
  void TextOut(int x, int y, std::string_view text);
  void TextRect(const TRect& rect, int x, int y, std::string_view text);  // clipped to rect
  TSize TextExtent(std::string_view text);  // one line, no prefix handling
  int TextWidth(std::string_view text) { return TextExtent(text).cx; }
  int TextHeight(std::string_view text) { return TextExtent(text).cy; }
  // The platform's DrawText: word breaking at blanks (a word wider than the
  // rectangle stays whole on its own line and is clipped), CR LF / LF / CR
  // line breaks, "&" prefix underlining unless DT_NOPREFIX ("&&" is one
  // "&"), alignment, and with
  // DT_CALCRECT only the measuring (rect's right and bottom adjusted).
  // Returns the height of the drawn text.
  int DrawText(std::string_view text, TRect& rect, unsigned format);

  // Graphics: Draw at natural size, StretchDraw into rect (the graphic's own
  // transparency applies).
  void Draw(int x, int y, const TGraphic& graphic);
  void StretchDraw(const TRect& rect, const TGraphic& graphic);
  // Bitmap blits: plain copy (stretched when the sizes differ, nearest pixel;
  // on a scaled canvas, resampled smoothly unless the source rectangle has
  // the destination's device size already), and copy leaving out source
  // pixels of transparent_color (their edges blend on a scaled canvas).
  void CopyRect(const TRect& dest, const TBitmap& source, const TRect& source_rect);
  void StretchDrawTransparent(const TRect& dest, const TBitmap& source, const TRect& source_rect,
                              TColor transparent_color);

 private:
  struct State {
    TPoint origin;
    TRect clip;
  };
  TRect Visible() const;  // clip rectangle within the band, picture coordinates
  uint32_t* Row(int y);   // a row of the (then 32-bit) bitmap, picture coordinates
  void Fill(const TRect& bitmap_rect, uint32_t pixel);  // device pixels
  void FillBrush(const TRect& bitmap_rect);                // device pixels
  void DrawLine(TPoint from, TPoint to);
  void PlotPen(int x, int y, uint32_t pixel);
  void ApplyPen(const TRect& bitmap_rect, uint32_t pixel);  // device pixels, pen mode
  void EllipseScaled(const TRect& rect);
  TRect Logical(const TRect& bitmap_rect) const;  // device to drawing coordinates
  TFontFace* Face();
  // x, y: the bitmap's device pixels; tab_width too.
  void DrawRun(int x, int y, std::string_view text, const std::vector<bool>* underline,
               TFontFace& face, int tab_width);
  void BlendGlyph(int x, int y, const uint8_t* coverage, int width, int rows, uint32_t pixel);
  void Blit(const TRect& dest, const TBitmap& source, const TRect& source_rect, bool transparent,
            uint32_t key);
  void Resample(const TRect& d, const TBitmap& source, const TRect& from, bool transparent, uint32_t key);
  // A picture resampled to a device size: 0xAARRGGBB, kept for the next
  // paints while the source's pixels stay the same.
  struct Resampled {
    const TBitmap* source;
    TRect from;
    TSize size;
    bool transparent;
    uint32_t key;
    uint64_t content;
    std::vector<uint32_t> pixels;
  };
  const Resampled& ResampledPicture(const TBitmap& source, const TRect& from, TSize size, bool transparent,
                                    uint32_t key);

  TBitmap* bitmap_;
  TPen pen_;
  TBrush brush_;
  TFont font_;
  TPoint pen_pos_;
  TPoint origin_;
  TRect clip_;  // picture coordinates (device pixels)
  int band_top_ = 0;
  TDisplayScale scale_;
  std::vector<State> saved_;
  std::vector<Resampled> resampled_;  // most recent last
};

}  // namespace fw
