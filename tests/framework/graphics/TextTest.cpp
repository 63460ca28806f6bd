// Fonts and text: face lookup, metrics, TextOut, TextExtent and DrawText
// line breaking, alignment, prefixes and measuring. DejaVu Sans is pinned by
// name so the geometry does not depend on the machine's default face.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "TestPixels.h"
#include "framework/graphics/FontEngine.h"
#include "framework/graphics/FontFace.h"
#include "framework/platform/FontFiles.h"

namespace fw {
namespace {

using test::Filled;
using test::InkBounds;

// The face is pinned by name so that widths and line heights do not depend on the machine's
// default face.
constexpr const char* kFace = "DejaVu Sans";

// A height of 13 pixels and style 0 (no style flags). The colour is black, so ink shows clearly
// against the white bitmaps.
TFont Pinned(int height = 13, TFontStyles style = 0) {
  TFont font;
  font.SetName(kFace);
  font.SetHeight(height);
  font.SetStyle(style);
  font.SetColor(clBlack);
  return font;
}

// When the path has no '/', find_last_of returns npos and npos + 1 wraps to 0, so the whole path
// comes back.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// canvas_ refers into bitmap_. bitmap_ is declared first, so it is constructed before the
// reference binds to it. The clear brush makes TextOut paint glyph ink only, with no background
// box.
class TextTest : public ::testing::Test {
 protected:
  TextTest() : bitmap_(Filled(300, 200, clWhite)), canvas_(bitmap_.Canvas()) {
    canvas_.SetFont(Pinned());
    canvas_.Brush().Style = TBrushStyle::bsClear;
  }
  // Both helpers measure with the fixture canvas's current font, so a test that changes that font
  // changes what they return.
  int W(std::string_view text) { return canvas_.TextWidth(text); }
  int LineHeight() { return GetFontMetrics(canvas_.Font()).LineHeight; }

