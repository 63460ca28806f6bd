// The X11 backend sends a picture as runs of tiles: fills where a tile is
// one colour, pixels elsewhere. Put back together, the runs must give the
// very picture, and one-colour tiles side by side must go as one fill.
#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/Bitmap.h"
#include "framework/platform/linux/PictureRuns.h"

namespace fw::platform {
namespace {

void Put(TBitmap& b, int x, int y, uint32_t rgb) {
  reinterpret_cast<uint32_t*>(b.ScanLine(y))[x] = rgb;
}
uint32_t At(const TBitmap& b, int x, int y) {
  return reinterpret_cast<const uint32_t*>(b.ScanLine(y))[x];
}

void FillArea(TBitmap& b, const TRect& r, uint32_t rgb) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) Put(b, x, y, rgb);
}

std::vector<TPictureRun> Runs(const TBitmap& b, const TRect& area, int tile) {
  std::vector<TPictureRun> runs;
  ForEachPictureRun(b, area, tile, [&](const TPictureRun& r) { runs.push_back(r); });
  return runs;
}

// A page-like picture: a background, a band, a line of "text" (one pixel
// off the background in an otherwise flat tile) and a patch of noise.
TBitmap Page() {
  TBitmap b(150, 97);
  FillArea(b, Rect(0, 0, 150, 97), 0xFFFFFF);
  FillArea(b, Rect(0, 0, 40, 97), 0x0A2266);
  Put(b, 70, 40, 0x000000);
  for (int y = 60; y < 90; ++y)
    for (int x = 90; x < 140; ++x)
      Put(b, x, y, static_cast<uint32_t>(x * 7919 + y * 104729) & 0xFFFFFF);
  return b;
}

TEST(PictureRunsTest, RunsPutTogetherGiveThePicture) {
  const TBitmap page = Page();
  struct Case {
    TRect area;
    int tile;
  };
  for (Case c :
       {Case{Rect(0, 0, 150, 97), 32}, Case{Rect(0, 0, 150, 97), 7}, Case{Rect(13, 9, 131, 95), 32},
        Case{Rect(-20, -5, 400, 300), 16}, Case{Rect(69, 39, 71, 41), 32}}) {
    TBitmap rebuilt(150, 97);
    FillArea(rebuilt, Rect(0, 0, 150, 97), 0x123456);
    long covered = 0;
    for (const TPictureRun& run : Runs(page, c.area, c.tile)) {
      const TRect& a = run.Area;
      covered += static_cast<long>(a.Width()) * a.Height();
      for (int y = a.Top; y < a.Bottom; ++y)
        for (int x = a.Left; x < a.Right; ++x) {
          if (run.Flat) {
            EXPECT_EQ(At(page, x, y), run.Colour) << x << "," << y;
          }
          Put(rebuilt, x, y, run.Flat ? run.Colour : At(page, x, y));
        }
    }
    TRect clipped = Intersect(c.area, Rect(0, 0, 150, 97));
    EXPECT_EQ(covered, static_cast<long>(clipped.Width()) * clipped.Height())
        << "each pixel once, tile " << c.tile;
    for (int y = 0; y < 97; ++y)
      for (int x = 0; x < 150; ++x) {
        bool inside =
            x >= clipped.Left && x < clipped.Right && y >= clipped.Top && y < clipped.Bottom;
        ASSERT_EQ(At(rebuilt, x, y), inside ? At(page, x, y) : 0x123456u)
            << x << "," << y << " tile " << c.tile;
      }
  }
}

TEST(PictureRunsTest, NeighbouringTilesOfOneKindMakeOneRun) {
  const TBitmap page = Page();
  // The first row of tiles: the band, then white across, each one fill.
  std::vector<TPictureRun> runs = Runs(page, Rect(0, 0, 150, 20), 20);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].Flat && runs[1].Flat);
  EXPECT_EQ(runs[0].Area, Rect(0, 0, 40, 20));
  EXPECT_EQ(runs[0].Colour, 0x0A2266u);
  EXPECT_EQ(runs[1].Area, Rect(40, 0, 150, 20));
  EXPECT_EQ(runs[1].Colour, 0xFFFFFFu);
  // The row with the noise: band, white, noise (three tiles as one image), white.
  runs = Runs(page, Rect(0, 60, 150, 80), 20);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[2].Area, Rect(80, 60, 140, 80));
  EXPECT_FALSE(runs[2].Flat);
  EXPECT_EQ(runs[3].Area, Rect(140, 60, 150, 80));
  // An 8-bit bitmap is not sent this way at all.
  TBitmap indexed(10, 10, TPixelFormat::pf8bit);
  EXPECT_TRUE(Runs(indexed, Rect(0, 0, 10, 10), 4).empty());
}

}  // namespace
}  // namespace fw::platform
