// The real form as a screen reader finds it, page by page, and its look in
// the user's colours and in high contrast.
#include <algorithm>

#include "framework/controls/MessageBox.h"
#include "framework/graphics/Color.h"
#include "framework/platform/Accessibility.h"
#include "tests/app/FormFixture.h"

namespace apptest {
namespace {

using R = fw::TAccessibleRole;

// One element a page must expose, matched on role and accessible name together.
struct Want {
  R role;
  const char* name;
};

// Expectations for one page. Present entries are searched past the root element, while absent
// names are searched across the whole tree by name alone, whatever the role.
struct PageTree {
  TUpgradePage page;
  const char* label;
  std::vector<Want> present;
  std::vector<const char*> absent;  // names of hidden controls
};
// Lets gtest print a parameter by its label instead of dumping the struct's bytes.
void PrintTo(const PageTree& c, std::ostream* os) { *os << c.label; }

class AccessiblePages : public FormTest, public ::testing::WithParamInterface<PageTree> {
 protected:
  // Fetches the elements the headless display reports for the form's window. A missing source
  // fails the expectation but yields an empty list, so nothing dereferences null here.
  fw::TAccessibleElements Tree() {
    fw::TAccessibleSource* source = display_->AccessibleSource(Window());
    EXPECT_NE(source, nullptr);
    return source ? source->AccessibleElements() : fw::TAccessibleElements{};
  }
};

const char* kProduct = "Vexmor 318K Firmware Upgrade Software";

TEST_P(AccessiblePages, TextsAndControlsOfTheShownPageOnly) {
  const PageTree& c = GetParam();
  GoToPage(c.page);
  fw::TAccessibleElements tree = Tree();
  // Element 0 is read next, so an empty tree must end the test here.
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree[0].role, R::Client);
  EXPECT_EQ(tree[0].name, "Orvane Vexmor Firmware Upgrade Software");
  // Starts at begin() + 1, so the root client element, whose name is the window title, never
  // satisfies a present entry.
  auto has = [&](R role, const std::string& name) {
    return std::any_of(tree.begin() + 1, tree.end(),
                       [&](const fw::TAccessibleElement& e) { return e.role == role && e.name == name; });
  };
  for (const Want& w : c.present) EXPECT_TRUE(has(w.role, w.name)) << w.name;
  // Absent names are checked against every element, root included, so a hidden control's caption
  // must not show up under any role.
  for (const char* name : c.absent)
    EXPECT_TRUE(std::none_of(tree.begin(), tree.end(), [&](const fw::TAccessibleElement& e) { return e.name == name; }))
        << name;
  // Every element lies inside the window.
  for (const fw::TAccessibleElement& e : tree)
    EXPECT_EQ(fw::Intersect(e.bounds, form_->ClientRect()), e.bounds) << e.name;
}

// Each instance is named after its label by the last lambda, so a failure reads as
// Form/AccessiblePages.TextsAndControlsOfTheShownPageOnly/Connection.
INSTANTIATE_TEST_SUITE_P(
    Form, AccessiblePages,
    ::testing::Values(
        PageTree{TUpgradePage::Welcome,
                 "Welcome",
                 {{R::StaticText, "Welcome"}, {R::StaticText, kProduct}, {R::PushButton, "Next >"},
                  {R::PushButton, "Cancel"}},
                 {"< Back", "Finish", "Select your connection"}},
        PageTree{TUpgradePage::Connection,
                 "Connection",
                 {{R::StaticText, "Select your connection"},
                  {R::StaticText, "Please select your modem connection type"},
                  {R::RadioButton, "Ethernet  (Blue Cable)"},
                  {R::StaticText, "Or"},
                  {R::RadioButton, "Custom IP Address:"},
                  {R::PushButton, "< Back"},
                  {R::PushButton, "Next >"}},
                 {"Please wait while connecting...", "Welcome",
                  "If all the lights on your modem are flashing (ADSL, Status and Ethernet)."}},
        PageTree{TUpgradePage::Transfer,
                 "Transfer",
                 {{R::StaticText, "Performing Upgrade"},
                  {R::StaticText, "Your new modem firmware is now being installed."},
                  {R::ProgressBar, "Please Wait"}},
                 {"Next >", "Cancel", "The program will close when the firmware has been written."}},
        PageTree{TUpgradePage::Final,
                 "Final",
                 {{R::StaticText, "Upgrade Complete."},
                  {R::StaticText, "Firmware successfully installed"},
                  {R::PushButton, "Finish"}},
                 {"Next >", "Cancel"}}),
    [](const ::testing::TestParamInfo<PageTree>& info) { return std::string(info.param.label); });

// A plain fixture over the same Tree() helper, used by the TEST_F cases below that read no
// parameter.
class AccessibleForm : public AccessiblePages {};

// Returns the first element with exactly that name, in tree order, or null. Callers that
// dereference the result without ASSERT_NE rely on the name being present.
const fw::TAccessibleElement* Named(const fw::TAccessibleElements& tree, const std::string& name) {
  for (const auto& e : tree)
    if (e.name == name) return &e;
  return nullptr;
}

TEST_F(AccessibleForm, ButtonsCarryShortcutActionAndState) {
  fw::TAccessibleElements tree = Tree();
  const fw::TAccessibleElement* next = Named(tree, "Next >");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->shortcut, "Alt+N");
  EXPECT_EQ(next->default_action, "Press");
  // Masks away every other state bit. Next must be the default button and not unavailable, so the
  // result equals asDefault alone.
  EXPECT_EQ(next->state & (fw::asDefault | fw::asUnavailable), fw::asDefault);
  EXPECT_EQ(next->bounds, fw::Bounds(366, 538, 75, 25));

