// The scale between logical units and device pixels: the edge rule keeps
// touching rectangles touching, a device pixel maps back to the logical
// pixel whose cell holds it, and a scaled canvas paints lines, text and
// pictures at the device size.
#include <gtest/gtest.h>

#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Canvas.h"
#include "framework/graphics/DisplayScale.h"

namespace fw {
namespace {

const double kFactors[] = {1, 1.25, 1.5, 1.75, 2, 2.5, 3};

TEST(DisplayScaleTest, EdgesTouchAndDevicePixelsMapBackToTheirCell) {
  for (double factor : kFactors) {
    SCOPED_TRACE(factor);
    TDisplayScale scale(factor);
    EXPECT_EQ(scale.Factor(), factor);
    EXPECT_EQ(scale.LineWidth(), static_cast<int>(factor));
    for (int logical = -40; logical <= 600; ++logical) {
      // A cell is never empty, and consecutive cells share their edge.
      int left = scale.ToDevice(logical), right = scale.ToDevice(logical + 1);
      ASSERT_GE(right - left, 1) << logical;
      for (int device = left; device < right; ++device) ASSERT_EQ(scale.ToLogical(device), logical) << device;
    }
    EXPECT_EQ(scale.ToDevice(534), static_cast<int>(534 * factor + 0.5));
    TRect cover = scale.ToLogicalCover(scale.ToDevice(Rect(3, 7, 20, 31)));
    EXPECT_EQ(cover, Rect(3, 7, 20, 31));
  }
}

TEST(DisplayScaleTest, FactorsAreQuarterStepsFromOneToFour) {
  struct Case {
    int dpi;
    double factor;
  };
  for (Case c : {Case{96, 1}, Case{120, 1.25}, Case{144, 1.5}, Case{168, 1.75}, Case{192, 2}, Case{288, 3},
                 Case{101, 1}, Case{72, 1}, Case{0, 1}, Case{1000, 4}}) {
    EXPECT_EQ(TDisplayScale::FromDpi(c.dpi).Factor(), c.factor) << c.dpi;
  }
}

// Two 1-unit frames side by side at 1.5: no gap, no overlap; the text of a
// scaled canvas is measured in logical units close to the unscaled text's.
TEST(DisplayScaleTest, ScaledCanvasFillsWholeCellsAndMeasuresInLogicalUnits) {
  TBitmap bitmap(30, 30);
  TCanvas& canvas = bitmap.Canvas();
  canvas.SetScale(TDisplayScale(1.5));
  canvas.Brush().Color = clWhite;
  canvas.FillRect(Rect(0, 0, 20, 20));
  canvas.Brush().Color = clBlack;
  canvas.FillRect(Rect(1, 1, 2, 5));
  canvas.Brush().Color = clRed;
  canvas.FillRect(Rect(2, 1, 3, 5));
  // Cells: 1 -> [2, 3), 2 -> [3, 5), 3 -> [5, ...).
  EXPECT_EQ(bitmap.PixelRGB(1, 3), 0xFFFFFFu);
  EXPECT_EQ(bitmap.PixelRGB(2, 3), 0x000000u);
  EXPECT_EQ(bitmap.PixelRGB(3, 3), 0xFF0000u);
  EXPECT_EQ(bitmap.PixelRGB(4, 3), 0xFF0000u);
  EXPECT_EQ(bitmap.PixelRGB(5, 3), 0xFFFFFFu);
  // A one-unit line at 2: two device pixels wide.
  TBitmap line_bitmap(20, 20);
  TCanvas& line = line_bitmap.Canvas();
  line.SetScale(TDisplayScale(2));
  line.Brush().Color = clWhite;
  line.FillRect(Rect(0, 0, 10, 10));
  line.MoveTo(1, 3);
  line.LineTo(8, 3);
  for (int y : {5, 6, 7, 8}) EXPECT_EQ(line_bitmap.PixelRGB(4, y), y == 6 || y == 7 ? 0u : 0xFFFFFFu) << y;

  TBitmap plain_bitmap(1, 1);
  TCanvas& plain = plain_bitmap.Canvas();
  canvas.SetScale(TDisplayScale(2));
  TSize at1 = plain.TextExtent("Firmware Upgrade"), at2 = canvas.TextExtent("Firmware Upgrade");
  EXPECT_NEAR(at2.cx, at1.cx, at1.cx / 10 + 1);
  EXPECT_NEAR(at2.cy, at1.cy, at1.cy / 10 + 1);
}

}  // namespace
}  // namespace fw