  TBitmap bitmap_;
  TCanvas& canvas_;
};

// ResolvedFontFile picks the bold file for fsBold. Unknown and empty names both fall back to the
// regular sans face.
TEST(FontLookup, NamesResolveWithFallbackToSans) {
  TFont font = Pinned();
  EXPECT_EQ(FileName(ResolvedFontFile(font)), "DejaVuSans.ttf");
  font.SetStyle(fsBold);
  EXPECT_EQ(FileName(ResolvedFontFile(font)), "DejaVuSans-Bold.ttf");
  // Names that are not installed all end up with the sans-serif face.
  for (const char* name : {"No Such Face 4711", ""}) {
    TFont other;
    other.SetName(name);
    EXPECT_EQ(FileName(ResolvedFontFile(other)), "DejaVuSans.ttf") << name;
  }
}

// The forms' face takes the installed face closest to it in width, so their
// fixed-size captions are not clipped.
TEST(FontLookup, FormFaceTakesTheNarrowSubstitute) {
  // The substitute can only be checked where Liberation Sans is installed; elsewhere the test
  // skips.
  TFont liberation;
  liberation.SetName("Liberation Sans");
  if (FileName(ResolvedFontFile(liberation)) != "LiberationSans-Regular.ttf")
    GTEST_SKIP() << "Liberation Sans is not installed";
  TFont form;
  form.SetName("MS Sans Serif");
  EXPECT_EQ(FileName(ResolvedFontFile(form)), "LiberationSans-Regular.ttf");
  form.SetStyle(fsBold);
  EXPECT_EQ(FileName(ResolvedFontFile(form)), "LiberationSans-Bold.ttf");
  // At height 19 and bold, this caption must measure at most 297 pixels.
  form.SetHeight(19);
  TBitmap b = Filled(10, 10, clWhite);
  b.Canvas().SetFont(form);
  EXPECT_LE(b.Canvas().TextWidth("Firmware successfully installed"), 297);
}

// LineHeight must equal Ascent + Descent. SetSize converts points at 96 dpi with rounding: 8 pt is
// 8 * 96 / 72 = 10.67, giving height 11, and 12 pt is exactly 16. Size then reads back 12.
TEST(FontLookup, MetricsAndSizes) {
  TFont font = Pinned(13);
  TFontMetrics m = GetFontMetrics(font);
  EXPECT_EQ(m.LineHeight, m.Ascent + m.Descent);
  EXPECT_GE(m.Ascent, 11);
  EXPECT_LE(m.Ascent, 14);
  EXPECT_GE(m.Descent, 2);
  EXPECT_LE(m.Descent, 5);
  EXPECT_GT(m.AverageCharWidth, 3);
  TFontMetrics big = GetFontMetrics(Pinned(26));
  EXPECT_NEAR(big.LineHeight, 2 * m.LineHeight, 2);
  // Points at 96 dpi.
  font.SetSize(8);
  EXPECT_EQ(font.Height(), 11);
  font.SetSize(12);
  EXPECT_EQ(font.Height(), 16);
  EXPECT_EQ(font.Size(), 12);
}

// Setting the same height twice fires once, so the height plus the colour give 2 changes. The copy
// constructor leaves OnChange empty, and assigning an equal font fires nothing.
TEST(FontLookup, ChangesNotifyOnceAndCopiesKeepTheirOwnEvents) {
  TFont font;
  int changes = 0;
  font.OnChange = [&](TFont*) { ++changes; };
  font.SetHeight(20);
  font.SetHeight(20);
  font.SetColor(clRed);
  EXPECT_EQ(changes, 2);
  TFont copy(font);
  EXPECT_FALSE(copy.OnChange);
  EXPECT_EQ(copy.Height(), 20);
  font.Assign(&copy);  // same look: no change
  EXPECT_EQ(changes, 2);
}

// ASCII and 0xA0..0xFF map to the same code point. 0x80..0x9F mostly map elsewhere (0x80 to
// U+20AC, 0x9F to U+0178), while the unassigned 0x81 maps to itself.
TEST(FontLookup, Cp1252BytesMapToUnicode) {
  EXPECT_EQ(Cp1252ToUnicode(0x41), 0x41u);
  EXPECT_EQ(Cp1252ToUnicode(0x80), 0x20ACu);
  EXPECT_EQ(Cp1252ToUnicode(0x85), 0x2026u);
  EXPECT_EQ(Cp1252ToUnicode(0x81), 0x81u);
  EXPECT_EQ(Cp1252ToUnicode(0x9F), 0x178u);
  EXPECT_EQ(Cp1252ToUnicode(0xA0), 0xA0u);
  EXPECT_EQ(Cp1252ToUnicode(0xE9), 0xE9u);
  EXPECT_EQ(Cp1252ToUnicode(0xFF), 0xFFu);
}

// Empty text still has one line's height. Advances simply add up: "AVAV" is two A widths plus two
// V widths, with no kerning. Control characters such as CR, LF and tab add no width.
TEST_F(TextTest, ExtentIsTheSumOfAdvancesAndLineHeight) {
  EXPECT_EQ(canvas_.TextExtent(""), (TSize{0, LineHeight()}));
  EXPECT_EQ(W("AVAV"), 2 * W("A") + 2 * W("V"));  // no kerning
  EXPECT_EQ(W("Firmware upgrade"), W("Firmware") + W(" ") + W("upgrade"));
  EXPECT_GT(W("\x80"), 0);        // the euro sign of Windows-1252
  EXPECT_GT(W("\xE9t\xE9"), W("tt"));
  EXPECT_EQ(W("\r\n\t"), 0);      // control characters take no room
  EXPECT_EQ(canvas_.TextHeight("x"), LineHeight());
}

// Ink must stay inside the box from (10,20) of the text's extent, allowing one pixel past the
// right edge, and cover at least three quarters of its width. Pixels that are neither pure black
// nor pure white prove anti-aliasing. PenPos ends at the right end of the text, on the same y.
TEST_F(TextTest, TextOutDrawsAntialiasedInkInsideTheTextBox) {
  canvas_.TextOut(10, 20, "Hello, world");
  TSize extent = canvas_.TextExtent("Hello, world");
  TRect ink = InkBounds(bitmap_, clWhite);
  EXPECT_GE(ink.Left, 10);
  EXPECT_LE(ink.Right, 10 + extent.cx + 1);
  EXPECT_GE(ink.Top, 20);
  EXPECT_LE(ink.Bottom, 20 + extent.cy);
  EXPECT_GT(ink.Width(), extent.cx * 3 / 4);
  // Anti-aliased: fully inked and partly inked pixels.
  EXPECT_GT(test::CountPixels(bitmap_, clBlack), 10);
  int partial = 0;
  for (int y = ink.Top; y < ink.Bottom; ++y)
    for (int x = ink.Left; x < ink.Right; ++x) {
      uint32_t p = bitmap_.PixelRGB(x, y);
      partial += p != 0 && p != 0xFFFFFF;
    }
  EXPECT_GT(partial, 10);
  EXPECT_EQ(canvas_.PenPos(), (TPoint{10 + extent.cx, 20}));
}

// A solid brush paints the whole extent box, so the ink bounds equal Bounds(5,7,cx,cy). The corner
// pixel is background, not glyph. In the second half, clBtnShadow is resolved through the system
// colour table: every pixel must be an equal-channel grey no darker than 0x80, and some pixel
// darker than 0xB0 proves that ink was drawn.
TEST_F(TextTest, SolidBrushFillsExactlyTheTextBox) {
  canvas_.Brush().Style = TBrushStyle::bsSolid;
  canvas_.Brush().Color = clYellow;
  canvas_.Font().SetColor(clBlue);
  canvas_.TextOut(5, 7, "Next >");
  TSize extent = canvas_.TextExtent("Next >");
  EXPECT_EQ(InkBounds(bitmap_, clWhite), Bounds(5, 7, extent.cx, extent.cy));
  EXPECT_EQ(bitmap_.PixelRGB(5, 7), 0xFFFF00u);
  // The font colour goes through the colour table too.
  TBitmap other = Filled(100, 30, clWhite);
  other.Canvas().SetFont(Pinned());
  other.Canvas().Font().SetColor(clBtnShadow);
  other.Canvas().Brush().Style = TBrushStyle::bsClear;
  other.Canvas().TextOut(0, 0, "IIII");
  int darkest = 0xFF;
  for (int y = 0; y < other.Height(); ++y)
    for (int x = 0; x < other.Width(); ++x) {
      uint32_t p = other.PixelRGB(x, y);
      int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
      EXPECT_TRUE(r == g && g == b && r >= 0x80) << std::hex << p;  // between white and grey
      darkest = std::min(darkest, r);
    }
  EXPECT_LT(darkest, 0xB0);
}

// The clip rectangle is given in origin-relative units: (0,0,20,8) at origin (50,60) covers
// (50,60,70,68) in the bitmap. The text starts at (-5,-3), outside the clip, so only the clipped
// part shows. Restore brings back the earlier origin and clip.
TEST_F(TextTest, TextIsClippedAndFollowsTheOrigin) {
  canvas_.Save();
  canvas_.SetOrigin(50, 60);
  canvas_.IntersectClipRect(Rect(0, 0, 20, 8));
  canvas_.TextOut(-5, -3, "Clipped text here");
  canvas_.Restore();
  TRect ink = InkBounds(bitmap_, clWhite);
  EXPECT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.Left, 50);
  EXPECT_GE(ink.Top, 60);
  EXPECT_LE(ink.Right, 70);
  EXPECT_LE(ink.Bottom, 68);