  GoToPage(TUpgradePage::Connection);
  tree = Tree();
  ASSERT_NE(Named(tree, "< Back"), nullptr);
  EXPECT_EQ(Named(tree, "< Back")->shortcut, "Alt+B");
  // While the probe runs, Next and Back are there but unavailable.
  using namespace ui;
  // Leaves only Cancel's bit set, so Next and Back stay in the tree but must be flagged
  // unavailable.
  form_->WizardInteriorPage1->SetEnabledButtons(ButtonBit(bkCancel));
  tree = Tree();
  EXPECT_NE(Named(tree, "Next >")->state & fw::asUnavailable, 0u);
  EXPECT_NE(Named(tree, "< Back")->state & fw::asUnavailable, 0u);
}

TEST_F(AccessibleForm, RadioItemsAndTheAddressBox) {
  GoToPage(TUpgradePage::Connection);
  fw::TAccessibleSource& source = *display_->AccessibleSource(Window());
  fw::TAccessibleElements tree = source.AccessibleElements();
  EXPECT_EQ(Named(tree, "Custom IP Address:")->state & fw::asChecked, 0u);
  // The reader checks the item as a click does: the address box shows,
  // named after the item, empty and focused; what is typed is its value.
  int item = static_cast<int>(Named(tree, "Custom IP Address:") - tree.data());
  // DoAccessibleAction takes the element's position in the list, found above by pointer difference
  // from tree.data().
  source.DoAccessibleAction(item);
  // Runs the pending messages, so the checked state and the address box are in place before the
  // tree is rebuilt.
  Pump();
  // Pointers into the old tree are stale once it is reassigned, so each check below looks names up
  // afresh.
  tree = source.AccessibleElements();
  EXPECT_NE(Named(tree, "Custom IP Address:")->state & fw::asChecked, 0u);
  EXPECT_EQ(Named(tree, "Ethernet  (Blue Cable)")->state & fw::asChecked, 0u);
  // The address box is found by role, since its name is the radio item's caption.
  auto edit = std::find_if(tree.begin(), tree.end(), [](const auto& e) { return e.role == R::Text; });
  ASSERT_NE(edit, tree.end());
  EXPECT_EQ(edit->name, "Custom IP Address:");
  EXPECT_EQ(edit->value, "");
  EXPECT_NE(edit->state & fw::asFocused, 0u);
  // Typed through the display, so the keystrokes go to whichever control holds focus.
  display_->TypeText(Window(), "10.1.1.77");
  Pump();
  tree = source.AccessibleElements();
  edit = std::find_if(tree.begin(), tree.end(), [](const auto& e) { return e.role == R::Text; });
  ASSERT_NE(edit, tree.end());
  EXPECT_EQ(edit->value, "10.1.1.77");
}

