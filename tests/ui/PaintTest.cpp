// Drawing routines and the painted page parts: etched edges, picture
// placement, tiling, header band, titles, panel.
#include <gtest/gtest.h>

#include "framework/controls/Label.h"
#include "framework/graphics/Bitmap.h"
#include "tests/ui/WizardFixture.h"
#include "ui/HotLabel.h"
#include "ui/WizardCommon.h"

namespace uitest {
namespace {

using namespace ui;

// The pixel value PixelRGB and display_->Pixel report for a colour, so expectations compare like
// with like.
uint32_t Px(fw::TColor c) { return fw::ColorToPixel(c); }

// A w by h bitmap painted solid in one colour, used as the blank ground that shows exactly which
// pixels a routine touched.
fw::TBitmap Filled(int w, int h, fw::TColor color) {
  fw::TBitmap b(w, h);
  b.Canvas().Brush().Color = color;
  b.Canvas().FillRect(fw::Rect(0, 0, w, h));
  return b;
}

// Bounding box of the pixels of one colour.
fw::TRect Extent(const fw::TBitmap& b, fw::TColor color) {
  // The seed {Width, Height, 0, 0} is inverted, so it stays empty until a pixel matches; when none
  // match, the result is that inverted rectangle.
  fw::TRect r{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.PixelRGB(x, y) == Px(color)) r = fw::Union(r.IsEmpty() ? fw::TRect{} : r, fw::Bounds(x, y, 1, 1));
  return r;
}

TEST(WizardCommon, EtchedEdgesStyle3) {
  fw::TBitmap b = Filled(20, 10, fw::clWhite);
  fw::TRect inner;
  // kEtchedStyle on the bottom edge: a shadow row at y = 8 over a highlight row at y = 9, with the
  // inner rectangle losing those two rows.
  DrawEtchedEdges(b.Canvas(), fw::Rect(0, 0, 20, 10), kEtchedStyle, inner, esBottom);
  EXPECT_EQ(inner, fw::Rect(0, 0, 20, 8));
  EXPECT_EQ(b.PixelRGB(5, 8), Px(fw::clBtnShadow));
  EXPECT_EQ(b.PixelRGB(5, 9), Px(fw::clBtnHighlight));
  EXPECT_EQ(b.PixelRGB(5, 7), Px(fw::clWhite));

  b = Filled(20, 10, fw::clWhite);
  // On the top edge the pair is mirrored: shadow at row 0, highlight at row 1, and the inner area
  // starts at row 2.
  DrawEtchedEdges(b.Canvas(), fw::Rect(0, 0, 20, 10), kEtchedStyle, inner, esTop);
  EXPECT_EQ(inner, fw::Rect(0, 2, 20, 10));
  EXPECT_EQ(b.PixelRGB(5, 0), Px(fw::clBtnShadow));
  EXPECT_EQ(b.PixelRGB(5, 1), Px(fw::clBtnHighlight));
  EXPECT_EQ(b.PixelRGB(5, 2), Px(fw::clWhite));

  b = Filled(20, 10, fw::clWhite);
  // On all edges each side loses 2 pixels, giving 2,2 to 18,8; the left side is shadow then
  // highlight outward-in, and the right side repeats the same order at columns 18 and 19.
  DrawEtchedEdges(b.Canvas(), fw::Rect(0, 0, 20, 10), kEtchedStyle, inner, esAll);
  EXPECT_EQ(inner, fw::Rect(2, 2, 18, 8));
  EXPECT_EQ(b.PixelRGB(0, 5), Px(fw::clBtnShadow));
  EXPECT_EQ(b.PixelRGB(1, 5), Px(fw::clBtnHighlight));
  EXPECT_EQ(b.PixelRGB(18, 5), Px(fw::clBtnShadow));
  EXPECT_EQ(b.PixelRGB(19, 5), Px(fw::clBtnHighlight));
}

TEST(WizardCommon, EtchedEdgesOtherStyles) {
  // Styles 0 and 1 leave the inner rectangle equal to the outer one and paint no pixel.
  for (int style : {0, 1}) {
    fw::TBitmap b = Filled(8, 8, fw::clWhite);
    fw::TRect inner;
    DrawEtchedEdges(b.Canvas(), fw::Rect(0, 0, 8, 8), style, inner, esAll);
    EXPECT_EQ(inner, fw::Rect(0, 0, 8, 8));
    EXPECT_EQ(Extent(b, fw::clWhite), fw::Rect(0, 0, 8, 8)) << "style " << style << " draws nothing";
  }
  fw::TBitmap b = Filled(8, 8, fw::clWhite);
  fw::TRect inner;
  // Style 2 draws a one-pixel window-frame border, so inner shrinks by 1 on every side.
  DrawEtchedEdges(b.Canvas(), fw::Rect(0, 0, 8, 8), 2, inner, esAll);
  EXPECT_EQ(inner, fw::Rect(1, 1, 7, 7));
  EXPECT_EQ(b.PixelRGB(0, 0), Px(fw::clWindowFrame));
  EXPECT_EQ(b.PixelRGB(7, 7), Px(fw::clWindowFrame));
}

// The expected red box when a 10 by 6 red picture is drawn into a white 40 by 30 target.
struct PlaceCase {
  TWizardImageLayout layout;
  TWizardImageAlignment alignment;
  fw::TRect drawn;
};
// ctest names the case by this: the layout and alignment numbers.
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << "layout" << static_cast<int>(c.layout) << "_alignment" << static_cast<int>(c.alignment);
}

class PicturePlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PicturePlacement, DrawsWhereLayoutAndAlignmentSay) {
  const PlaceCase& c = GetParam();
  fw::TBitmap target = Filled(40, 30, fw::clWhite);
  fw::TBitmap picture = Filled(10, 6, fw::clRed);
  DrawPicture(target.Canvas(), &picture, fw::Rect(0, 0, 40, 30), c.layout, c.alignment);
  EXPECT_EQ(Extent(target, fw::clRed), c.drawn);
}

