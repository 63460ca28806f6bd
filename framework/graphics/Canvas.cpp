#include "framework/graphics/Canvas.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <utility>

#include "framework/graphics/Bitmap.h"
#include "framework/graphics/FontEngine.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/TextLayout.h"

namespace fw {
namespace {

// "No clip": far larger than any bitmap, small enough to offset safely.
constexpr int kUnclipped = 1 << 28;
// Coordinates far outside any bitmap are pulled in to this, so that adding
// the origin or taking a width can never overflow.
constexpr int kFar = 1 << 29;

int Near(int v) { return std::clamp(v, -kFar, kFar); }
TPoint Near(TPoint p) { return {Near(p.X), Near(p.Y)}; }
TRect Near(const TRect& r) { return {Near(r.Left), Near(r.Top), Near(r.Right), Near(r.Bottom)}; }

// Cosmetic pen patterns of the platform: on, off.
constexpr int kDash[2] = {18, 6};
constexpr int kDot[2] = {3, 3};

bool PenPatternOn(TPenStyle style, int64_t step) {
  const int* pattern = style == TPenStyle::psDash ? kDash : style == TPenStyle::psDot ? kDot : nullptr;
  if (!pattern) return true;
  return step % (pattern[0] + pattern[1]) < pattern[0];
}

inline uint8_t BlendChannel(uint32_t dst, uint32_t src, int shift, int alpha) {
  int d = static_cast<int>((dst >> shift) & 0xFF), s = static_cast<int>((src >> shift) & 0xFF);
  return static_cast<uint8_t>(d + ((s - d) * alpha + (s >= d ? 127 : -127)) / 255);
}

// Inline: it runs once for each pixel of every glyph and picture drawn.
inline uint32_t Blend(uint32_t dst, uint32_t src, int alpha) {
  if (alpha >= 255) return src;
  return (static_cast<uint32_t>(BlendChannel(dst, src, 16, alpha)) << 16) |
         (static_cast<uint32_t>(BlendChannel(dst, src, 8, alpha)) << 8) | BlendChannel(dst, src, 0, alpha);
}

// Source column/row for a destination pixel: the nearest pixel centre.
int NearestSource(int dest_offset, int dest_size, int source_start, int source_size) {
  return source_start + static_cast<int>(((2 * static_cast<int64_t>(dest_offset) + 1) * source_size) /
                                         (2 * static_cast<int64_t>(dest_size)));
}

// The ellipse inscribed in a rectangle's pixels, as one span of pixels per row.
class TEllipseSpans {
 public:
  explicit TEllipseSpans(const TRect& r)
      : r_(r),
        cx_((r.Left + r.Right - 1) / 2.0),
        cy_((r.Top + r.Bottom - 1) / 2.0),
        rx_((r.Width() - 1) / 2.0),
        ry_((r.Height() - 1) / 2.0) {}
  // The first and last pixel of row y.
  std::pair<int, int> Span(int y) const {
    double t = ry_ > 0 ? (y - cy_) / ry_ : 0;
    double half = rx_ * std::sqrt(std::max(0.0, 1 - t * t));
    return {static_cast<int>(std::lround(cx_ - half)), static_cast<int>(std::lround(cx_ + half))};
  }
  bool Inside(int y, int x) const {
    if (y < r_.Top || y >= r_.Bottom) return false;
    auto [left, right] = Span(y);
    return x >= left && x <= right;
  }

