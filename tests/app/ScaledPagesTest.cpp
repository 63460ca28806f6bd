// Every page at 1.5 and 2 times 96 dpi. Each equals its reference under
// tests/app/scaled-pages/<dpi>/ (pictures looked at by eye when renewed with
// UW_UPDATE_PAGES=1); the 2x welcome and transfer pages are also the
// pictures beside the 1x ones in docs/. The window is the 96-dpi layout
// times the scale, and the 2x page is painted at 2x, not a pixel-doubled 1x
// page: text edges differ inside 2 x 2 blocks.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "framework/controls/Label.h"
#include "framework/graphics/Bitmap.h"
#include "tests/app/FormFixture.h"
#include "tests/support/PngFile.h"
#include "ui/WizardCustomPage.h"

namespace apptest {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PageName(TUpgradePage page) {
  std::ostringstream name;
  PrintTo(page, &name);
  return name.str();
}

class ScaledPagesTest : public FormTest, public ::testing::WithParamInterface<int> {
 protected:
  int Dpi() const override { return GetParam(); }

  // Writes the page shown now (renewing the reference when asked) and
  // compares it byte for byte with the reference.
  void ExpectPicture(const std::string& reference) {
    const std::string fresh = "scaled-" + std::to_string(GetParam()) + "-" +
                              reference.substr(reference.find_last_of('/') + 1);
    if (std::getenv("UW_UPDATE_PAGES")) fw::test::SaveWindowPng(*display_, Window(), reference);
    fw::test::SaveWindowPng(*display_, Window(), fresh);
    std::string expected = ReadFile(reference);
    ASSERT_FALSE(expected.empty()) << reference << " is missing";
    EXPECT_TRUE(expected == ReadFile(fresh))
        << reference << " differs from the rendering in " << fresh << "; run with UW_UPDATE_PAGES=1 to renew it";
  }
};

TEST_P(ScaledPagesTest, EveryPageEqualsItsReference) {
  const fw::TRect bounds = display_->WindowBounds(Window());
  const int expected_width = GetParam() == 144 ? 801 : 1068, expected_height = GetParam() == 144 ? 855 : 1140;
  EXPECT_EQ(bounds.Width(), expected_width);
  EXPECT_EQ(bounds.Height(), expected_height);
  EXPECT_EQ(form_->ClientBitmap().Width(), expected_width);
  const std::string folder = std::string(UW_SOURCE_DIR) + "/tests/app/scaled-pages/" + std::to_string(GetParam());
  for (int p = 0; p < kUpgradePageCount; ++p) {
    SCOPED_TRACE(PageName(TUpgradePage(p)));
    GoToPage(TUpgradePage(p));
    ExpectPicture(folder + "/" + PageName(TUpgradePage(p)) + ".png");
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledPagesTest, ::testing::Values(144, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return "dpi" + std::to_string(info.param); });

// A move to a monitor of another dpi: the window takes the new size where
// the system put it, and the page is painted as at that dpi from the start.
TEST_P(ScaledPagesTest, FollowsTheMonitorsDpi) {
  const fw::TDisplayScale started = form_->DisplayScale();
  const int other = GetParam() == 144 ? 192 : 144;
  fw::Application->PostMessage(Window(), fw::WM_DPICHANGED, other, fw::MakeLParam(30, 20));
  Pump();
  EXPECT_EQ(form_->DisplayScale().Dpi(), other);
  const fw::TRect bounds = display_->WindowBounds(Window());
  EXPECT_EQ(bounds.Width(), form_->DisplayScale().ToDevice(534));
  EXPECT_EQ(bounds.Height(), form_->DisplayScale().ToDevice(570));
  EXPECT_NEAR(bounds.Left, 30, 2);
  EXPECT_NEAR(bounds.Top, 20, 2);
  GoToPage(TUpgradePage::Connection);
  const std::string reference = std::string(UW_SOURCE_DIR) + "/tests/app/scaled-pages/" + std::to_string(other) + "/Connection.png";
  fw::test::SaveWindowPng(*display_, Window(), "moved-connection.png");
  EXPECT_TRUE(ReadFile(reference) == ReadFile("moved-connection.png")) << "differs from " << reference;
  EXPECT_NE(started, form_->DisplayScale());
}

class DoubleScaleTest : public ScaledPagesTest {};

TEST_P(DoubleScaleTest, DocsPicturesAndTextPaintedAtTheDeviceSize) {
  for (TUpgradePage page : {TUpgradePage::Welcome, TUpgradePage::Transfer}) {
    GoToPage(page);
    std::string name = PageName(page);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ExpectPicture(std::string(UW_SOURCE_DIR) + "/docs/" + name + "-2x.png");
  }
  // A pixel-doubled page has all four pixels of every aligned 2 x 2 block
  // alike; glyphs rasterised at 2x have edges inside the blocks. Counted
  // inside the labels' boxes only, where nothing but text is drawn.
  GoToPage(TUpgradePage::Welcome);
  const fw::TBitmap* shown = display_->WindowBitmap(Window());
  ASSERT_NE(shown, nullptr);
  ui::TWizardCustomPage* page = form_->Wizard1->ActivePage();
  int labels = 0;
  for (int i = 0; i < page->ControlCount(); ++i) {
    const auto* label = dynamic_cast<const fw::TLabel*>(page->Controls(i));
    if (!label || label->Caption().empty()) continue;
    ++labels;
    fw::TPoint o = label->FormOrigin();
    fw::TRect box = fw::Intersect(form_->DisplayScale().ToDevice(fw::Bounds(o.X, o.Y, label->Width(), label->Height())),
                                  fw::Rect(0, 0, shown->Width(), shown->Height()));
    int mixed = 0;
    for (int y = box.Top & ~1; y + 1 < box.Bottom; y += 2)
      for (int x = box.Left & ~1; x + 1 < box.Right; x += 2) {
        uint32_t a = shown->PixelRGB(x, y);
        if (shown->PixelRGB(x + 1, y) != a || shown->PixelRGB(x, y + 1) != a || shown->PixelRGB(x + 1, y + 1) != a)
          ++mixed;
      }
    EXPECT_GT(mixed, 10) << label->Name() << " \"" << label->Caption() << "\" looks pixel-doubled";
  }
  EXPECT_GT(labels, 0);
}

INSTANTIATE_TEST_SUITE_P(Dpi, DoubleScaleTest, ::testing::Values(192),
                         [](const ::testing::TestParamInfo<int>& info) { return "dpi" + std::to_string(info.param); });

}  // namespace
}  // namespace apptest