// Layout sets the vertical place and alignment the horizontal one. For example, ilCenter with
// iaCenter gives (40 - 10) / 2 = 15 and (30 - 6) / 2 = 12, so the box is 15,12 to 25,18; ilStretch
// fills all 30 rows and iaStretch all 40 columns.
INSTANTIATE_TEST_SUITE_P(WizardCommon, PicturePlacement,
                         ::testing::Values(PlaceCase{ilTop, iaLeft, fw::Rect(0, 0, 10, 6)},
                                           PlaceCase{ilBottom, iaRight, fw::Rect(30, 24, 40, 30)},
                                           PlaceCase{ilCenter, iaCenter, fw::Rect(15, 12, 25, 18)},
                                           PlaceCase{ilStretch, iaLeft, fw::Rect(0, 0, 10, 30)},
                                           PlaceCase{ilTop, iaStretch, fw::Rect(0, 0, 40, 6)},
                                           PlaceCase{ilStretch, iaStretch, fw::Rect(0, 0, 40, 30)}));

TEST(WizardCommon, DrawPictureWithoutGraphicDoesNothing) {
  fw::TBitmap target = Filled(4, 4, fw::clWhite);
  // A null graphic draws nothing, even with both stretch modes.
  DrawPicture(target.Canvas(), nullptr, fw::Rect(0, 0, 4, 4), ilStretch, iaStretch);
  EXPECT_EQ(Extent(target, fw::clWhite), fw::Rect(0, 0, 4, 4));
}

TEST(WizardCommon, TilingRepeatsTheGraphic) {
  fw::TBitmap tile(3, 2);
  // Every pixel of the 3 by 2 tile differs, so a misplaced copy is caught.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) tile.Canvas().SetPixel(x, y, fw::RGB(uint8_t(x * 80), uint8_t(y * 120), 7));
  fw::TBitmap target = Filled(20, 10, fw::clWhite);
  DrawTiled(target.Canvas(), &tile, fw::Rect(4, 2, 14, 7));
  for (int y = 2; y < 7; ++y)
    for (int x = 4; x < 14; ++x) ASSERT_EQ(target.PixelRGB(x, y), tile.PixelRGB((x - 4) % 3, (y - 2) % 2)) << x << "," << y;
  EXPECT_EQ(target.PixelRGB(3, 2), Px(fw::clWhite));
  // The right and bottom edges of the rectangle are exclusive, so 14,7 stays white, as does 3,2
  // left of it.
  EXPECT_EQ(target.PixelRGB(14, 7), Px(fw::clWhite));
  // Through DrawPicture as well.
  target = Filled(20, 10, fw::clWhite);
  DrawPicture(target.Canvas(), &tile, fw::Rect(0, 0, 20, 10), ilTile, iaLeft);
  // With ilTile the copies start at 0,0 of the whole area, so 19,9 takes tile pixel 1,1.
  EXPECT_EQ(target.PixelRGB(19, 9), tile.PixelRGB(19 % 3, 9 % 2));
}