  TBitmap rect = Filled(100, 40, clWhite);
  rect.Canvas().SetFont(Pinned());
  rect.Canvas().Brush().Color = clAqua;
  // TextRect fills the rectangle with the aqua brush and clips the W's that run past its right
  // edge of 30. The ink bounds therefore equal the rectangle exactly.
  rect.Canvas().TextRect(Rect(10, 10, 30, 25), 12, 12, "WWWWWWWW");
  EXPECT_EQ(InkBounds(rect, clWhite), Rect(10, 10, 30, 25));
}

// With height 0, the solid brush paints no background box either, and DrawText reports a height of
// 0.
TEST_F(TextTest, MissingFontOrZeroHeightDrawsAndMeasuresNothing) {
  canvas_.Font().SetHeight(0);
  EXPECT_EQ(canvas_.TextExtent("abc"), (TSize{0, 0}));
  canvas_.Brush().Style = TBrushStyle::bsSolid;
  canvas_.TextOut(0, 0, "abc");
  TRect r = Rect(0, 0, 100, 100);
  EXPECT_EQ(canvas_.DrawText("abc def", r, DT_WORDBREAK), 0);
  EXPECT_TRUE(InkBounds(bitmap_, clWhite).IsEmpty());
  // A negative height measures like its magnitude. A clNone font colour with a clear brush then
  // draws nothing.
  canvas_.Font().SetHeight(-13);  // the sign does not matter
  EXPECT_GT(canvas_.TextWidth("abc"), 0);
  canvas_.Font().SetColor(clNone);
  canvas_.Brush().Style = TBrushStyle::bsClear;
  canvas_.TextOut(0, 0, "abc");
  EXPECT_TRUE(InkBounds(bitmap_, clWhite).IsEmpty());
}

// Renders lines with TextOut where DrawText should have put them.
TBitmap Expected(const std::vector<std::pair<int, std::string>>& lines, int line_height, const TRect& clip) {
  // The reference drawing starts at y=10, the top of the rectangle DrawText is given, and clips to
  // that rectangle, so both drawings lose the same ink.
  TBitmap bitmap = Filled(300, 200, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.IntersectClipRect(clip);
  canvas.SetFont(Pinned());
  canvas.Brush().Style = TBrushStyle::bsClear;
  int y = 10;
  for (const auto& [x, text] : lines) {
    canvas.TextOut(x, y, text);
    y += line_height;
  }
  return bitmap;
}

enum class Align { Left, Center, Right };

// The test rectangle is W(width_of) + extra wide. lines lists the expected drawn lines, top to
// bottom.
struct WrapCase {
  const char* name;
  std::string text;
  std::string width_of;  // the rectangle is as wide as this text, plus extra
  int extra;
  unsigned format;
  std::vector<std::string> lines;
};

TEST_F(TextTest, DrawTextBreaksLinesAndAlignsEachLine) {
  // "one pixel short" forces a break at the last blank. The blanks at a break are drawn on neither
  // line. A word wider than the rectangle gets a line of its own, unbroken. CR LF, LF and CR each
  // end a line. DT_SINGLELINE drops the breaks, so "a\nb c" becomes "ab c". Without DT_WORDBREAK
  // no line wraps.
  const WrapCase cases[] = {
      {"fits exactly", "Check the modem", "Check the modem", 0, DT_WORDBREAK, {"Check the modem"}},
      {"one pixel short", "Check the modem", "Check the modem", -1, DT_WORDBREAK, {"Check the", "modem"}},
      {"blanks at break dropped", "one   two", "one  t", 0, DT_WORDBREAK, {"one", "two"}},
      {"long word stays whole", "a verylongwordindeed b", "a very", 0, DT_WORDBREAK, {"a", "verylongwordindeed", "b"}},
      {"hard breaks", "first\r\nsecond\nthird\rfourth", "x", 0, 0, {"first", "second", "third", "fourth"}},
      {"empty lines kept", "a\n\nb", "a", 0, 0, {"a", "", "b"}},
      {"breaks and wrap", "aa bb\ncc dd", "aa bb", 0, DT_WORDBREAK, {"aa bb", "cc dd"}},
      {"single line ignores breaks", "a\nb c", "a", 0, DT_SINGLELINE | DT_WORDBREAK, {"ab c"}},
      {"no wordbreak", "a b c d", "a", 0, 0, {"a b c d"}},
      {"centred", "Upgrade Complete.", "Upgrade Complete. and more", 0, DT_CENTER, {"Upgrade Complete."}},
      {"right", "10%\nof 100%", "of 100%", 20, DT_RIGHT, {"10%", "of 100%"}},
      {"centred wrap", "The modem was not found", "The modem was", 3, DT_WORDBREAK | DT_CENTER,
       {"The modem was", "not found"}},
  };
  int lh = LineHeight();
  for (const WrapCase& c : cases) {
    TBitmap actual = Filled(300, 200, clWhite);
    TCanvas& canvas = actual.Canvas();
    canvas.SetFont(Pinned());
    canvas.Brush().Style = TBrushStyle::bsClear;
    // Left 20 and top 10 match the reference drawing's first line. A height of 150 leaves room for
    // every case's lines.
    TRect rect = Bounds(20, 10, W(c.width_of) + c.extra, 150);
    TRect measured = rect;
    int height = canvas.DrawText(c.text, rect, c.format);
    // DrawText returns the line height times the number of lines.
    EXPECT_EQ(height, lh * static_cast<int>(c.lines.size())) << c.name;
    EXPECT_EQ(rect, measured) << c.name;  // drawing leaves the rectangle alone

    std::vector<std::pair<int, std::string>> placed;
    int widest = 0;
    for (const std::string& line : c.lines) {
      int w = W(line);
      widest = std::max(widest, w);
      // Centring halves the leftover width with integer division. For example, a 100-pixel-wide
      // rectangle and a 37-pixel line give rect.Left + 31.
      int x = (c.format & DT_CENTER)  ? rect.Left + (rect.Width() - w) / 2
              : (c.format & DT_RIGHT) ? rect.Right - w
                                      : rect.Left;
      placed.push_back({x, line});
    }
    EXPECT_TRUE(test::SamePixels(actual, Expected(placed, lh, rect))) << c.name;

    // With DT_CALCRECT nothing is drawn and the same height comes back. The rectangle keeps its
    // top-left corner and shrinks to the widest line and the total height.
    ASSERT_EQ(canvas.DrawText(c.text, measured, c.format | DT_CALCRECT), height) << c.name;
    EXPECT_EQ(measured, Bounds(20, 10, widest, height)) << c.name;
  }
}

// Without DT_NOCLIP the unbreakable word is cut at the rectangle's right edge (40). With DT_NOCLIP
// its ink runs past x=100.
TEST_F(TextTest, WideWordIsClippedUnlessNoClip) {
  TRect rect = Rect(10, 10, 40, 100);
  canvas_.DrawText("Unbreakablewordthatiswide", rect, DT_WORDBREAK);
  TRect ink = InkBounds(bitmap_, clWhite);
  EXPECT_GE(ink.Left, 10);
  EXPECT_LE(ink.Right, 40);
  TBitmap free = Filled(300, 50, clWhite);
  free.Canvas().SetFont(Pinned());
  rect = Rect(10, 10, 40, 100);
  free.Canvas().DrawText("Unbreakablewordthatiswide", rect, DT_WORDBREAK | DT_NOCLIP);
  EXPECT_GT(InkBounds(free, clWhite).Right, 100);
}

// A single '&' is dropped from the measured text, "&&" measures as one '&', and a trailing '&' is
// dropped. DT_NOPREFIX keeps '&' as a character. DT_HIDEPREFIX drops it the same way but, as the
// second half shows, draws no underline.
TEST_F(TextTest, PrefixesUnderlineOrDisappear) {
  TRect r = Rect(0, 0, 300, 100);
  auto calc_width = [&](const char* text, unsigned format) {
    TRect m = r;
    canvas_.DrawText(text, m, format | DT_CALCRECT);
    return m.Width();
  };
  EXPECT_EQ(calc_width("&Next >", 0), W("Next >"));
  EXPECT_EQ(calc_width("A&&B", 0), W("A&B"));
  EXPECT_EQ(calc_width("&Next >", DT_NOPREFIX), W("&Next >"));
  EXPECT_EQ(calc_width("&Next >", DT_HIDEPREFIX), W("Next >"));
  EXPECT_EQ(calc_width("End&", 0), W("End"));

  // The underline is the only difference between "&x" and a hidden prefix,
  // and it sits under the prefixed letter only.
  TBitmap shown = Filled(100, 30, clWhite), hidden = Filled(100, 30, clWhite);
  // Both bitmaps draw "Ca&ncel". Every differing pixel must lie between W("Ca") and W("Ca") +
  // W("n"), on row ascent or ascent + 1, which is the underline under 'n'.
  for (auto [bitmap, format] : {std::pair{&shown, 0u}, std::pair{&hidden, unsigned{DT_HIDEPREFIX}}}) {
    bitmap->Canvas().SetFont(Pinned());
    TRect at = Rect(0, 0, 100, 30);
    bitmap->Canvas().DrawText("Ca&ncel", at, format);
  }
  int ascent = GetFontMetrics(Pinned()).Ascent;
  int start = W("Ca"), end = start + W("n");
  int differing = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x)
      if (shown.PixelRGB(x, y) != hidden.PixelRGB(x, y)) {
        ++differing;
        EXPECT_GE(x, start);
        EXPECT_LT(x, end);
        EXPECT_GE(y, ascent);
        EXPECT_LE(y, ascent + 1);
      }
  EXPECT_GT(differing, 0);
}

// Empty text still measures one line of zero width at the rectangle's top-left. A zero-width
// rectangle puts each word on its own line, and the width becomes the widest word's.
TEST_F(TextTest, CalcRectOfEmptyTextIsOneLine) {
  TRect r = Rect(5, 6, 100, 100);
  EXPECT_EQ(canvas_.DrawText("", r, DT_CALCRECT | DT_WORDBREAK), LineHeight());
  EXPECT_EQ(r, Rect(5, 6, 5, 6 + LineHeight()));
  r = Rect(5, 6, 5, 6);  // a zero-width rectangle puts each word on its own line
  EXPECT_EQ(canvas_.DrawText("a b c", r, DT_CALCRECT | DT_WORDBREAK), 3 * LineHeight());
  EXPECT_EQ(r.Width(), std::max({W("a"), W("b"), W("c")}));
}

// DT_VCENTER with DT_SINGLELINE places the line at (60 - lh) / 2 and returns that plus lh. For a
// line height of 15 that is top 22 and 37 returned.
TEST_F(TextTest, VerticalPlacementOnlyForSingleLines) {
  int lh = LineHeight();
  TRect r = Rect(0, 0, 100, 60);
  EXPECT_EQ(canvas_.DrawText("Mid", r, DT_SINGLELINE | DT_VCENTER), (60 - lh) / 2 + lh);
  TRect ink = InkBounds(bitmap_, clWhite);
  EXPECT_GE(ink.Top, (60 - lh) / 2);
  EXPECT_LE(ink.Bottom, (60 - lh) / 2 + lh);

  // Bottom placement needs DT_SINGLELINE. Without it, DT_VCENTER and DT_BOTTOM are ignored and the
  // text stays in the top line.
  for (unsigned format : {unsigned{DT_SINGLELINE | DT_BOTTOM}, unsigned{DT_VCENTER}, unsigned{DT_BOTTOM}}) {
    TBitmap b = Filled(100, 60, clWhite);
    b.Canvas().SetFont(Pinned());
    TRect at = Rect(0, 0, 100, 60);
    b.Canvas().DrawText("Mid", at, format);
    TRect i = InkBounds(b, clWhite);
    bool bottom = (format & DT_SINGLELINE) != 0;
    EXPECT_GE(i.Top, bottom ? 60 - lh : 0) << format;
    EXPECT_LE(i.Bottom, bottom ? 60 : lh) << format;
  }
}

// With DT_EXPANDTABS the tab moves "b" to the first stop at 8 average character widths, since "a"
// is narrower than that. Without the flag the tab is a control character of zero width, so the
// line measures as "ab".
TEST_F(TextTest, TabsExpandToEightAverageCharacters) {
  int tab = 8 * GetFontMetrics(canvas_.Font()).AverageCharWidth;
  TRect r = Rect(0, 0, 300, 50);
  canvas_.DrawText("a\tb", r, DT_CALCRECT | DT_EXPANDTABS);
  EXPECT_EQ(r.Width(), tab + W("b"));
  r = Rect(0, 0, 300, 50);
  canvas_.DrawText("a\tb", r, DT_CALCRECT);
  EXPECT_EQ(r.Width(), W("ab"));
}

// The ellipsis version must fit the rectangle's width, which is W("Upgrade..."), and still keep at
// least "Upgrad...".
TEST_F(TextTest, EndEllipsisShortensWideLines) {
  TRect r = Rect(0, 0, W("Upgrade..."), 50);
  canvas_.DrawText("Upgrade the firmware", r, DT_CALCRECT | DT_END_ELLIPSIS);
  EXPECT_LE(r.Width(), W("Upgrade..."));
  EXPECT_GE(r.Width(), W("Upgrad..."));
}

// Bold must measure wider and draw more fully black pixels than the regular face for the same
// word.
TEST_F(TextTest, BoldIsWiderAndStillDraws) {
  TFont bold = Pinned(13, fsBold);
  TBitmap b = Filled(200, 30, clWhite);
  b.Canvas().SetFont(bold);
  EXPECT_GT(b.Canvas().TextWidth("Welcome"), W("Welcome"));
  b.Canvas().TextOut(0, 0, "Welcome");
  canvas_.TextOut(0, 0, "Welcome");
  EXPECT_GT(test::CountPixels(b, clBlack), test::CountPixels(bitmap_, clBlack));
}

// Texts are measured from the faces' metrics, without loading glyphs; the
// glyphs drawn are hinted. Layout and drawing agree only while hinting
// leaves every advance as the metrics give it: for the program's faces, at
// every size it draws (the narrowed widths and synthetic bold included).
TEST(FontLookup, MeasuredAdvancesAreTheHintedGlyphsAdvances) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  // Opens a face from memory when the file comes as data, otherwise from its name. It returns null
  // on error so the ASSERT below can report it.
  auto open = [library](const platform::TFontFile& file) {
    FT_Face face = nullptr;
    int error = file.data ? FT_New_Memory_Face(library, file.data, static_cast<FT_Long>(file.size), file.index, &face)
                          : FT_New_Face(library, file.name.c_str(), file.index, &face);
    return error == 0 ? face : nullptr;
  };
  for (const char* family : {"Liberation Sans", "DejaVu Sans"}) {
    for (bool bold : {false, true}) {
      const platform::TFontFile file = platform::FindFontFile(family, bold, false, true);
      if (file.Empty()) continue;  // not installed: the fallback face is another test's
      // width equal to size is the plain face; size - 1 is the narrowed width. Each is tried with
      // and without synthetic emboldening.
      for (int size = 6; size <= 64; ++size) {
        for (int width : {size, size - 1}) {
          for (bool embolden : {false, true}) {
            SCOPED_TRACE(std::string(family) + (bold ? " bold" : "") + " " + std::to_string(width) + "x" +
                         std::to_string(size) + (embolden ? " emboldened" : ""));
            FT_Face measured = open(file), hinted = open(file);
            ASSERT_TRUE(measured && hinted);
            ASSERT_EQ(FT_Set_Pixel_Sizes(measured, width, size), 0);
            ASSERT_EQ(FT_Set_Pixel_Sizes(hinted, width, size), 0);
            // measured is handed to TFontFace, which owns it from here on; only hinted is freed
            // explicitly below.
            TFontFace face(measured, width, embolden, false);  // owns `measured`
            // units_per_EM scaled by y_scale is the pixel size in 26.6 units. A 24th of it is the
            // extra advance expected from emboldening.
            const FT_Pos strength = embolden ? FT_MulFix(hinted->units_per_EM, hinted->size->metrics.y_scale) / 24 : 0;
            for (int byte = 0x20; byte <= 0xFF; ++byte) {
              if (byte == 0x7F) continue;
              const auto ch = static_cast<uint8_t>(byte);
              ASSERT_EQ(FT_Load_Glyph(hinted, FT_Get_Char_Index(hinted, Cp1252ToUnicode(ch)),
                                      FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP),
                        0);
              // Adding 32 before shifting right by 6 rounds 26.6 units to the nearest pixel. For
              // example, 450 + 32 = 482, and 482 >> 6 = 7. Both the metric advance and the loaded
              // glyph's advance must match it.
              const int expected = static_cast<int>((hinted->glyph->advance.x + strength + 32) >> 6);
              EXPECT_EQ(face.Advance(ch), expected) << "byte 0x" << std::hex << byte;
              EXPECT_EQ(face.Glyph(ch).Advance, expected) << "byte 0x" << std::hex << byte;
            }
            FT_Done_Face(hinted);
          }
        }
      }
    }
  }
  FT_Done_FreeType(library);
}

