// Pixel rules of the canvas: half-open fills, lines without their end
// point, frames one pixel inside, origin and clipping, colour resolution.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "TestPixels.h"

namespace fw {
namespace {

using test::Filled;
using test::Picture;

// Compares against ColorToPixel of the colour and returns a std::set, so expected pixel lists can
// be compared without regard to order.
std::set<std::pair<int, int>> PixelsOf(const TBitmap& bitmap, TColor color) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.PixelRGB(x, y) == ColorToPixel(color)) out.insert({x, y});
  return out;
}

TEST(CanvasPixels, FillRectCoversLeftTopButNotRightBottom) {
  TBitmap bitmap = Filled(8, 8, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().Color = clRed;
  // Right and Bottom are exclusive: columns 2..4 and rows 3..5 give 9 red pixels.
  canvas.FillRect(Rect(2, 3, 5, 6));
  EXPECT_EQ(Picture(bitmap, clWhite),
            "........\n"
            "........\n"
            "........\n"
            "..###...\n"
            "..###...\n"
            "..###...\n"
            "........\n"
            "........\n");
  // Empty and inverted rectangles fill nothing; partly outside is cut.
  canvas.FillRect(Rect(6, 6, 6, 8));
  // Left > Right and Top > Bottom, so this fill is empty.
  canvas.FillRect(Rect(7, 7, 6, 6));
  // Clipped to the bitmap, this becomes columns 0..7 of row 7, which is 8 pixels; row 7 held no
  // red before.
  canvas.FillRect(Rect(-100, 7, 100, 100));
  EXPECT_EQ(test::CountPixels(bitmap, clRed), 9 + 8);
}

struct LineCase {
  TPoint from, to;
  std::set<std::pair<int, int>> pixels;
};

TEST(CanvasPixels, LineToLeavesOutEndPointAndMovesPen) {
  // Each expected set leaves out the end point, so the diagonal (0,0)->(4,4) has 4 pixels and the
  // zero-length case has none.
  const LineCase cases[] = {
      {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {{5, 2}, {1, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
      {{2, 1}, {2, 5}, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
      {{3, 5}, {3, 2}, {{3, 5}, {3, 4}, {3, 3}}},
      {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {{4, 0}, {0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
      {{3, 3}, {3, 3}, {}},
  };
  for (const LineCase& c : cases) {
    TBitmap bitmap = Filled(8, 8, clWhite);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen().Color = clBlack;
    canvas.MoveTo(c.from.X, c.from.Y);
    canvas.LineTo(c.to.X, c.to.Y);
    EXPECT_EQ(PixelsOf(bitmap, clBlack), c.pixels) << c.from.X << "," << c.from.Y << " -> " << c.to.X << "," << c.to.Y;
    // The pen moves to the unpainted end point, so a following LineTo starts there and paints it.
    EXPECT_EQ(canvas.PenPos(), c.to);
  }
}

TEST(CanvasPixels, ShallowAndSteepLinesHaveOnePixelPerMajorStep) {
  const std::pair<TPoint, TPoint> cases[] = {{{0, 0}, {9, 3}}, {{9, 1}, {0, 5}}, {{1, 0}, {4, 9}}, {{6, 9}, {2, 0}}};
  for (auto [from, to] : cases) {
    TBitmap bitmap = Filled(10, 10, clWhite);
    bitmap.Canvas().Pen().Color = clBlack;
    bitmap.Canvas().MoveTo(from.X, from.Y);
    bitmap.Canvas().LineTo(to.X, to.Y);
    auto pixels = PixelsOf(bitmap, clBlack);
    // The >= makes a 45-degree line x-major; the pixel count equals the major length, e.g.
    // (0,0)->(9,3) gives 9.
    bool x_major = std::abs(to.X - from.X) >= std::abs(to.Y - from.Y);
    int steps = x_major ? std::abs(to.X - from.X) : std::abs(to.Y - from.Y);
    EXPECT_EQ(static_cast<int>(pixels.size()), steps);
    EXPECT_TRUE(pixels.count({from.X, from.Y}));
    EXPECT_FALSE(pixels.count({to.X, to.Y}));
    // Every pixel lies inside the bounding box of the two end points.
    for (auto [x, y] : pixels) {
      EXPECT_GE(x, std::min(from.X, to.X));
      EXPECT_LE(x, std::max(from.X, to.X));
      EXPECT_GE(y, std::min(from.Y, to.Y));
      EXPECT_LE(y, std::max(from.Y, to.Y));
    }
  }
}

// Every pixel of a line, walked from its start: what the clipped drawing
// must match inside the bitmap.
std::set<std::pair<int, int>> WalkedLine(TPoint from, TPoint to, const TRect& keep) {
  std::set<std::pair<int, int>> out;
  int dx = std::abs(to.X - from.X), dy = std::abs(to.Y - from.Y);
  int sx = to.X > from.X ? 1 : -1, sy = to.Y > from.Y ? 1 : -1;
  // err starts at half the major length. Each step subtracts minor, and when err goes negative the
  // minor coordinate steps and err gains major. For (0,0)->(9,3), err goes 4, 1, then -2, so y
  // steps and err becomes 7, giving (0,0), (1,0), (2,1), (3,1), (4,1), (5,2), and so on.
  int major = std::max(dx, dy), minor = std::min(dx, dy), err = major / 2;
  int x = from.X, y = from.Y;
  // Each point is plotted before stepping, so the end point is never recorded. Points outside keep
  // are still walked, so clipping cannot shift the error term.
  for (int i = 0; i < major; ++i) {
    if (keep.Contains(x, y)) out.insert({x, y});
    (dx >= dy ? x : y) += dx >= dy ? sx : sy;
    err -= minor;
    if (err < 0) {
      (dx >= dy ? y : x) += dx >= dy ? sy : sx;
      err += major;
    }
  }
  return out;
}

TEST(CanvasPixels, LinesFromFarAwayMatchTheWholeWalk) {
  const std::pair<TPoint, TPoint> cases[] = {
      {{-1000, -517}, {1000, 483}},  {{5000, 20}, {-3000, 30}},   {{10, -9000}, {25, 9000}},
      {{-700, 900}, {900, -700}},    {{31, 31}, {-4000, -3001}},  {{-50, 10}, {70, 11}},
      {{20, -100000}, {20, 100000}}, {{-3, 0}, {40, 40}},         {{63, -2}, {-1, 62}}};
  for (auto [from, to] : cases) {
    // Each line is checked with the whole bitmap and with an inner clip; inside the clip the
    // pixels must equal the full walk from the far start, not a walk restarted at the edge.
    for (TRect clip : {Rect(0, 0, 64, 64), Rect(17, 9, 40, 45)}) {
      TBitmap bitmap = Filled(64, 64, clWhite);
      bitmap.Canvas().IntersectClipRect(clip);
      bitmap.Canvas().Pen().Color = clBlack;
      bitmap.Canvas().MoveTo(from.X, from.Y);
      bitmap.Canvas().LineTo(to.X, to.Y);
      // Only clip.Left is printed, which is enough to tell 0 from 17.
      EXPECT_EQ(PixelsOf(bitmap, clBlack), WalkedLine(from, to, clip))
          << from.X << "," << from.Y << " -> " << to.X << "," << to.Y << " clip " << clip.Left;
    }
  }
}

TEST(CanvasPixels, JoinedLinesTouchWithoutOverlap) {
  // With an XOR pen a pixel drawn twice would turn back to white.
  TBitmap bitmap = Filled(8, 7, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  // White XOR white gives black, so each painted pixel becomes ink, and a corner painted twice
  // would turn white again.
  canvas.Pen().Color = clWhite;
  canvas.Pen().Mode = TPenMode::pmXor;
  canvas.MoveTo(1, 1);
  canvas.LineTo(6, 1);
  canvas.LineTo(6, 5);
  canvas.LineTo(1, 5);
  // The last line ends on (1,1), which the first line already painted and this one leaves out.
  canvas.LineTo(1, 1);
  const char* expected =
      "........\n"
      ".######.\n"
      ".#....#.\n"
      ".#....#.\n"
      ".#....#.\n"
      ".######.\n"
      "........\n";
  EXPECT_EQ(Picture(bitmap, clWhite), expected);
  // Polyline joins its points the same way and leaves the pen where it was.
  TBitmap poly = Filled(8, 7, clWhite);
  poly.Canvas().Pen().Color = clWhite;
  poly.Canvas().Pen().Mode = TPenMode::pmXor;
  poly.Canvas().MoveTo(7, 0);
  poly.Canvas().Polyline({{1, 1}, {6, 1}, {6, 5}, {1, 5}, {1, 1}});
  EXPECT_EQ(Picture(poly, clWhite), expected);
  EXPECT_EQ(poly.Canvas().PenPos(), (TPoint{7, 0}));
}

TEST(CanvasPixels, FrameRectAndRectangleStayInside) {
  TBitmap bitmap = Filled(7, 6, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().Color = clBlue;
  // FrameRect uses the brush colour and draws columns 1..5 and rows 1..4, staying inside the
  // exclusive right and bottom edges.
  canvas.FrameRect(Rect(1, 1, 6, 5));
  EXPECT_EQ(Picture(bitmap, clWhite),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");

  TBitmap rect = Filled(7, 6, clWhite);
  rect.Canvas().Pen().Color = clRed;
  rect.Canvas().Brush().Color = clLime;
  rect.Canvas().Rectangle(Rect(1, 1, 6, 5));
  // The outline of a 5x4 area is 2*5 + 2*2 = 14 pixels, and the interior is 3x2 = 6 lime pixels.
  EXPECT_EQ(PixelsOf(rect, clRed).size(), 14u);
  EXPECT_EQ(PixelsOf(rect, clLime), (std::set<std::pair<int, int>>{{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}}));
  EXPECT_EQ(test::InkBounds(rect, clWhite), Rect(1, 1, 6, 5));
}

TEST(CanvasPixels, EtchedBottomEdgeIsShadowThenHighlight) {
  // The divider of a page header: a shadow row at bottom - 2 and a highlight
  // row at bottom - 1, each drawn as one line whose end point is left out.
  const TRect band = Rect(0, 0, 12, 6);
  TBitmap bitmap = Filled(12, 6, clBtnFace);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Pen().Color = clBtnHighlight;
  canvas.MoveTo(band.Left + 1, band.Bottom - 1);
  // The end point x = 12 is left out, so highlight covers x 1..11 of row 5.
  canvas.LineTo(band.Right, band.Bottom - 1);
  canvas.Pen().Color = clBtnShadow;
  canvas.MoveTo(band.Left, band.Bottom - 2);
  // Ending at Right - 1 = 11, which is left out, shadow covers x 0..10 of row 4.
  canvas.LineTo(band.Right - 1, band.Bottom - 2);

  // These are the values the test requires clBtnFace, clBtnShadow and clBtnHighlight to resolve
  // to.
  const uint32_t face = 0xD4D0C8, shadow = 0x808080, highlight = 0xFFFFFF;
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(bitmap.PixelRGB(x, 4), x < 11 ? shadow : face) << x;
    EXPECT_EQ(bitmap.PixelRGB(x, 5), x >= 1 ? highlight : face) << x;
    EXPECT_EQ(bitmap.PixelRGB(x, 3), face) << x;
  }
}

TEST(CanvasClip, OriginAndClipApplyToFillsLinesAndPixels) {
  TBitmap bitmap = Filled(20, 20, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  // Saving before the origin and clip change lets Restore undo both.
  canvas.Save();
  canvas.SetOrigin(10, 10);
  // The clip is given and reported in origin-relative coordinates, so it covers device pixels
  // 10..14.
  canvas.IntersectClipRect(Rect(0, 0, 5, 5));
  EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 5, 5));
  canvas.Brush().Color = clRed;
  // Clipped to relative 0..2, this gives 9 red pixels.
  canvas.FillRect(Rect(-5, -5, 3, 3));
  canvas.Pen().Color = clBlue;
  canvas.MoveTo(-10, 4);
  // Clipped to relative x 0..4 on row 4, this gives 5 blue pixels.
  canvas.LineTo(30, 4);
  canvas.SetPixel(4, 0, clLime);
  canvas.SetPixel(5, 0, clLime);  // outside the clip
  EXPECT_EQ(canvas.Pixel(4, 0), clLime);
  // A read outside the clip returns clNone rather than the bitmap colour.
  EXPECT_EQ(canvas.Pixel(5, 0), clNone);
  canvas.Restore();

  EXPECT_EQ(test::InkBounds(bitmap, clWhite), Rect(10, 10, 15, 15));
  EXPECT_EQ(test::CountPixels(bitmap, clRed), 9);
  EXPECT_EQ(test::CountPixels(bitmap, clBlue), 5);
  EXPECT_EQ(test::CountPixels(bitmap, clLime), 1);
  // Restored: no origin, no clip.
  EXPECT_EQ(canvas.Origin(), (TPoint{0, 0}));
  EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 20, 20));
  canvas.Restore();  // more restores than saves change nothing
  EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 20, 20));
}

TEST(CanvasClip, NestedSaveRestoreAndEmptyClip) {
  TBitmap bitmap = Filled(10, 10, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Save();
  canvas.IntersectClipRect(Rect(2, 2, 8, 8));
  canvas.Save();
  canvas.SetOrigin(3, 3);
  // After the origin of 3, this rectangle maps to device 13..23, which does not meet 2..8.
  canvas.IntersectClipRect(Rect(10, 10, 20, 20));  // nothing left
  EXPECT_TRUE(canvas.ClipRect().IsEmpty());
  canvas.Brush().Color = clBlack;
  canvas.FillRect(Rect(-100, -100, 100, 100));
  EXPECT_EQ(test::CountPixels(bitmap, clBlack), 0);
  canvas.Restore();
  EXPECT_EQ(canvas.ClipRect(), Rect(2, 2, 8, 8));
  canvas.FillRect(Rect(0, 0, 10, 10));
  // The restored clip 2..8 lets through 6x6 = 36 pixels.
  EXPECT_EQ(test::CountPixels(bitmap, clBlack), 36);
  canvas.Restore();
}

TEST(CanvasColors, SystemColorsResolveAndNoneDrawsNothing) {
  TBitmap bitmap = Filled(4, 1, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().Color = clBtnFace;
  canvas.FillRect(Rect(0, 0, 1, 1));
  canvas.Brush().Color = SystemColor(200);  // no such system colour: black
  canvas.FillRect(Rect(1, 0, 2, 1));
  canvas.Brush().Color = clNone;
  canvas.FillRect(Rect(2, 0, 3, 1));
  // With a clNone brush, neither FillRect nor FrameRect touches pixel 2.
  canvas.FrameRect(Rect(2, 0, 3, 1));
  canvas.Brush().Color = clRed;
  canvas.Brush().Style = TBrushStyle::bsClear;
  // bsClear suppresses the fill even though the brush colour is red.
  canvas.FillRect(Rect(3, 0, 4, 1));
  canvas.Pen().Color = clNone;
  canvas.MoveTo(2, 0);
  // A clNone pen paints nothing over pixels 2 and 3.
  canvas.LineTo(4, 0);
  EXPECT_EQ(bitmap.PixelRGB(0, 0), 0xD4D0C8u);
  EXPECT_EQ(bitmap.PixelRGB(1, 0), 0u);
  EXPECT_EQ(bitmap.PixelRGB(2, 0), 0xFFFFFFu);
  EXPECT_EQ(bitmap.PixelRGB(3, 0), 0xFFFFFFu);
  // Resolving clNone gives black even though drawing with it is skipped.
  EXPECT_EQ(ColorToRGB(clNone), clBlack);
  EXPECT_EQ(ColorToRGB(SystemColor(0xFF)), clBlack);
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(0xD4, 0xD0, 0xC8));
}

TEST(CanvasPixels, DashedPenAndEllipseStayInBounds) {
  TBitmap bitmap = Filled(40, 20, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Pen().Style = TPenStyle::psDot;
  canvas.MoveTo(0, 0);
  canvas.LineTo(12, 0);
  // The dot pattern is 3 on and 3 off from x = 0, and the 12th pixel is the excluded end point.
  EXPECT_EQ(Picture(bitmap, clWhite).substr(0, 12), "###...###...");
  canvas.Pen().Style = TPenStyle::psSolid;
  canvas.Brush().Color = clRed;
  canvas.Ellipse(Rect(10, 5, 30, 15));
  // The ink bounds are the union of the dotted row and the ellipse box 10..29 by 5..14.
  EXPECT_EQ(test::InkBounds(bitmap, clWhite), Rect(0, 0, 30, 15));
  EXPECT_GT(test::CountPixels(bitmap, clRed), 60);
  EXPECT_EQ(bitmap.PixelRGB(20, 10), 0xFF0000u);
  // (10, 5) is a corner of the ellipse's box and lies outside the curve.
  EXPECT_EQ(bitmap.PixelRGB(10, 5), 0xFFFFFFu);  // corners stay outside
}

TEST(CanvasPixels, FarAwayCoordinatesAreHarmless) {
  // Extreme rectangles and lines are cut to the bitmap, not walked or
  // offset into overflow.
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  TBitmap bitmap = Filled(10, 10, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.SetOrigin(3, 3);
  canvas.IntersectClipRect(Rect(kMin, kMin, kMax, kMax));
  canvas.Brush().Color = clRed;
  // With origin 3, y < 0 maps to device rows 0..2: 3 rows of 10 gives 30. Adding the origin to
  // kMax must not overflow.
  canvas.FillRect(Rect(kMin, kMin, kMax, 0));
  EXPECT_EQ(test::CountPixels(bitmap, clRed), 30);
  canvas.Pen().Color = clBlue;
  canvas.MoveTo(kMin, 1);
  // Row 1 maps to device row 4, which is fully painted with 10 pixels; the vertical line at kMax
  // lies off the bitmap and adds none.
  canvas.LineTo(kMax, 1);
  canvas.MoveTo(kMax, -2);
  canvas.LineTo(kMax, kMin);
  EXPECT_EQ(test::CountPixels(bitmap, clBlue), 10);
  canvas.Brush().Color = clLime;
  // The calls from here on make no assertion; they pass only if they finish without
  // overflow-driven crashes or endless walks.
  canvas.Ellipse(Rect(kMin, kMin, kMax, kMax));
  canvas.Rectangle(Rect(kMin, 2, kMax, kMax));
  canvas.FrameRect(Rect(kMin, kMin, kMax, kMax));
  canvas.SetPixel(kMax, kMax, clBlack);
  EXPECT_EQ(canvas.Pixel(kMin, kMin), clNone);
  TRect huge = Rect(kMin, kMin, kMax, kMax);
  canvas.DrawText("far away", huge, DT_WORDBREAK | DT_CENTER);
  canvas.SetFont(TFont());
  canvas.TextOut(kMax, kMax, "far away");
  canvas.TextOut(kMin, kMin, "far away");
  canvas.TextRect(huge, kMax, kMin, "far away");
  canvas.Draw(kMax, kMax, Filled(2, 2, clBlack));
  canvas.CopyRect(Rect(kMin, kMin, kMax, kMax), Filled(2, 2, clBlack), Rect(0, 0, 2, 2));
  canvas.CopyRect(Rect(0, 0, 2, 2), Filled(2, 2, clBlack), Rect(kMin, kMin, kMax, kMax));
}

TEST(CanvasPixels, CanvasOnPalettedBitmapConvertsFirst) {
  TBitmap bitmap(3, 1, TPixelFormat::pf8bit);
  bitmap.SetPalette({{10, 20, 30}, {200, 100, 50}});
  bitmap.SetPixelIndex(1, 0, 1);
  // Drawing converts the paletted bitmap to 32-bit and keeps its palette colours: pixel 0 holds
  // index 0, (10,20,30) = 0x0A141E, and pixel 1 holds (200,100,50) = 0xC86432.
  TCanvas direct(bitmap);  // a canvas made without Canvas() still draws
  direct.SetPixel(2, 0, clBlue);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(bitmap.PixelRGB(0, 0), 0x0A141Eu);
  EXPECT_EQ(bitmap.PixelRGB(1, 0), 0xC86432u);
  EXPECT_EQ(bitmap.PixelRGB(2, 0), 0x0000FFu);
}

}  // namespace
}  // namespace fw