TEST(WizardCommon, TilingAnEmptyGraphicFails) {
  fw::TBitmap empty(0, 5);
  fw::TBitmap target = Filled(4, 4, fw::clWhite);
  // Both a zero-width bitmap and a null graphic must throw EWizardError with the same message;
  // reaching the FAIL line means no exception came.
  for (const fw::TGraphic* g : {static_cast<const fw::TGraphic*>(&empty), static_cast<const fw::TGraphic*>(nullptr)}) {
    try {
      DrawTiled(target.Canvas(), g, fw::Rect(0, 0, 4, 4));
      FAIL() << "no error";
    } catch (const EWizardError& e) {
      EXPECT_EQ(e.Message(), "Tiling only works on images with dimensions > 0");
    }
  }
}

using PagePaintTest = WizardTest;

TEST_F(PagePaintTest, HeaderBandAndWizardDivider) {
  Build("AB");
  // Empty title and subtitle leave the header band as bare background to sample.
  Page('A')->SetTitle("");
  Page('A')->SetSubtitle("");
  form_->Repaint();
  // Rows 0 to 67 are the header colour, sampled every 7 rows; the band's etched bottom edge takes
  // rows 68 and 69 of its 70.
  for (int y = 0; y < 68; y += 7) EXPECT_EQ(display_->Pixel(Window(), 300, y), Px(fw::clWindow)) << y;
  EXPECT_EQ(display_->Pixel(Window(), 300, 68), Px(fw::clBtnShadow));
  EXPECT_EQ(display_->Pixel(Window(), 300, 69), Px(fw::clBtnHighlight));
  EXPECT_EQ(display_->Pixel(Window(), 300, 70), Px(fw::clBtnFace));
  // The wizard's etched line along the top of the button bar.
  EXPECT_EQ(display_->Pixel(Window(), 5, 528), Px(fw::clBtnShadow));
  EXPECT_EQ(display_->Pixel(Window(), 5, 529), Px(fw::clBtnHighlight));
}

TEST_F(PagePaintTest, HiddenHeaderLeavesThePageToItsContent) {
  Build("AB");
  fw::TRect area = Page('A')->ClientRect();
  // AdjustClientRect moves the content top below the 70-pixel header.
  Page('A')->AdjustClientRect(area);
  EXPECT_EQ(area.Top, 70);
  Page('A')->Header().SetVisible(false);
  form_->Repaint();
  area = Page('A')->ClientRect();
  Page('A')->AdjustClientRect(area);
  EXPECT_EQ(area.Top, 0);
  // With the header hidden, content starts at 0 and no band or edge is painted, so both rows show
  // face colour.
  EXPECT_EQ(display_->Pixel(Window(), 300, 10), Px(fw::clBtnFace));
  EXPECT_EQ(display_->Pixel(Window(), 300, 68), Px(fw::clBtnFace));
}

TEST_F(PagePaintTest, LongTitleKeepsOneLineAndTheRightMargin) {
  Build("A");
  TWizardPageTitle& title = Page('A')->Header().Title();
  // Two 40-letter words, far wider than the 534-pixel band, so any wrap would add lines.
  title.SetText(std::string(40, 'W') + " " + std::string(40, 'W'));
  // A small bitmap serves only as a canvas to measure text in the title font.
  fw::TBitmap b(10, 10);
  fw::UseFont(b.Canvas(), title.Font());
  const fw::TRect band = fw::Rect(0, 0, 534, 70);
  fw::TRect r = title.TextBounds(b.Canvas(), band);
  // The title stays one line high, 4 pixels in from the top and left, and is clipped 4 pixels
  // short of the right edge at 530.
  EXPECT_EQ(r, fw::Rect(4, 4, 530, 4 + b.Canvas().TextHeight("W")));
  TWizardPageTitle& subtitle = Page('A')->Header().Subtitle();
  fw::UseFont(b.Canvas(), subtitle.Font());
  fw::TRect below = fw::Rect(0, r.Bottom, 534, 70);
  fw::TRect s = subtitle.TextBounds(b.Canvas(), below);
  // The subtitle starts 4 pixels below the title and ends 4 pixels above the band's bottom at 66,
  // with the same right margin.
  EXPECT_EQ(s.Top, r.Bottom + 4);
  EXPECT_EQ(s.Bottom, 66);
  EXPECT_EQ(s.Right, 530);
}

TEST_F(PagePaintTest, HeaderTitleDefaults) {
  Build("A");
  TWizardPageHeader& h = Page('A')->Header();
  EXPECT_EQ(h.Height(), 70);
  EXPECT_EQ(h.Color(), fw::clWindow);
  EXPECT_EQ(h.Title().Font().Height(), 16);
  EXPECT_TRUE(h.Title().Font().Bold());
  EXPECT_EQ(h.Subtitle().Font().Height(), 11);
  // clNone is the title colour, not the font's.
  EXPECT_EQ(h.Title().Color(), fw::clNone);
  EXPECT_EQ(h.Title().Font().Name(), Page('A')->Font().Name());
}