 private:
  TRect r_;
  double cx_, cy_, rx_, ry_;
};

}  // namespace

TCanvas::TCanvas(TBitmap& bitmap)
    : bitmap_(&bitmap), clip_{-kUnclipped, -kUnclipped, kUnclipped, kUnclipped} {}

TRect TCanvas::Visible() const {
  return Intersect(clip_, TRect{0, band_top_, bitmap_->Width(), band_top_ + bitmap_->Height()});
}

TRect TCanvas::Logical(const TRect& bitmap_rect) const {
  return Offset(scale_.ToLogicalCover(bitmap_rect), -origin_.X, -origin_.Y);
}

TRect TCanvas::DeviceRect(const TRect& rect) const {
  return scale_.ToDevice(Offset(Near(rect), origin_.X, origin_.Y));
}

TRect TCanvas::ClipRect() const {
  TRect visible = Visible();
  if (visible.IsEmpty()) return {};
  return Logical(visible);
}

void TCanvas::IntersectClipRect(const TRect& rect) { clip_ = Intersect(clip_, DeviceRect(rect)); }

void TCanvas::Save() { saved_.push_back({origin_, clip_}); }

void TCanvas::Restore() {
  if (saved_.empty()) return;
  origin_ = saved_.back().origin;
  clip_ = saved_.back().clip;
  saved_.pop_back();
}

uint32_t* TCanvas::Row(int y) {
  if (bitmap_->PixelFormat() != TPixelFormat::pf32bit) bitmap_->SetPixelFormat(TPixelFormat::pf32bit);
  return reinterpret_cast<uint32_t*>(bitmap_->ScanLine(y - band_top_));
}

// The first row is filled pixel by pixel; the others are copies of it, which
// the library does in wide moves (the pages fill large areas several times).
void TCanvas::Fill(const TRect& bitmap_rect, uint32_t pixel) {
  TRect r = Intersect(bitmap_rect, Visible());
  if (r.IsEmpty()) return;
  uint32_t* first = Row(r.Top) + r.Left;
  std::fill(first, first + r.Width(), pixel);
  const size_t bytes = static_cast<size_t>(r.Width()) * sizeof(uint32_t);
  for (int y = r.Top + 1; y < r.Bottom; ++y) std::memcpy(Row(y) + r.Left, first, bytes);
}

void TCanvas::FillBrush(const TRect& bitmap_rect) {
  if (brush_.Style == TBrushStyle::bsClear || brush_.Color == clNone) return;
  Fill(bitmap_rect, ColorToPixel(brush_.Color));
}

void TCanvas::FillRect(const TRect& rect) { FillBrush(DeviceRect(rect)); }

void TCanvas::FrameRect(const TRect& rect) {
  if (rect.IsEmpty() || brush_.Style == TBrushStyle::bsClear || brush_.Color == clNone) return;
  uint32_t pixel = ColorToPixel(brush_.Color);
  TRect r = Offset(Near(rect), origin_.X, origin_.Y);
  Fill(scale_.ToDevice(TRect{r.Left, r.Top, r.Right, r.Top + 1}), pixel);
  Fill(scale_.ToDevice(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}), pixel);
  Fill(scale_.ToDevice(TRect{r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}), pixel);
  Fill(scale_.ToDevice(TRect{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}), pixel);
}

void TCanvas::Rectangle(const TRect& area) {
  TRect rect = Near(area);
  if (rect.IsEmpty()) return;
  bool outline = pen_.Style != TPenStyle::psClear && pen_.Color != clNone;
  // Without a pen the platform's rectangle loses its right and bottom edge.
  FillRect(outline ? TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1}
                   : TRect{rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1});
  if (!outline) return;
  TPoint corners[5] = {{rect.Left, rect.Top},
                       {rect.Right - 1, rect.Top},
                       {rect.Right - 1, rect.Bottom - 1},
                       {rect.Left, rect.Bottom - 1},
                       {rect.Left, rect.Top}};
  for (int i = 0; i < 4; ++i) DrawLine(corners[i], corners[i + 1]);
}

// The pen covers the logical cells of a square of its width around the point.
void TCanvas::PlotPen(int x, int y, uint32_t pixel) {
  int width = std::max(pen_.Width, 1);
  width = std::min(width, kFar);
  int left = x + origin_.X - width / 2, top = y + origin_.Y - width / 2;
  ApplyPen(scale_.ToDevice(TRect{left, top, left + width, top + width}), pixel);
}

