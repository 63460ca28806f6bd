/*
 * Goes to pages 0 to 6 in turn and saves each shown window as a PNG under /tmp.
 */
#include "tests/app/FormFixture.h"

namespace apptest {
TEST_F(FormTest, Smoke) {
  for (int i = 0; i < 7; ++i) {
    GoToPage(i);
    display_->SaveWindowPng(Window(), "/tmp/h-ui-page" + std::to_string(i) + ".png");
  }
}
}  // namespace apptest
