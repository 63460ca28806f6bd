// The gradient progress bar: geometry, 64-bit arithmetic for large ranges,
// gradient and block pixels, and the rule that most Position changes cost
// no drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/app/Application.h"
#include "framework/controls/Form.h"
#include "framework/platform/headless/HeadlessDisplay.h"
#include "ui/GradientProgress.h"

namespace uitest {
namespace {

using ui::TGradientProgress;

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::InitApplication();
    fw::Application->SetBackend(std::make_unique<fw::THeadlessDisplay>());
    bar_ = fw::Create<TGradientProgress>(fw::Application);
    bar_->SetBounds(0, 0, 369, 33);
    bar_->SetColor(fw::clBtnFace);  // tells the unfilled part from white
  }
  void TearDown() override { fw::DoneApplication(); }
  // The form's settings.
  void LikeTheForm() {
    bar_->SetBorderStyle(ui::bsSingle);
    bar_->SetEndColor(fw::clBlue);
    bar_->SetGradientBlocks(true);
    bar_->SetSolid(true);
    bar_->SetTextCentered(true);
    bar_->SetTextOption(ui::toPercent);
  }
  uint32_t At(int x, int y = 16) const { return bar_->Bitmap().PixelRGB(x, y); }
  static uint32_t Px(fw::TColor c) { return fw::ColorToPixel(c); }
  static uint32_t Shade(double v) {
    auto c = static_cast<uint8_t>(std::nearbyint(v));
    return Px(fw::RGB(c, c, 255));
  }

  TGradientProgress* bar_ = nullptr;
};

struct LargeCase {
  int32_t maximum;
  int32_t position;
  int percent;
  int fill;
};
// ctest names the case by this: position of maximum.
void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.position << "_of_" << c.maximum; }

class LargeRanges : public ProgressTest, public ::testing::WithParamInterface<LargeCase> {};

// Firmware images of several megabytes overflow 32-bit products; the bar
// computes with 64 bits.
TEST_P(LargeRanges, FillAndPercentStayExact) {
  const LargeCase& c = GetParam();
  LikeTheForm();
  bar_->SetMaximum(c.maximum);
  bar_->SetPosition(c.position);
  EXPECT_EQ(bar_->Percent(), c.percent);
  EXPECT_EQ(bar_->FillWidth(), c.fill);
  EXPECT_EQ(bar_->DisplayText(), std::to_string(c.percent) + "%");
}

INSTANTIATE_TEST_SUITE_P(Progress, LargeRanges,
                         ::testing::Values(LargeCase{8 << 20, 4 << 20, 50, 183}, LargeCase{8 << 20, (8 << 20) - 1, 99, 366},
                                           LargeCase{64 << 20, 48 << 20, 75, 275},
                                           LargeCase{2147483647, 1073741823, 49, 183},
                                           LargeCase{2147483647, 2147483647, 100, 367}));

TEST_F(ProgressTest, SolidGradientColumnsFollowTheFormula) {
  LikeTheForm();
  bar_->SetPosition(50);
  const int w = 367 * 50 / 100;
  ASSERT_EQ(bar_->FillWidth(), w);
  for (int i : {3, 40, 90, 140, 160}) {
    EXPECT_EQ(At(i + 1), Shade(255.0 + i * (-255.0 / w))) << "column " << i + 1;
    EXPECT_EQ(At(i + 1, 3), At(i + 1, 29)) << "whole column one colour";
  }
  for (int x : {210, 300, 365}) EXPECT_EQ(At(x), Px(fw::clBtnFace)) << "unfilled column " << x;
  // Sunken border: outer ring in face colour, then shadow / highlight, then
  // dark shadow / face.
  EXPECT_EQ(At(0, 0), Px(fw::clBtnFace));
  EXPECT_EQ(At(1, 1), Px(fw::clBtnShadow));
  EXPECT_EQ(At(367, 31), Px(fw::clBtnHighlight));
  EXPECT_EQ(At(2, 2), Px(fw::cl3DDkShadow));
  EXPECT_EQ(At(366, 30), Px(fw::clBtnFace));
}