// Starting on the first page, the reader's default action on Next must do what a click does.
TEST_F(AccessibleForm, NextsDefaultActionTurnsThePage) {
  fw::TAccessibleSource& source = *display_->AccessibleSource(Window());
  fw::TAccessibleElements tree = source.AccessibleElements();
  source.DoAccessibleAction(static_cast<int>(Named(tree, "Next >") - tree.data()));
  Pump();
  EXPECT_EQ(ShownPage(), TUpgradePage::Connection);
}

TEST_F(AccessibleForm, ProgressValueFollowsTheBar) {
  GoToPage(TUpgradePage::Transfer);
  // Turns on event recording so the value-change event can be found at the end.
  display_->RecordAccessibleEvents = true;
  form_->ProgressBar->SetPosition(40);
  fw::TAccessibleElements tree = Tree();
  auto bar = std::find_if(tree.begin(), tree.end(), [](const auto& e) { return e.role == R::ProgressBar; });
  ASSERT_NE(bar, tree.end());
  // The value is the bar's position written as a percentage: position 40 reads "40%".
  EXPECT_EQ(bar->value, "40%");
  // The bar repaints itself straight away, and the reader hears the new value.
  form_->ProgressBar->SetPosition(41);
  // The event must carry the bar's position in the tree, which is the same index a reader uses to
  // address it.
  const int index = static_cast<int>(bar - tree.begin());
  EXPECT_NE(std::find(display_->AccessibleEvents.begin(), display_->AccessibleEvents.end(),
                      fw::THeadlessDisplay::TReportedEvent{Window(), fw::TAccessibleEvent::ValueChange, index}),
            display_->AccessibleEvents.end());
}

TEST_F(AccessibleForm, MessageBoxIsADialogWithItsTextAndButton) {
  fw::TAccessibleElements box;
  display_->RecordAccessibleEvents = true;
  // Runs inside the message box's modal loop. It snapshots the box's elements and presses the last
  // one, so MessageBox returns without a user.
  display_->OnModalLoop = [&](fw::HWND window) {
    fw::TAccessibleSource* source = display_->AccessibleSource(window);
    // Once a snapshot is taken, later passes of the loop do nothing, so the button is pressed only
    // once.
    if (!source || !box.empty()) return;
    box = source->AccessibleElements();
    if (box.size() > 1) source->DoAccessibleAction(static_cast<int>(box.size()) - 1);  // its last button
  };
  EXPECT_EQ(fw::MessageBox("VIDorud.bin was not found.", "Orvane Vexmor Firmware Upgrade Software", fw::MB_OK),
            fw::IDOK);
  // At least the dialog root, its text and its button.
  ASSERT_GE(box.size(), 3u);
  EXPECT_EQ(box[0].role, R::Dialog);
  EXPECT_NE(Named(box, "VIDorud.bin was not found."), nullptr);
  const fw::TAccessibleElement* ok = Named(box, "OK");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->role, R::PushButton);
  // The only button holds the focus when the box opens.
  EXPECT_NE(ok->state & fw::asFocused, 0u);
  EXPECT_NE(std::find_if(display_->AccessibleEvents.begin(), display_->AccessibleEvents.end(),
                         [](const auto& e) { return e.event == fw::TAccessibleEvent::DialogStart; }),
            display_->AccessibleEvents.end());
}

// The user's colours and high contrast, told to the form as the Windows
// display tells it.
class UserColours : public FormTest {
 protected:
  // System colours are process-wide, so they are restored before the base fixture tears down. This
  // keeps later tests on the default scheme.
  void TearDown() override {
    fw::ResetSystemColors();
    FormTest::TearDown();
  }
  // Copies the current colour of every system index, then overwrites the given entries. Each
  // colour constant's low byte is used as its index in the table.
  void Apply(const std::vector<std::pair<fw::TColor, fw::TColor>>& colours, bool high_contrast) {
    fw::TColor table[fw::kSystemColorCount];
    for (int i = 0; i < fw::kSystemColorCount; ++i) table[i] = fw::ColorToRGB(fw::SystemColor(i));
    for (auto [which, rgb] : colours) table[which & 0xFF] = rgb;
    fw::SetSystemColors(table, fw::kSystemColorCount);
    fw::SetHighContrast(high_contrast);
    // The form learns of the change as windows do, from a posted WM_SYSCOLORCHANGE. Pump delivers
    // it before any pixel is read.
    fw::Application->PostMessage(Window(), fw::WM_SYSCOLORCHANGE, 0, 0);
    Pump();
  }
};