void TCanvas::ApplyPen(const TRect& bitmap_rect, uint32_t pixel) {
  TRect r = Intersect(bitmap_rect, Visible());
  for (int py = r.Top; py < r.Bottom; ++py) {
    uint32_t* row = Row(py);
    for (int px = r.Left; px < r.Right; ++px) {
      switch (pen_.Mode) {
        case TPenMode::pmCopy:
          row[px] = pixel;
          break;
        case TPenMode::pmNot:
          row[px] = ~row[px] & 0xFFFFFF;
          break;
        case TPenMode::pmXor:
          row[px] = (row[px] ^ pixel) & 0xFFFFFF;
          break;
      }
    }
  }
}

// Bresenham from one point towards another; the end point is left out so
// that joined lines touch without overlapping. Only the steps that can reach
// the visible area are walked: the error term at the first of them is worked
// out directly, so a line from far away costs no more than a short one.
void TCanvas::DrawLine(TPoint from, TPoint to) {
  if (pen_.Style == TPenStyle::psClear || pen_.Color == clNone) return;
  from = Near(from);
  to = Near(to);
  uint32_t pixel = ColorToPixel(pen_.Color);
  bool x_major = std::abs(to.X - from.X) >= std::abs(to.Y - from.Y);
  int64_t a0 = x_major ? from.X : from.Y, b0 = x_major ? from.Y : from.X;
  int64_t a1 = x_major ? to.X : to.Y, b1 = x_major ? to.Y : to.X;
  int64_t major = std::abs(a1 - a0), minor = std::abs(b1 - b0);
  int sa = a1 > a0 ? 1 : -1, sb = b1 > b0 ? 1 : -1;
  if (major == 0) return;

  int margin = std::clamp(pen_.Width, 1, kFar);
  TRect near = Inflate(Logical(Visible()), margin, margin);
  int64_t a_lo = x_major ? near.Left : near.Top, a_hi = (x_major ? near.Right : near.Bottom) - 1;
  int64_t b_lo = x_major ? near.Top : near.Left, b_hi = (x_major ? near.Bottom : near.Right) - 1;
  // Steps i in [first, last) along the major axis.
  int64_t first = std::max<int64_t>(0, sa > 0 ? a_lo - a0 : a0 - a_hi);
  int64_t last = std::min<int64_t>(major, (sa > 0 ? a_hi - a0 : a0 - a_lo) + 1);
  // The minor axis has moved k(i) ~ i * minor / major pixels; bound k loosely.
  int64_t k_lo = sb > 0 ? b_lo - b0 : b0 - b_hi, k_hi = sb > 0 ? b_hi - b0 : b0 - b_lo;
  if (k_hi < 0 || (minor == 0 && k_lo > 0)) return;
  if (minor > 0) {
    if (k_lo > 0) first = std::max(first, (k_lo - 1) * major / minor - 1);
    last = std::min(last, (k_hi + 1) * major / minor + 2);
  }
  if (first >= last) return;

  int64_t e0 = major / 2;
  int64_t k = first * minor - e0 <= 0 ? 0 : (first * minor - e0 + major - 1) / major;
  int64_t err = e0 - first * minor + k * major;
  int64_t a = a0 + sa * first, b = b0 + sb * k;
  for (int64_t i = first; i < last; ++i) {
    if (PenPatternOn(pen_.Style, i))
      PlotPen(static_cast<int>(x_major ? a : b), static_cast<int>(x_major ? b : a), pixel);
    a += sa;
    err -= minor;
    if (err < 0) {
      b += sb;
      err += major;
    }
  }
}

void TCanvas::MoveTo(int x, int y) { pen_pos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  DrawLine(pen_pos_, {x, y});
  pen_pos_ = {x, y};
}

