#include "framework/graphics/Canvas.h"

#include <cmath>

#include "framework/graphics/Bitmap.h"
#include "framework/graphics/FontEngine.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/TextLayout.h"

namespace fw {
namespace {

// "No clip": far larger than any bitmap, small enough to offset safely.
constexpr int kUnclipped = 1 << 28;
// Cosmetic pen patterns of the platform: on, off.
constexpr int kDash[2] = {18, 6};
constexpr int kDot[2] = {3, 3};

bool PenPatternOn(TPenStyle style, int step) {
  const int* pattern = style == TPenStyle::psDash ? kDash : style == TPenStyle::psDot ? kDot : nullptr;
  if (!pattern) return true;
  return step % (pattern[0] + pattern[1]) < pattern[0];
}

uint8_t BlendChannel(uint32_t dst, uint32_t src, int shift, int alpha) {
  int d = static_cast<int>((dst >> shift) & 0xFF), s = static_cast<int>((src >> shift) & 0xFF);
  return static_cast<uint8_t>(d + ((s - d) * alpha + (s >= d ? 127 : -127)) / 255);
}

uint32_t Blend(uint32_t dst, uint32_t src, int alpha) {
  if (alpha >= 255) return src;
  return (static_cast<uint32_t>(BlendChannel(dst, src, 16, alpha)) << 16) |
         (static_cast<uint32_t>(BlendChannel(dst, src, 8, alpha)) << 8) | BlendChannel(dst, src, 0, alpha);
}

// Source column/row for a destination pixel: the nearest pixel centre.
int NearestSource(int dest_offset, int dest_size, int source_start, int source_size) {
  return source_start + static_cast<int>((static_cast<int64_t>(2 * dest_offset + 1) * source_size) /
                                         (2 * static_cast<int64_t>(dest_size)));
}

}  // namespace

TCanvas::TCanvas(TBitmap& bitmap)
    : bitmap_(&bitmap), clip_{-kUnclipped, -kUnclipped, kUnclipped, kUnclipped} {}

TRect TCanvas::Visible() const { return Intersect(clip_, TRect{0, 0, bitmap_->Width(), bitmap_->Height()}); }

TRect TCanvas::ClipRect() const {
  TRect visible = Visible();
  if (visible.IsEmpty()) return {};
  return Offset(visible, -origin_.X, -origin_.Y);
}

void TCanvas::IntersectClipRect(const TRect& rect) {
  clip_ = Intersect(clip_, Offset(rect, origin_.X, origin_.Y));
}

void TCanvas::Save() { saved_.push_back({origin_, clip_}); }

void TCanvas::Restore() {
  if (saved_.empty()) return;
  origin_ = saved_.back().origin;
  clip_ = saved_.back().clip;
  saved_.pop_back();
}

uint32_t* TCanvas::Row(int y) {
  if (bitmap_->PixelFormat() != TPixelFormat::pf32bit) bitmap_->SetPixelFormat(TPixelFormat::pf32bit);
  return reinterpret_cast<uint32_t*>(bitmap_->ScanLine(y));
}

void TCanvas::Fill(const TRect& bitmap_rect, uint32_t pixel) {
  TRect r = Intersect(bitmap_rect, Visible());
  for (int y = r.Top; y < r.Bottom; ++y) std::fill(Row(y) + r.Left, Row(y) + r.Right, pixel);
}

void TCanvas::FillRect(const TRect& rect) {
  if (brush_.Style == TBrushStyle::bsClear || brush_.Color == clNone) return;
  Fill(Offset(rect, origin_.X, origin_.Y), ColorToPixel(brush_.Color));
}

void TCanvas::FrameRect(const TRect& rect) {
  if (rect.IsEmpty() || brush_.Style == TBrushStyle::bsClear || brush_.Color == clNone) return;
  uint32_t pixel = ColorToPixel(brush_.Color);
  TRect r = Offset(rect, origin_.X, origin_.Y);
  Fill({r.Left, r.Top, r.Right, r.Top + 1}, pixel);
  Fill({r.Left, r.Bottom - 1, r.Right, r.Bottom}, pixel);
  Fill({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, pixel);
  Fill({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, pixel);
}

void TCanvas::Rectangle(const TRect& rect) {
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

void TCanvas::PlotPen(int x, int y, uint32_t pixel) {
  TRect visible = Visible();
  int width = std::max(pen_.Width, 1);
  int left = x + origin_.X - width / 2, top = y + origin_.Y - width / 2;
  TRect r = Intersect({left, top, left + width, top + width}, visible);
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
// that joined lines touch without overlapping.
void TCanvas::DrawLine(TPoint from, TPoint to) {
  if (pen_.Style == TPenStyle::psClear || pen_.Color == clNone) return;
  uint32_t pixel = ColorToPixel(pen_.Color);
  int dx = std::abs(to.X - from.X), dy = std::abs(to.Y - from.Y);
  int sx = to.X > from.X ? 1 : -1, sy = to.Y > from.Y ? 1 : -1;
  int x = from.X, y = from.Y;
  if (dx >= dy) {
    int err = dx / 2;
    for (int i = 0; i < dx; ++i) {
      if (PenPatternOn(pen_.Style, i)) PlotPen(x, y, pixel);
      x += sx;
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  } else {
    int err = dy / 2;
    for (int i = 0; i < dy; ++i) {
      if (PenPatternOn(pen_.Style, i)) PlotPen(x, y, pixel);
      y += sy;
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

void TCanvas::MoveTo(int x, int y) { pen_pos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  DrawLine(pen_pos_, {x, y});
  pen_pos_ = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  for (size_t i = 1; i < points.size(); ++i) DrawLine(points[i - 1], points[i]);
}

TColor TCanvas::Pixel(int x, int y) const {
  int bx = x + origin_.X, by = y + origin_.Y;
  if (!Visible().Contains(bx, by)) return clNone;
  return PixelToColor(bitmap_->PixelRGB(bx, by));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (color == clNone) return;
  Fill({x + origin_.X, y + origin_.Y, x + origin_.X + 1, y + origin_.Y + 1}, ColorToPixel(color));
}

void TCanvas::Ellipse(const TRect& rect) {
  if (rect.IsEmpty()) return;
  // One span per row of the ellipse inscribed in the rectangle's pixels;
  // the outline is every span pixel with a neighbour outside.
  int rows = rect.Height();
  double cx = (rect.Left + rect.Right - 1) / 2.0, cy = (rect.Top + rect.Bottom - 1) / 2.0;
  double rx = (rect.Width() - 1) / 2.0, ry = (rect.Height() - 1) / 2.0;
  std::vector<std::pair<int, int>> spans(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    double t = ry > 0 ? (rect.Top + i - cy) / ry : 0;
    double half = rx * std::sqrt(std::max(0.0, 1 - t * t));
    spans[static_cast<size_t>(i)] = {static_cast<int>(std::lround(cx - half)),
                                     static_cast<int>(std::lround(cx + half))};
  }
  bool outline = pen_.Style != TPenStyle::psClear && pen_.Color != clNone;
  bool fill = brush_.Style != TBrushStyle::bsClear && brush_.Color != clNone;
  uint32_t pen = ColorToPixel(pen_.Color), brush = ColorToPixel(brush_.Color);
  auto inside = [&](int row, int x) {
    if (row < 0 || row >= rows) return false;
    return x >= spans[static_cast<size_t>(row)].first && x <= spans[static_cast<size_t>(row)].second;
  };
  for (int i = 0; i < rows; ++i) {
    auto [left, right] = spans[static_cast<size_t>(i)];
    for (int x = left; x <= right; ++x) {
      bool edge = x == left || x == right || !inside(i - 1, x) || !inside(i + 1, x);
      if (edge && outline)
        PlotPen(x, rect.Top + i, pen);
      else if (fill)
        Fill({x + origin_.X, rect.Top + i + origin_.Y, x + origin_.X + 1, rect.Top + i + origin_.Y + 1}, brush);
    }
  }
}

TFontFace* TCanvas::Face() { return TFontEngine::Instance().Face(font_); }

TSize TCanvas::TextExtent(std::string_view text) {
  TFontFace* face = Face();
  if (!face) return {};
  int width = 0;
  for (char c : text) width += face->Advance(static_cast<uint8_t>(c));
  return {width, face->Metrics().LineHeight};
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
  int bx = x + origin_.X, baseline = y + origin_.Y + m.Ascent;
  int underline_y = baseline + (m.Descent >= 2 ? 1 : 0);
  int pen = bx;
  for (size_t i = 0; i < text.size(); ++i) {
    auto ch = static_cast<uint8_t>(text[i]);
    int next = ch == '\t' && tab_width > 0 ? bx + ((pen - bx) / tab_width + 1) * tab_width
                                           : pen + face.Advance(ch);
    const TGlyph& g = face.Glyph(ch);
    if (!g.Coverage.empty()) BlendGlyph(pen + g.Left, baseline - g.Top, g.Coverage.data(), g.Width, g.Rows, pixel);
    if (underline && i < underline->size() && (*underline)[i]) Fill({pen, underline_y, next, underline_y + 1}, pixel);
    pen = next;
  }
  if (font_.Style() & fsUnderline) Fill({bx, underline_y, pen, underline_y + 1}, pixel);
  if (font_.Style() & fsStrikeOut) {
    int strike_y = baseline - (m.Ascent * 3 + 5) / 10;
    Fill({bx, strike_y, pen, strike_y + 1}, pixel);
  }
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  TSize extent = TextExtent(text);
  FillRect(Bounds(x, y, extent.cx, extent.cy));
  if (TFontFace* face = Face()) DrawRun(x, y, text, nullptr, *face, 0);
  pen_pos_ = {x + extent.cx, y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, std::string_view text) {
  Save();
  IntersectClipRect(rect);
  FillRect(rect);
  if (TFontFace* face = Face()) DrawRun(x, y, text, nullptr, *face, 0);
  Restore();
}

int TCanvas::DrawText(std::string_view text, TRect& rect, unsigned format) {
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
    rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + height;
    return height;
  }

  int top = rect.Top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect.Top + (rect.Height() - line_height) / 2;
    else if (format & DT_BOTTOM)
      top = rect.Bottom - line_height;
  }
  Save();
  if (!(format & DT_NOCLIP)) IntersectClipRect(rect);
  int y = top;
  for (const TTextLine& line : lines) {
    int x = rect.Left;
    if (format & DT_CENTER)
      x = rect.Left + (rect.Width() - line.Width) / 2;
    else if (format & DT_RIGHT)
      x = rect.Right - line.Width;
    FillRect(Bounds(x, y, line.Width, line_height));
    if (face) DrawRun(x, y, line.Text, &line.Underline, *face, tab_width);
    y += line_height;
  }
  Restore();
  // Vertically placed single lines report where their text ends.
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect.Top + line_height;
  return height;
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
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
  TRect d = Offset(dest, origin_.X, origin_.Y);
  if (d.IsEmpty() || source_rect.IsEmpty() || source.Empty()) return;
  if (&source == bitmap_) {
    // Reading and writing the same pixels: work from a copy.
    TBitmap copy(source);
    Blit(dest, copy, source_rect, transparent, key);
    return;
  }
  TRect r = Intersect(d, Visible());
  if (r.IsEmpty()) return;
  std::vector<int> columns(static_cast<size_t>(r.Width()));
  for (int x = r.Left; x < r.Right; ++x)
    columns[static_cast<size_t>(x - r.Left)] = NearestSource(x - d.Left, d.Width(), source_rect.Left, source_rect.Width());
  bool direct = source.PixelFormat() == TPixelFormat::pf32bit;
  for (int y = r.Top; y < r.Bottom; ++y) {
    int sy = NearestSource(y - d.Top, d.Height(), source_rect.Top, source_rect.Height());
    const uint8_t* source_row = source.ScanLine(sy);
    if (!source_row) continue;
    uint32_t* row = Row(y);
    for (int x = r.Left; x < r.Right; ++x) {
      int sx = columns[static_cast<size_t>(x - r.Left)];
      if (sx < 0 || sx >= source.Width()) continue;
      uint32_t pixel = direct ? reinterpret_cast<const uint32_t*>(source_row)[sx] & 0xFFFFFF : source.PixelRGB(sx, sy);
      if (transparent && pixel == key) continue;
      row[x] = pixel;
    }
  }
}

}  // namespace fw