TEST_F(ProgressTest, BlockModeShowsWholeBlocksPastHalf) {
  LikeTheForm();
  bar_->SetSolid(false);
  bar_->SetGradientBlocks(false);
  bar_->SetTextOption(ui::toNoText);
  bar_->SetBorderStyle(ui::bsNone);
  // 183 pixels reached: 8 whole blocks of 22 and 7 over, not past half a block.
  bar_->SetPosition(50);
  EXPECT_EQ(bar_->FillWidth(), 176);
  const double step = -255.0 / 176;
  double running = 255.0;  // one colour per block, 22 steps on per block
  for (int block = 0; block < 8; ++block, running += 22 * step) {
    int x = 1 + block * 22;
    EXPECT_EQ(At(x + 10), Shade(running)) << "block " << block;
    EXPECT_EQ(At(x + 21), Px(fw::clBtnFace)) << "gap after block " << block;
  }
  EXPECT_EQ(At(177), Px(fw::clBtnFace));
  // 12 of 22 pixels into the ninth block: it shows whole.
  bar_->SetPosition(52);  // 367 * 52 / 100 = 190 = 8 * 22 + 14
  EXPECT_EQ(bar_->FillWidth(), 198);
  // The last block does not fit whole: a partial block ends at the inner edge.
  bar_->SetPosition(100);
  EXPECT_EQ(bar_->FillWidth(), 367);
  EXPECT_NE(At(366), Px(fw::clBtnFace));
}

TEST_F(ProgressTest, RangeRules) {
  bar_->SetTextOption(ui::toPercent);
  bar_->SetPosition(150);
  EXPECT_EQ(bar_->Position(), 100);
  EXPECT_EQ(bar_->Percent(), 100);
  bar_->SetPosition(-5);
  EXPECT_EQ(bar_->Position(), 0);
  bar_->SetPosition(80);
  bar_->SetMaximum(60);
  EXPECT_EQ(bar_->Position(), 60);
  bar_->SetMinimum(70);  // lowered to Maximum
  EXPECT_EQ(bar_->Minimum(), 60);
  EXPECT_EQ(bar_->Percent(), 0) << "empty range";
  bar_->SetMaximum(10);  // raised to Minimum
  EXPECT_EQ(bar_->Maximum(), 60);
}

TEST_F(ProgressTest, EmptyRangeKeepsTheFill) {
  bar_->SetSolid(true);
  bar_->SetPosition(50);
  const int fill = bar_->FillWidth();
  bar_->SetMaximum(0);  // Position drops to 0, range empty
  EXPECT_EQ(bar_->Percent(), 0);
  EXPECT_EQ(bar_->FillWidth(), fill);
}

TEST_F(ProgressTest, EqualColoursGiveAFlatFill) {
  bar_->SetSolid(true);
  bar_->SetStartColor(fw::clRed);
  bar_->SetEndColor(fw::clRed);
  bar_->SetPosition(60);
  for (int x : {1, 100, 220}) EXPECT_EQ(At(x), Px(fw::clRed));
}

TEST_F(ProgressTest, ChangesThatShowNothingDoNotRender) {
  bar_->SetSolid(true);
  bar_->SetPosition(30);
  const int renders = bar_->RenderCount();
  bar_->SetTextCentered(true);
  fw::TFont font = bar_->Font();
  font.SetHeight(20);
  bar_->SetFont(font);
  EXPECT_EQ(bar_->RenderCount(), renders) << "no text shown";
  bar_->SetGradientBlocks(true);
  EXPECT_EQ(bar_->RenderCount(), renders) << "solid bar";
  bar_->SetPosition(30);
  EXPECT_EQ(bar_->RenderCount(), renders);
}

TEST_F(ProgressTest, LargeTransferRendersOnlyOnVisibleChanges) {
  LikeTheForm();
  const int32_t size = 8 << 20;
  bar_->SetMaximum(size);
  bar_->SetPosition(0);
  const int before = bar_->RenderCount();
  int changes = 0;
  for (int32_t done = 1024; done <= size; done += 1024, ++changes) bar_->SetPosition(done);
  const int renders = bar_->RenderCount() - before;
  // At most one per fill pixel and one per percent.
  EXPECT_LE(renders, 367 + 100);
  EXPECT_LT(renders * 10, changes);
}

TEST_F(ProgressTest, FormatTextUsesCaption) {
  bar_->SetTextOption(ui::toFormat);
  bar_->SetCaption("Done %d of 100");
  bar_->SetPosition(42);
  EXPECT_EQ(bar_->DisplayText(), "Done 42 of 100");
  bar_->SetTextOption(ui::toCaption);
  EXPECT_EQ(bar_->DisplayText(), "Done %d of 100");
}

}  // namespace
}  // namespace uitest