void TCanvas::Shade(const TRect& rect, const std::function<TColor(double x, double y)>& shade) {
  TRect d = DeviceRect(rect);
  TRect r = Intersect(d, Visible());
  const double factor = scale_.Factor();
  // A device pixel's centre, in logical units from the rectangle's corner,
  // less half a unit.
  const double offset = 0.5 / factor - 0.5;
  for (int y = r.Top; y < r.Bottom; ++y) {
    uint32_t* row = Row(y);
    for (int x = r.Left; x < r.Right; ++x) {
      TColor color = shade((x - d.Left) / factor + offset, (y - d.Top) / factor + offset);
      if (color != clNone) row[x] = ColorToPixel(color);
    }
  }
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  for (size_t i = 1; i < points.size(); ++i) DrawLine(points[i - 1], points[i]);
}

TColor TCanvas::Pixel(int x, int y) const {
  int bx = scale_.ToDevice(Near(x) + origin_.X), by = scale_.ToDevice(Near(y) + origin_.Y);
  if (!Visible().Contains(bx, by)) return clNone;
  return PixelToColor(bitmap_->PixelRGB(bx, by - band_top_));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (color == clNone) return;
  x = Near(x) + origin_.X;
  y = Near(y) + origin_.Y;
  Fill(scale_.ToDevice(TRect{x, y, x + 1, y + 1}), ColorToPixel(color));
}

void TCanvas::Ellipse(const TRect& area) {
  TRect rect = Near(area);
  if (rect.IsEmpty()) return;
  if (!scale_.Identity()) {
    EllipseScaled(rect);
    return;
  }
  // The ellipse inscribed in the rectangle's pixels, one span per row; the
  // outline is every span pixel with a neighbour outside. Only rows and
  // columns near the visible area are worked out.
  const TEllipseSpans spans(rect);
  bool outline = pen_.Style != TPenStyle::psClear && pen_.Color != clNone;
  bool fill = brush_.Style != TBrushStyle::bsClear && brush_.Color != clNone;
  uint32_t pen = ColorToPixel(pen_.Color), brush = ColorToPixel(brush_.Color);
  int margin = std::clamp(pen_.Width, 1, kFar);
  TRect near = Inflate(Offset(Visible(), -origin_.X, -origin_.Y), margin, margin);
  for (int y = std::max(rect.Top, near.Top); y < std::min(rect.Bottom, near.Bottom); ++y) {
    auto [left, right] = spans.Span(y);
    for (int x = std::max(left, near.Left); x <= std::min(right, near.Right); ++x) {
      bool edge = x == left || x == right || !spans.Inside(y - 1, x) || !spans.Inside(y + 1, x);
      if (edge && outline)
        PlotPen(x, y, pen);
      else if (fill)
        Fill({x + origin_.X, y + origin_.Y, x + origin_.X + 1, y + origin_.Y + 1}, brush);
    }
  }
}

// The ellipse in device pixels, so that its curve is as smooth as the
// screen allows; the outline is the line width thick, inside the rectangle.
void TCanvas::EllipseScaled(const TRect& rect) {
  TRect d = DeviceRect(rect);
  if (d.IsEmpty()) return;
  const TEllipseSpans spans(d);
  bool outline = pen_.Style != TPenStyle::psClear && pen_.Color != clNone;
  bool fill = brush_.Style != TBrushStyle::bsClear && brush_.Color != clNone;
  uint32_t pen = ColorToPixel(pen_.Color), brush = ColorToPixel(brush_.Color);
  int line = std::clamp(pen_.Width, 1, 64) * scale_.LineWidth();
  TRect visible = Visible();
  for (int y = std::max(d.Top, visible.Top); y < std::min(d.Bottom, visible.Bottom); ++y) {
    auto [left, right] = spans.Span(y);
    for (int x = std::max(left, visible.Left); x <= std::min(right, visible.Right - 1); ++x) {
      bool edge = x - left < line || right - x < line;
      for (int k = 1; k <= line && !edge; ++k) edge = !spans.Inside(y - k, x) || !spans.Inside(y + k, x);
      if (edge && outline)
        ApplyPen({x, y, x + 1, y + 1}, pen);
      else if (fill)
        Fill({x, y, x + 1, y + 1}, brush);
    }
  }
}