// The light family has a single file, so bold resolves to that same file and has to be emboldened.
// Ink is summed as 255 minus the blue channel of each pixel, and bold must come out more than half
// again heavier than light.
TEST(FontLookup, MissingBoldFaceIsSynthesised) {
  // This family has a single light face: bold must come from emboldening.
  TFont light;
  light.SetName("DejaVu Sans Light");
  light.SetHeight(20);
  if (FileName(ResolvedFontFile(light)) != "DejaVuSans-ExtraLight.ttf") GTEST_SKIP() << "no DejaVu Sans Light";
  TFont bold(light);
  bold.SetStyle(fsBold);
  EXPECT_EQ(FileName(ResolvedFontFile(bold)), "DejaVuSans-ExtraLight.ttf");
  auto ink = [](const TFont& font) {
    TBitmap b = Filled(300, 40, clWhite);
    b.Canvas().SetFont(font);
    b.Canvas().Font().SetColor(clBlack);
    b.Canvas().TextOut(0, 0, "Firmware");
    int64_t sum = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 300; ++x) sum += 255 - static_cast<int>(b.PixelRGB(x, y) & 0xFF);
    return sum;
  };
  EXPECT_GT(ink(bold), ink(light) * 3 / 2);
}

}  // namespace
}  // namespace fw
