// The system colour table: classic until a platform sets the user's colours,
// and back to classic on reset.
#include <gtest/gtest.h>

#include "framework/graphics/Color.h"

namespace fw {
namespace {

class SystemColors : public ::testing::Test {
 protected:
  void TearDown() override { ResetSystemColors(); }
};

TEST_F(SystemColors, UserColoursReplaceTheClassicOnesUntilReset) {
  const TColor classic_face = ColorToRGB(clBtnFace), classic_text = ColorToRGB(clWindowText);
  TColor user[kSystemColorCount];
  for (int i = 0; i < kSystemColorCount; ++i) user[i] = RGB(static_cast<uint8_t>(i), 1, 2);
  // A value with bits above the colour (as a system may report) keeps only the colour.
  user[15] = static_cast<TColor>(0x7F102030);
  SetSystemColors(user, kSystemColorCount);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0x102030);
  EXPECT_EQ(ColorToRGB(clWindowText), RGB(8, 1, 2));
  EXPECT_EQ(ColorToPixel(clHighlight), 0x0D0102u);  // as 0x00RRGGBB
  // Plain colours and clNone do not go through the table.
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clBlack);

  // A shorter list leaves the rest classic.
  SetSystemColors(user, 9);
  EXPECT_EQ(ColorToRGB(clWindowText), RGB(8, 1, 2));
  EXPECT_EQ(ColorToRGB(clBtnFace), classic_face);

  SetHighContrast(true);
  ResetSystemColors();
  EXPECT_EQ(ColorToRGB(clBtnFace), classic_face);
  EXPECT_EQ(ColorToRGB(clWindowText), classic_text);
  EXPECT_FALSE(HighContrast());
}

}  // namespace
}  // namespace fw