// The face at the device size: text is rasterised for the screen it is on,
// never scaled as a bitmap.
TFontFace* TCanvas::Face() {
  if (scale_.Identity()) return TFontEngine::Instance().Face(font_);
  TFont device(font_);
  int height = font_.Height();
  int scaled = TFontEngine::Instance().DeviceHeight(font_, static_cast<int>(std::lround(scale_.Factor() * 4)));
  device.SetHeight(height < 0 ? -scaled : scaled);
  return TFontEngine::Instance().Face(device);
}

TSize TCanvas::TextExtent(std::string_view text) {
  TFontFace* face = Face();
  if (!face) return {};
  int width = 0;
  for (char c : text) width += face->Advance(static_cast<uint8_t>(c));
  int height = face->Metrics().LineHeight;
  if (scale_.Identity()) return {width, height};
  // The nearest logical length, so that a caret placed after some text lands
  // within half a unit of where the scaled glyphs end.
  auto logical = [this](int device) { return static_cast<int>(std::lround(device / scale_.Factor())); };
  return {logical(width), logical(height)};
}

void TCanvas::BlendGlyph(int x, int y, const uint8_t* coverage, int width, int rows, uint32_t pixel) {
  TRect r = Intersect({x, y, x + width, y + rows}, Visible());
  for (int py = r.Top; py < r.Bottom; ++py) {
    uint32_t* row = Row(py);
    const uint8_t* cov = coverage + static_cast<size_t>(py - y) * static_cast<size_t>(width);
    for (int px = r.Left; px < r.Right; ++px) {
      int alpha = cov[px - x];
      if (alpha) row[px] = Blend(row[px], pixel, alpha);
    }
  }
}