TEST_F(PagePaintTest, PanelDrawsAnEtchedFrameInsideTheContent) {
  Build("A");
  Page('A')->Panel().SetVisible(true);
  form_->Repaint();
  // Content starts under the 70-pixel header; the frame is 7 pixels in.
  EXPECT_EQ(display_->Pixel(Window(), 100, 77), Px(fw::clBtnShadow));
  EXPECT_EQ(display_->Pixel(Window(), 100, 78), Px(fw::clBtnHighlight));
  EXPECT_EQ(display_->Pixel(Window(), 7, 200), Px(fw::clBtnShadow));
  EXPECT_EQ(display_->Pixel(Window(), 6, 200), Px(fw::clBtnFace));
}

TEST_F(PagePaintTest, PaintPageEventReplacesPictureAndPanel) {
  Build("A");
  Page('A')->Panel().SetVisible(true);
  fw::TRect seen;
  // The handler records the rectangle it is given and fills it red, so any panel drawn over it
  // would show.
  Page('A')->OnPaintPage = [&](TWizardCustomPage*, fw::TCanvas& canvas, fw::TRect& r) {
    seen = r;
    canvas.Brush().Color = fw::clRed;
    canvas.FillRect(r);
  };
  form_->Repaint();
  // The event gets the content area between the 70-pixel header and the bar at 528.
  EXPECT_EQ(seen, fw::Rect(0, 70, 534, 528));
  // Red where the panel frame's shadow was shows that the panel was not drawn.
  EXPECT_EQ(display_->Pixel(Window(), 100, 77), Px(fw::clRed));
}

}  // namespace
}  // namespace uitest


namespace uitest {
namespace {

TEST_F(PagePaintTest, TitleChangeRepaintsThePage) {
  Build("A");
  // The title is cleared and the messages pumped first, so the count below starts from a bare
  // band.
  Page('A')->SetTitle("");
  Pump();
  // Counts non-background pixels in the strip where the title text begins at 4,4.
  auto ink = [this] {
    int n = 0;
    for (int y = 4; y < 24; ++y)
      for (int x = 4; x < 200; ++x) n += display_->Pixel(Window(), x, y) != Px(fw::clWindow);
    return n;
  };
  EXPECT_EQ(ink(), 0);
  Page('A')->SetTitle("Select your connection");
  Pump();
  // Only pumping messages follows SetTitle, so the new ink proves the change queued a repaint by
  // itself.
  EXPECT_GT(ink(), 100);
}

TEST_F(PagePaintTest, HotLabelDrawsLikeALabelUntilHot) {
  Build("A");
  fw::TFont font;
  font.SetName("DejaVu Sans");
  font.SetHeight(13);
  auto* plain = fw::Create<fw::TLabel>(form_);
  auto* hot = fw::Create<ui::THotLabel>(form_);
  int top = 100;
  // Both labels get the same font, caption and left, 40 pixels apart, so any pixel difference
  // comes from the hot label alone.
  for (fw::TLabel* label : {plain, static_cast<fw::TLabel*>(hot)}) {
    label->SetParent(Page('A'));
    label->SetFont(font);
    label->SetCaption("Click Next to continue");
    label->SetLeft(20);
    label->SetTop(top);
    top += 40;
  }
  Pump();
  auto differences = [&] {
    int n = 0;
    for (int y = 0; y < plain->Height(); ++y)
      for (int x = 0; x < plain->Width(); ++x)
        n += display_->Pixel(Window(), 20 + x, 100 + y) != display_->Pixel(Window(), 20 + x, 140 + y);
    return n;
  };
  EXPECT_EQ(differences(), 0);
  // The pointer over it changes nothing while HotTrack is off.
  display_->MouseMove(Window(), 30, 145);
  Pump();
  EXPECT_FALSE(hot->Hot());
  EXPECT_EQ(differences(), 0);
  hot->SetHotTrack(true);
  // The pointer leaves and returns after HotTrack is switched on, so the label sees it arrive
  // again.
  display_->MouseMove(Window(), 300, 300);
  display_->MouseMove(Window(), 30, 145);
  Pump();
  EXPECT_TRUE(hot->Hot());
  EXPECT_GT(differences(), 0);
}

}  // namespace
}  // namespace uitest
