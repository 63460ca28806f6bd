// The button bar: click sequence, RefreshButtonStates, LayOutButtons and
// auto-hide.
#include "tests/ui/WizardFixture.h"

namespace uitest {
namespace {

using namespace ui;

// One row of the layout table: the visible-button set placed on the page and, for each visible
// button, the x its left edge must land on. Buttons left out of lefts are checked only for being
// hidden or shown.
struct LayoutCase {
  const char* name;
  TWizardButtonSet visible;
  std::vector<std::pair<TWizardButtonKind, int>> lefts;  // visible buttons and their x
};
// ctest names the case by this.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Runs the shared wizard fixture once per LayoutCase row.
class ButtonLayout : public WizardTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ButtonLayout, PlacesVisibleButtons) {
  const LayoutCase& c = GetParam();
  Build("AB");
  // The set goes on the active page, so it takes effect at once rather than being stored until
  // arrival.
  wizard_->SetActivePage(Page('B'));
  Page('B')->SetVisibleButtons(c.visible);
  // Each of the kWizardButtonKindCount kinds must be visible exactly when its bit is in the set,
  // whether or not lefts lists it.
  for (int k = 0; k < kWizardButtonKindCount; ++k) {
    auto kind = static_cast<TWizardButtonKind>(k);
    EXPECT_EQ(Button(kind)->Visible(), HasButton(c.visible, kind)) << "kind " << k;
  }
  for (auto [kind, x] : c.lefts) {
    // Top is 538: the 42-pixel bar starts at 570 - 42 = 528 and buttons sit 10 pixels into it, 25
    // high, at their own width.
    EXPECT_EQ(Button(kind)->BoundsRect(), fw::Bounds(x, 570 - 42 + 10, Button(kind)->Width(), 25)) << "kind " << kind;
  }
}

// Worked example for back_next_cancel: Cancel at 534 - 8 - 75 = 451, Next at 451 - 10 - 75 = 366,
// Back at 366 - 2 - 75 = 289. In "all" the left group runs Help at 8, then Start at 8 + 75 + 10 =
// 93, then Last at 179.
INSTANTIATE_TEST_SUITE_P(
    Wizard, ButtonLayout,
    ::testing::Values(
        LayoutCase{"back_next_cancel", 44, {{bkBack, 289}, {bkNext, 366}, {bkCancel, 451}}},
        LayoutCase{"next_cancel", 40, {{bkNext, 366}, {bkCancel, 451}}},
        LayoutCase{"back_finish", 20, {{bkBack, 375}, {bkFinish, 451}}},
        LayoutCase{"finish", 16, {{bkFinish, 451}}},
        // From the right: Cancel, 1 pixel, Finish, 10 pixels, Next, 2 pixels, Back.
        LayoutCase{"next_and_finish", 60, {{bkBack, 213}, {bkNext, 290}, {bkFinish, 375}, {bkCancel, 451}}},
        LayoutCase{"all",
                   127,
                   {{bkHelp, 8}, {bkStart, 93}, {bkLast, 179}, {bkBack, 213}, {bkNext, 290}, {bkFinish, 375},
                    {bkCancel, 451}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardTest, FirstPageLosesBackAndNextIsDefault) {
  Build("AB");
  // 127 holds every kind; 44 (back_next_cancel) minus 40 (next_cancel) leaves 4 for Back, so the
  // first page enables all but Back.
  EXPECT_EQ(Page('A')->EnabledButtons(), 127 - 4);
  EXPECT_TRUE(Button(bkBack)->Visible());
  EXPECT_FALSE(Button(bkBack)->Enabled());
  EXPECT_TRUE(Button(bkNext)->Default());
  EXPECT_EQ(form_->DefaultButton(), Button(bkNext));
  // Finish takes the default role where Next is not offered.
  Page('B')->SetVisibleButtons(ButtonBit(bkBack) | ButtonBit(bkFinish));
  // Arriving at B applies its stored set, which has no Next.
  wizard_->SelectNextPage();
  EXPECT_TRUE(Button(bkFinish)->Default());
  EXPECT_EQ(form_->DefaultButton(), Button(bkFinish));
  // Back stays enabled on the second page.
  EXPECT_EQ(Page('B')->EnabledButtons(), 127) << "only the first enabled page loses Back";
}

TEST_F(WizardTest, VisibleButtonsOnActiveAndInactivePages) {
  Build("AB");
  // An inactive page only stores the set.
  Page('B')->SetVisibleButtons(0);
  // Storing an empty set on inactive B leaves A's 42-pixel bar, so A keeps 570 - 42 = 528.
  EXPECT_EQ(wizard_->ButtonBarHeight(), 42);
  EXPECT_EQ(Page('A')->Height(), 528);
  // It takes effect on arrival: the bar goes and the page covers the wizard.
  wizard_->SelectNextPage();
  EXPECT_EQ(wizard_->ButtonBarHeight(), 0);
  EXPECT_EQ(Page('B')->BoundsRect(), fw::Rect(0, 0, 534, 570));
  // Hidden buttons are squeezed to zero height, not merely left in place.
  for (int k = 0; k < kWizardButtonKindCount; ++k) EXPECT_EQ(Button(TWizardButtonKind(k))->Height(), 0);
  // Returning to a page with buttons brings the 42-pixel bar back.
  wizard_->SelectPriorPage();
  EXPECT_EQ(wizard_->ButtonBarHeight(), 42);
  EXPECT_EQ(Page('A')->Height(), 528);
  // On the active page the change is immediate, both ways.
  Page('A')->SetVisibleButtons(0);
  EXPECT_EQ(wizard_->ButtonBarHeight(), 0);
  EXPECT_EQ(Page('A')->Height(), 570);
  Page('A')->SetVisibleButtons(44);
  EXPECT_EQ(wizard_->ButtonBarHeight(), 42);
  EXPECT_EQ(Button(bkNext)->Left(), 366);
}

TEST_F(WizardTest, LowBarCollapsesButtons) {
  Build("AB");
  // With auto-hide off, only the height set below decides whether the bar shows.
  wizard_->SetAutoHideButtonBar(false);
  wizard_->SetButtonBarHeight(25);
  // At 25 pixels, the height of a button, the bar gives the page all 570 pixels and every button
  // collapses to a zero-height box at 0,0.
  EXPECT_EQ(Page('A')->Height(), 570);
  for (int k = 0; k < kWizardButtonKindCount; ++k)
    EXPECT_EQ(Button(TWizardButtonKind(k))->BoundsRect(), fw::Bounds(0, 0, Button(TWizardButtonKind(k))->Width(), 0));
  wizard_->SetButtonBarHeight(26);
  // One pixel more restores the bar: the page ends at 544 and Next sits 10 pixels below that.
  EXPECT_EQ(Page('A')->Height(), 570 - 26);
  EXPECT_EQ(Button(bkNext)->Top(), 570 - 26 + 10);
}

TEST_F(WizardTest, PageEventStopHaltsTheClick) {
  Build("AB");
  bool stop = true;
  // Setting s to true stops the click after the page event; the wizard event, navigation and modal
  // result are then skipped.
  Page('A')->OnNextButtonClick = [&](TWizardCustomPage*, bool& s) {
    trace_.push_back("A.next");
    s = stop;
  };
  Page('A')->OnCancelButtonClick = [&](TWizardCustomPage*, bool& s) { s = stop; };
  wizard_->SetOnNextButtonClick([this](fw::TComponent*) { trace_.push_back("wizard.next"); });
  wizard_->SetOnCancelButtonClick([this](fw::TComponent*) { trace_.push_back("wizard.cancel"); });
  Press(bkNext);
  Press(bkCancel);
  // Only the page's Next event ran, the Cancel page event writes no trace, and neither press moved
  // the page or closed the form.
  EXPECT_EQ(trace_, (Trace{"A.next"}));
  EXPECT_EQ(Active(), "A");
  EXPECT_EQ(form_->ModalResult(), fw::mrNone);

  stop = false;
  trace_.clear();
  Press(bkCancel);
  EXPECT_EQ(form_->ModalResult(), fw::mrCancel);
  Press(bkNext);
  // Order of one unhalted Next click: page event, wizard event, exit of A, entry of B, B's OnPage,
  // then the wizard's change event.
  EXPECT_EQ(trace_, (Trace{"wizard.cancel", "A.next", "wizard.next", "A.exit(B)", "B.enter(A)", "B.page", "changed"}));
}

TEST_F(WizardTest, BackStartAndLastNavigate) {
  Build("ABCD");
  // Start and Last on the left, Back and Finish on the right.
  const TWizardButtonSet set = ButtonBit(bkStart) | ButtonBit(bkLast) | ButtonBit(bkBack) | ButtonBit(bkFinish);
  // Each page gets the set, so the buttons stay the same after every move.
  for (auto* page : pages_) page->SetVisibleButtons(set);
  wizard_->SetActivePage(Page('C'));
  Press(bkBack);
  EXPECT_EQ(Active(), "B");
  Press(bkLast);
  EXPECT_EQ(Active(), "D");
  Press(bkStart);
  EXPECT_EQ(Active(), "A");
  Press(bkFinish);
  EXPECT_EQ(Active(), "A") << "Finish does not navigate";
}

TEST_F(WizardTest, HelpButtonUsesPageEventOrHelpContext) {
  Build("AB");
  Page('A')->SetVisibleButtons(kAllButtons);
  std::vector<int> contexts;
  wizard_->OnHelpContext = [&](int context) { contexts.push_back(context); };
  // With context 0 and no page event, Help does nothing.
  Press(bkHelp);  // context 0 and no event: nothing
  EXPECT_TRUE(contexts.empty());
  Page('A')->SetHelpContext(17);
  Press(bkHelp);
  EXPECT_EQ(contexts, (std::vector<int>{17}));
  Page('A')->OnHelpButtonClick = [this](TWizardCustomPage*, bool&) { trace_.push_back("A.help"); };
  Press(bkHelp);
  // Once the page handles Help, the help context is no longer requested, and Help never navigates.
  EXPECT_EQ(contexts.size(), 1u);
  EXPECT_EQ(trace_, (Trace{"A.help"}));
  EXPECT_EQ(Active(), "A");
}

TEST_F(WizardTest, NavigateButtonWidthRelaysTheBar) {
  Build("AB");
  wizard_->SetActivePage(Page('B'));
  // Changing one button's width lays the bar out again right away: Cancel moves to 534 - 8 - 100 =
  // 426, and Next follows 10 pixels to its left.
  wizard_->ButtonCancel().SetWidth(100);
  EXPECT_EQ(Button(bkCancel)->Left(), 534 - 8 - 100);
  EXPECT_EQ(Button(bkNext)->Left(), 534 - 8 - 100 - 10 - 75);
  EXPECT_EQ(wizard_->ButtonNext().Caption(), "&Next >");
  EXPECT_EQ(wizard_->ButtonCancel().ModalResult(), fw::mrCancel);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(WizardTest, ResizeLaysTheBarOutAgain) {
  Build("AB");
  // At 634 by 470 the bar starts at 470 - 42 = 428 and buttons sit 10 lower at 438; Cancel is at
  // 634 - 8 - 75 = 551 and Next at 551 - 10 - 75 = 466.
  form_->SetBounds(form_->Left(), form_->Top(), 634, 470);
  EXPECT_EQ(Button(ui::bkNext)->BoundsRect(), fw::Bounds(466, 470 - 32, 75, 25));
  EXPECT_EQ(Button(ui::bkCancel)->Left(), 551);
  EXPECT_EQ(Page('A')->BoundsRect(), fw::Rect(0, 0, 634, 428));
}

}  // namespace
}  // namespace uitest