void TCanvas::DrawRun(int x, int y, std::string_view text, const std::vector<bool>* underline,
                      TFontFace& face, int tab_width) {
  if (font_.Color() == clNone) return;
  uint32_t pixel = ColorToPixel(font_.Color());
  const TFontMetrics& m = face.Metrics();
  int bx = x, baseline = y + m.Ascent;
  int thick = scale_.LineWidth();
  int underline_y = baseline + (m.Descent >= 2 * thick ? thick : 0);
  int pen = bx;
  for (size_t i = 0; i < text.size(); ++i) {
    auto ch = static_cast<uint8_t>(text[i]);
    int next = ch == '\t' && tab_width > 0 ? bx + ((pen - bx) / tab_width + 1) * tab_width
                                           : pen + face.Advance(ch);
    const TGlyph& g = face.Glyph(ch);
    if (!g.Coverage.empty()) BlendGlyph(pen + g.Left, baseline - g.Top, g.Coverage.data(), g.Width, g.Rows, pixel);
    if (underline && i < underline->size() && (*underline)[i])
      Fill({pen, underline_y, next, underline_y + thick}, pixel);
    pen = next;
  }
  if (font_.Style() & fsUnderline) Fill({bx, underline_y, pen, underline_y + thick}, pixel);
  if (font_.Style() & fsStrikeOut) {
    int strike_y = baseline - (m.Ascent * 3 + 5) / 10;
    Fill({bx, strike_y, pen, strike_y + thick}, pixel);
  }
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  x = Near(x);
  y = Near(y);
  TSize extent = TextExtent(text);
  FillRect(Bounds(x, y, extent.cx, extent.cy));
  TPoint device = scale_.ToDevice(TPoint{x + origin_.X, y + origin_.Y});
  if (TFontFace* face = Face()) DrawRun(device.X, device.Y, text, nullptr, *face, 0);
  pen_pos_ = {x + extent.cx, y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, std::string_view text) {
  x = Near(x);
  y = Near(y);
  Save();
  IntersectClipRect(rect);
  FillRect(rect);
  TPoint device = scale_.ToDevice(TPoint{x + origin_.X, y + origin_.Y});
  if (TFontFace* face = Face()) DrawRun(device.X, device.Y, text, nullptr, *face, 0);
  Restore();
}

// Laid out and drawn in device pixels, with the device face's advances, so
// that lines break where the scaled text needs them to; measurements are
// returned in logical units, rounded up so that a box of that size holds them.
int TCanvas::DrawText(std::string_view text, TRect& area, unsigned format) {
  TRect logical = Near(area);
  TRect rect = DeviceRect(logical);
  TFontFace* face = Face();
  TFontMetrics metrics = face ? face->Metrics() : TFontMetrics{};
  int tab_width = (format & DT_EXPANDTABS) ? 8 * metrics.AverageCharWidth : 0;
  TTextLayout layout([face](uint8_t ch) { return face ? face->Advance(ch) : 0; }, tab_width);
  std::vector<TTextLine> lines = layout.Lines(text, format, rect.Width());
  int line_height = metrics.LineHeight;
  int height = static_cast<int>(lines.size()) * line_height;

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const TTextLine& line : lines) widest = std::max(widest, line.Width);
    area.Right = logical.Left + scale_.ToLogicalCeil(widest);
    area.Bottom = logical.Top + scale_.ToLogicalCeil(height);
    return scale_.ToLogicalCeil(height);
  }

  int top = rect.Top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect.Top + (rect.Height() - line_height) / 2;
    else if (format & DT_BOTTOM)
      top = rect.Bottom - line_height;
  }
  Save();
  if (!(format & DT_NOCLIP)) clip_ = Intersect(clip_, rect);
  int y = top;
  for (const TTextLine& line : lines) {
    int x = rect.Left;
    if (format & DT_CENTER)
      x = rect.Left + (rect.Width() - line.Width) / 2;
    else if (format & DT_RIGHT)
      x = rect.Right - line.Width;
    FillBrush(Bounds(x, y, line.Width, line_height));
    if (face) DrawRun(x, y, line.Text, &line.Underline, *face, tab_width);
    y += line_height;
  }
  Restore();
  // Vertically placed single lines report where their text ends.
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
    return scale_.ToLogicalCeil(top - rect.Top + line_height);
  return scale_.ToLogicalCeil(height);
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  graphic.Draw(*this, Bounds(Near(x), Near(y), Near(graphic.Width()), Near(graphic.Height())));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) { graphic.Draw(*this, rect); }

void TCanvas::CopyRect(const TRect& dest, const TBitmap& source, const TRect& source_rect) {
  Blit(dest, source, source_rect, false, 0);
}

void TCanvas::StretchDrawTransparent(const TRect& dest, const TBitmap& source, const TRect& source_rect,
                                     TColor transparent_color) {
  Blit(dest, source, source_rect, transparent_color != clNone, ColorToPixel(transparent_color));
}