TEST_F(UserColours, ButtonFaceAndWindowColoursReachThePage) {
  Apply({{fw::clBtnFace, fw::RGB(0x10, 0x60, 0x20)}, {fw::clWindow, fw::RGB(0xF0, 0xE0, 0x00)}}, false);
  // Pixels compare as 0xRRGGBB, so RGB(0x10, 0x60, 0x20) reads back as 0x106020.
  EXPECT_EQ(Pixel(300, 552), 0x106020u);  // the button bar
  EXPECT_EQ(Pixel(522, 5), 0xF0E000u);    // the header band
  // Without high contrast the logo stays.
  int logo = 0;
  // Counts pixels in the 65 by 33 logo area that differ from the band's colour. More than 200 of
  // those 2145 pixels means the picture is still painted.
  for (int y = 16; y < 49; ++y)
    for (int x = 448; x < 513; ++x) logo += Pixel(x, y) != 0xF0E000u;
  EXPECT_GT(logo, 200);
}

TEST_F(UserColours, HighContrastPaintsPlainSystemColours) {
  GoToPage(TUpgradePage::Transfer);
  const fw::TColor black = fw::RGB(0, 0, 0), white = fw::RGB(255, 255, 255), cyan = fw::RGB(0, 255, 255);
  Apply({{fw::clBtnFace, black}, {fw::clWindow, black}, {fw::clWindowText, white}, {fw::clBtnText, white},
         {fw::clHighlight, cyan}, {fw::clHighlightText, fw::RGB(0, 0, 0x80)}},
        true);
  // The bar's fill is the highlight, not a gradient; the logo in the header
  // gives way to the band's colour.
  for (int i : {3, 20, 35}) EXPECT_EQ(Pixel(81 + i, 296), 0x00FFFFu) << i;
  // The percentage keeps the user's contrast: highlight text on the fill,
  // window text beside it (a half-full bar has its "50%" across both).
  form_->ProgressBar->SetPosition(50);
  Pump();
  // The bar's inside starts at x 81, so the cyan fill ends FillWidth pixels to the right of it.
  const int fill_end = 81 + form_->ProgressBar->FillWidth();
  int ink_on_fill = 0, ink_beside = 0, wrong = 0;
  for (int y = 283; y < 310; ++y)
    for (int x = 83; x < 446; ++x) {
      const uint32_t p = Pixel(x, y);
      // Splits 0xRRGGBB into its three channels.
      const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Inside the fill, any pixel that is not cyan counts as text ink. Beside the fill, any pixel
      // that is not black does.
      if (x < fill_end && p != 0x00FFFFu) {
        ++ink_on_fill;
        wrong += r != 0;  // navy smoothed into cyan; white would bring red
      } else if (x >= fill_end && p != 0) {
        ++ink_beside;
        wrong += r != g || g != b;  // white smoothed into black: greys only
      }
    }
  // Both counts above 10 show that the "50%" straddles the fill's end, so both colour rules were
  // checked.
  EXPECT_GT(ink_on_fill, 10);
  EXPECT_GT(ink_beside, 10);
  EXPECT_EQ(wrong, 0);
  // Every fourth pixel of the logo area must be black, the colour given to clWindow above.
  for (int y = 16; y < 16 + 33; y += 4)
    for (int x = 448; x < 448 + 65; x += 4) ASSERT_EQ(Pixel(x, y), 0u) << x << "," << y;
  // Back to the classic scheme: the gradient and the logo return.
  fw::ResetSystemColors();
  fw::Application->PostMessage(Window(), fw::WM_SYSCOLORCHANGE, 0, 0);
  Pump();
  // Back in the classic scheme, the bar's left end is no longer plain highlight cyan.
  EXPECT_NE(Pixel(81 + 3, 296), 0x00FFFFu);
  int logo = 0;
  for (int y = 16; y < 16 + 33; y += 2)
    for (int x = 448; x < 448 + 65; x += 2) logo += Pixel(x, y) != Px(fw::clWindow);
  EXPECT_GT(logo, 0);
}

}  // namespace
}  // namespace apptest