void TCanvas::Blit(const TRect& dest, const TBitmap& source, const TRect& source_rect, bool transparent,
                   uint32_t key) {
  TRect d = DeviceRect(dest);
  TRect from = Near(source_rect);
  if (d.IsEmpty() || from.IsEmpty() || source.Empty()) return;
  if (&source == bitmap_) {
    // Reading and writing the same pixels: work from a copy.
    TBitmap copy(source);
    Blit(dest, copy, source_rect, transparent, key);
    return;
  }
  // A source drawn at the device size already (a control's own off-screen
  // picture) is copied, even where the edge rule puts its place one pixel
  // wider or narrower.
  if (!scale_.Identity() && (std::abs(d.Width() - from.Width()) > 1 || std::abs(d.Height() - from.Height()) > 1)) {
    Resample(d, source, from, transparent, key);
    return;
  }
  TRect r = Intersect(d, Visible());
  if (r.IsEmpty()) return;
  std::vector<int> columns(static_cast<size_t>(r.Width()));
  for (int x = r.Left; x < r.Right; ++x)
    columns[static_cast<size_t>(x - r.Left)] = NearestSource(x - d.Left, d.Width(), from.Left, from.Width());
  // The source row's pixels that the columns read, as RGB words.
  const TRect readable = Intersect(from, TRect{0, 0, source.Width(), source.Height()});
  std::vector<uint32_t> words(static_cast<size_t>(std::max(readable.Width(), 0)));
  for (int y = r.Top; y < r.Bottom; ++y) {
    int sy = NearestSource(y - d.Top, d.Height(), from.Top, from.Height());
    if (sy < readable.Top || sy >= readable.Bottom) continue;
    source.RowRGB(sy, readable.Left, readable.Right, words.data());
    uint32_t* row = Row(y);
    for (int x = r.Left; x < r.Right; ++x) {
      int sx = columns[static_cast<size_t>(x - r.Left)];
      if (sx < readable.Left || sx >= readable.Right) continue;
      uint32_t pixel = words[static_cast<size_t>(sx - readable.Left)];
      if (transparent && pixel == key) continue;
      row[x] = pixel;
    }
  }
}

// Bilinear from the source's pixel centres (pictures on a scaled canvas are
// drawn from their source, not pixel-doubled). Transparent source pixels
// weigh nothing, and the result blends with what is below by the weight that
// is left, so a keyed picture gets smooth edges. The result is kept: a
// repaint only blends it.
void TCanvas::Resample(const TRect& d, const TBitmap& source, const TRect& from, bool transparent, uint32_t key) {
  TRect r = Intersect(d, Visible());
  if (r.IsEmpty() || Intersect(from, TRect{0, 0, source.Width(), source.Height()}).IsEmpty()) return;
  const Resampled& picture = ResampledPicture(source, from, TSize{d.Width(), d.Height()}, transparent, key);
  for (int y = r.Top; y < r.Bottom; ++y) {
    uint32_t* row = Row(y);
    const uint32_t* line = picture.pixels.data() + static_cast<size_t>(y - d.Top) * static_cast<size_t>(d.Width());
    for (int x = r.Left; x < r.Right; ++x) {
      uint32_t pixel = line[x - d.Left];
      int alpha = static_cast<int>(pixel >> 24);
      if (alpha) row[x] = Blend(row[x], pixel & 0xFFFFFF, alpha);
    }
  }
}

const TCanvas::Resampled& TCanvas::ResampledPicture(const TBitmap& source, const TRect& from, TSize size,
                                                    bool transparent, uint32_t key) {
  TRect src = Intersect(from, TRect{0, 0, source.Width(), source.Height()});
  // The source's pixels as RGB words, read once (a paletted source looks
  // each one up), and hashed (FNV-1a): reading them is far cheaper than
  // resampling them again.
  const int stride = src.Width();
  std::vector<uint32_t> rgb(static_cast<size_t>(stride) * static_cast<size_t>(src.Height()));
  for (int y = src.Top; y < src.Bottom; ++y)
    source.RowRGB(y, src.Left, src.Right, rgb.data() + static_cast<size_t>(y - src.Top) * static_cast<size_t>(stride));
  uint64_t content = 1469598103934665603ull;
  for (uint32_t pixel : rgb) content = (content ^ pixel) * 1099511628211ull;
  auto read = [&](int x, int y) {
    return rgb[static_cast<size_t>(y - src.Top) * static_cast<size_t>(stride) + static_cast<size_t>(x - src.Left)];
  };
  for (auto it = resampled_.begin(); it != resampled_.end(); ++it)
    if (it->source == &source && it->from == from && it->size.cx == size.cx && it->size.cy == size.cy &&
        it->transparent == transparent && it->key == key && it->content == content) {
      std::rotate(it, it + 1, resampled_.end());
      return resampled_.back();
    }
  constexpr size_t kKept = 8;
  if (resampled_.size() >= kKept) resampled_.erase(resampled_.begin());

  struct Tap {
    int first, second;
    int weight;  // of the second, in 1/256
  };
  auto taps = [](int dest_offset, int dest_size, int source_start, int source_size, int lo, int hi) {
    double at = (dest_offset + 0.5) * source_size / dest_size - 0.5 + source_start;
    double base = std::floor(at);
    int first = static_cast<int>(base);
    int weight = static_cast<int>(std::lround((at - base) * 256));
    return Tap{std::clamp(first, lo, hi - 1), std::clamp(first + 1, lo, hi - 1), weight};
  };
  std::vector<Tap> columns(static_cast<size_t>(size.cx));
  for (int x = 0; x < size.cx; ++x)
    columns[static_cast<size_t>(x)] = taps(x, size.cx, from.Left, from.Width(), src.Left, src.Right);
  // One channel of four taps, as whole 1/65536ths: the horizontal pair
  // first, then the vertical; exact, so the same as weighing each tap.
  auto mix = [](uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, int wx, int wy, int shift) {
    auto ch = [shift](uint32_t p) { return static_cast<int32_t>((p >> shift) & 0xFF); };
    int32_t top = ch(p00) * (256 - wx) + ch(p01) * wx, bottom = ch(p10) * (256 - wx) + ch(p11) * wx;
    return static_cast<uint32_t>((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
  };
  std::vector<uint32_t> pixels(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
  for (int y = 0; y < size.cy; ++y) {
    Tap row_tap = taps(y, size.cy, from.Top, from.Height(), src.Top, src.Bottom);
    uint32_t* out = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(size.cx);
    for (int x = 0; x < size.cx; ++x) {
      const Tap& col = columns[static_cast<size_t>(x)];
      const uint32_t p[4] = {read(col.first, row_tap.first), read(col.second, row_tap.first),
                             read(col.first, row_tap.second), read(col.second, row_tap.second)};
      const int keyed = transparent ? (p[0] == key) + (p[1] == key) + (p[2] == key) + (p[3] == key) : 0;
      if (keyed == 4) continue;  // nothing of the picture here
      if (keyed == 0) {
        // Every tap weighs (the usual case): the weights make 65536.
        out[x] = 0xFF000000u | mix(p[0], p[1], p[2], p[3], col.weight, row_tap.weight, 16) |
                 mix(p[0], p[1], p[2], p[3], col.weight, row_tap.weight, 8) |
                 mix(p[0], p[1], p[2], p[3], col.weight, row_tap.weight, 0);
        continue;
      }
      const int w[4] = {(256 - col.weight) * (256 - row_tap.weight), col.weight * (256 - row_tap.weight),
                        (256 - col.weight) * row_tap.weight, col.weight * row_tap.weight};
      // At most 255 x 65536 each: 32 bits hold them.
      int32_t sum[3] = {0, 0, 0}, total = 0;
      for (int i = 0; i < 4; ++i) {
        if (w[i] == 0 || p[i] == key) continue;
        for (int c = 0; c < 3; ++c) sum[c] += static_cast<int32_t>((p[i] >> (8 * c)) & 0xFF) * w[i];
        total += w[i];
      }
      if (total == 0) continue;
      uint32_t pixel = static_cast<uint32_t>((static_cast<int64_t>(total) * 255 + 32768) / 65536) << 24;
      for (int c = 0; c < 3; ++c) pixel |= static_cast<uint32_t>((sum[c] + total / 2) / total) << (8 * c);
      out[x] = pixel;
    }
  }
  resampled_.push_back({&source, from, size, transparent, key, content, std::move(pixels)});
  return resampled_.back();
}

}  // namespace fw
