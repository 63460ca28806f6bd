// The accessible description of a form: what each control adds, what hidden
// controls do not, default actions run on the loop's next turn, the changes
// a screen reader hears, and the repaint when the system colours change.
#include <gtest/gtest.h>

#include "framework/controls/AccessibleTree.h"
#include "framework/controls/BitBtn.h"
#include "framework/controls/Edit.h"
#include "framework/controls/Label.h"
#include "framework/controls/RadioGroup.h"
#include "tests/framework/controls/ControlsFixture.h"

namespace fw::test {
namespace {

using R = TAccessibleRole;
using E = TAccessibleEvent;

// One of each control the description covers: a static text with an accelerator, a hidden label, a
// two-item radio group, an edit, a default button and a disabled one; the click counters show
// whether a button's action ran.
struct AccessibleForm : ControlsTest {
  TLabel* label = nullptr;
  TLabel* hidden = nullptr;
  TRadioGroup* group = nullptr;
  TEdit* edit = nullptr;
  TButton* ok = nullptr;
  TButton* later = nullptr;
  int ok_clicks = 0, later_clicks = 0;

  // Controls are added in the order the description is expected to list them, and ShowForm comes
  // last so the form focuses its first control.
  void SetUp() override {
    ControlsTest::SetUp();
    label = Add<TLabel>(10, 10, 100, 16);
    label->SetCaption("Address of the &modem");
    hidden = Add<TLabel>(10, 30, 100, 16);
    hidden->SetCaption("Not shown");
    hidden->SetVisible(false);
    group = Add<TRadioGroup>(10, 50, 200, 60);
    group->SetItems({"&Ethernet", "Custom address:"});
    edit = Add<TEdit>(10, 120, 100, 21);
    edit->SetText("10.1.1.1");
    ok = Add<TButton>(10, 150, 75, 25);
    ok->SetCaption("&Next >");
    ok->SetDefault(true);
    ok->OnClick = [this](TComponent*) { ++ok_clicks; };
    later = Add<TButton>(90, 150, 75, 25);
    later->SetCaption("&Back");
    later->SetEnabled(false);
    later->OnClick = [this](TComponent*) { ++later_clicks; };
    form_->SetCaption("Setup");
    ShowForm();
  }
  template <class T>
  T* Add(int x, int y, int w, int h) {
    T* c = Create<T>(form_);
    c->SetParent(form_);
    c->SetBounds(x, y, w, h);
    return c;
  }
  // The source is looked up afresh on each call; EXPECT_NE records a failure in the current test
  // if the display has none for the window.
  TAccessibleSource& Source() {
    TAccessibleSource* source = display_->AccessibleSource(Window());
    EXPECT_NE(source, nullptr);
    return *source;
  }
  // The element named `name` (the first), or -1.
  int Find(const std::string& name) {
    TAccessibleElements all = Source().AccessibleElements();
    // The loop starts at 1 so the client element, which carries the form's caption, is never
    // matched.
    for (size_t i = 1; i < all.size(); ++i)
      if (all[i].name == name) return static_cast<int>(i);
    return -1;
  }
  // at() throws for an index out of range, which includes the -1 that Find returns for a missing
  // name.
  TAccessibleElement At(int i) { return Source().AccessibleElements().at(static_cast<size_t>(i)); }
};

TEST_F(AccessibleForm, EachShownControlAddsItsElementsInOrder) {
  TAccessibleElements all = Source().AccessibleElements();
  struct Expected {
    R role;
    const char* name;
    const char* value;
    const char* shortcut;
    const char* action;
    TAccessibleState state;
  };
  // The edit has no caption: it takes the radio item's before it. The hidden
  // label is not there; the radio group's frame adds nothing of its own. The
  // form focused its first control when it showed.
  const Expected expected[] = {
      {R::Client, "Setup", "", "", "", 0},
      {R::StaticText, "Address of the modem", "", "Alt+M", "", 0},
      {R::RadioButton, "Ethernet", "", "Alt+E", "Check", asFocusable | asFocused},
      {R::RadioButton, "Custom address:", "", "", "Check", asFocusable},
      {R::Text, "Custom address:", "10.1.1.1", "", "", asFocusable},
      {R::PushButton, "Next >", "", "Alt+N", "Press", asFocusable | asDefault},
      {R::PushButton, "Back", "", "Alt+B", "Press", asUnavailable},
  };
  ASSERT_EQ(all.size(), std::size(expected));
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all[i].role, expected[i].role);
    EXPECT_EQ(all[i].name, expected[i].name);
    EXPECT_EQ(all[i].value, expected[i].value);
    EXPECT_EQ(all[i].shortcut, expected[i].shortcut);
    EXPECT_EQ(all[i].default_action, expected[i].action);
    EXPECT_EQ(all[i].state, expected[i].state);
  }
  // The client element covers the form's client rectangle, while control elements keep the bounds
  // given to Add: index 5, the Next button, is at 10,150 with size 75x25.
  EXPECT_EQ(all[0].bounds, form_->ClientRect());
  EXPECT_EQ(all[5].bounds, Bounds(10, 150, 75, 25));
  // A radio item lies inside its group: form coordinates.
  TPoint item = group->Buttons(1)->FormOrigin();
  EXPECT_EQ(all[3].bounds.Left, item.X);
  EXPECT_EQ(all[3].bounds.Top, item.Y);
}

// After the edit takes focus and the second radio item is checked, the description shows the check
// only on "Custom address:" and focus only on element 4, the edit.
TEST_F(AccessibleForm, FocusAndCheckedStatesFollowTheControls) {
  edit->SetFocus();
  group->SetItemIndex(1);
  Pump();
  EXPECT_EQ(At(Find("Ethernet")).state & asChecked, 0u);
  EXPECT_NE(At(Find("Custom address:")).state & asChecked, 0u);
  TAccessibleElements all = Source().AccessibleElements();
  EXPECT_EQ(all[0].state & asFocused, 0u);
  EXPECT_NE(all[4].state & asFocused, 0u);
  // With the edit focused, Enter still presses Next: it stays the default.
  EXPECT_NE(At(Find("Next >")).state & asDefault, 0u);
}

TEST_F(AccessibleForm, DefaultActionsRunOnTheNextTurnAndNotWhenUnavailable) {
  Source().DoAccessibleAction(Find("Next >"));
  EXPECT_EQ(ok_clicks, 0);  // the client's call returns first
  Pump();
  EXPECT_EQ(ok_clicks, 1);

  Source().DoAccessibleAction(Find("Back"));
  Pump();
  EXPECT_EQ(later_clicks, 0);

  // Two elements share this name; Find returns the radio item at 3 before the edit at 4, so this
  // action checks the item.
  Source().DoAccessibleAction(Find("Custom address:"));
  Pump();
  EXPECT_EQ(group->ItemIndex(), 1);

  // Gone before its turn: nothing runs.
  Source().DoAccessibleAction(Find("Next >"));
  ok->SetVisible(false);
  Pump();
  EXPECT_EQ(ok_clicks, 1);

  // Out of range and the client area itself: ignored.
  Source().DoAccessibleAction(0);
  Source().DoAccessibleAction(99);
  Pump();
}

// Recording starts with a forced repaint whose events are thrown away, so each later step reports
// only what it changed.
TEST_F(AccessibleForm, ChangesOnTheScreenAreReportedAsTheReaderHearsThem) {
  display_->RecordAccessibleEvents = true;
  form_->Invalidate();
  Pump();  // the first description after the recording starts
  display_->AccessibleEvents.clear();
  auto reported = [&] {
    auto events = display_->AccessibleEvents;
    display_->AccessibleEvents.clear();
    std::vector<TAccessibleChange> out;
    for (const auto& e : events) {
      EXPECT_EQ(e.window, Window());
      // Every event must name the form's window; only the event kind and element index are kept
      // for comparison.
      out.push_back({e.event, e.element});
    }
    return out;
  };

  edit->SetFocus();
  Pump();
  EXPECT_EQ(reported(), (std::vector<TAccessibleChange>{{E::Focus, 4}}));
  Type("0");
  EXPECT_EQ(reported(), (std::vector<TAccessibleChange>{{E::ValueChange, 4}}));
  later->SetEnabled(true);
  Pump();
  EXPECT_EQ(reported(), (std::vector<TAccessibleChange>{{E::StateChange, 6}}));
  hidden->SetVisible(true);
  Pump();
  // Showing the hidden label inserts an element at index 2, so the list is reported as a reorder
  // of the client, then focus at 5 because the focused edit moved from 4 to 5.
  EXPECT_EQ(reported(), (std::vector<TAccessibleChange>{{E::Reorder, 0}, {E::Focus, 5}}));
}

// One table row: a description before, one after, and the events AccessibleChanges should report
// between them.
struct ChangeCase {
  const char* name;
  TAccessibleElements before;
  TAccessibleElements after;
  std::vector<TAccessibleChange> expected;
};
// gtest prints a parameter through PrintTo, so a failing row is shown by its name.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// Sets only role, name, value and state, the fields the rows compare; every other field keeps its
// default.
TAccessibleElement El(R role, const char* name, const char* value = "", TAccessibleState state = 0) {
  TAccessibleElement e;
  e.role = role;
  e.name = name;
  e.value = value;
  e.state = state;
  return e;
}

const TAccessibleElement kClient = El(R::Client, "Setup");
const TAccessibleElement kDialog = El(R::Dialog, "Error");

class Changes : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Changes, Reported) {
  EXPECT_EQ(AccessibleChanges(GetParam().before, GetParam().after), GetParam().expected);
}

// Worked rows: an empty before is a first description, silent for a client but DialogStart and
// then Focus for a dialog; equal lists with changed fields give name, value and state events for
// that element in that order; a new count or role gives a reorder of element 0 plus focus at the
// focused element's new index; an empty after reports nothing. The last lambda names each instance
// after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, Changes,
    ::testing::Values(
        ChangeCase{"NothingChanged",
                   {kClient, El(R::PushButton, "Next", "", asFocused)},
                   {kClient, El(R::PushButton, "Next", "", asFocused)},
                   {}},
        ChangeCase{"FirstDescriptionOfAWindow", {}, {kClient, El(R::StaticText, "a")}, {}},
        ChangeCase{"FirstDescriptionOfABox",
                   {},
                   {kDialog, El(R::PushButton, "OK", "", asFocused)},
                   {{E::DialogStart, 0}, {E::Focus, 1}}},
        ChangeCase{"FocusMoves",
                   {kClient, El(R::Text, "a", "", asFocused), El(R::PushButton, "b")},
                   {kClient, El(R::Text, "a"), El(R::PushButton, "b", "", asFocused)},
                   {{E::Focus, 2}}},
        ChangeCase{"ValueNameAndStateInOneElement",
                   {kClient, El(R::ProgressBar, "p", "10%")},
                   {kClient, El(R::ProgressBar, "q", "20%", asUnavailable)},
                   {{E::NameChange, 1}, {E::ValueChange, 1}, {E::StateChange, 1}}},
        ChangeCase{"AnotherPageIsAReorderAndRefocus",
                   {kClient, El(R::StaticText, "Welcome"), El(R::PushButton, "Next", "", asFocused)},
                   {kClient, El(R::RadioButton, "Ethernet"), El(R::StaticText, "Or"),
                    El(R::PushButton, "Next", "", asFocused)},
                   {{E::Reorder, 0}, {E::Focus, 3}}},
        ChangeCase{"SameCountOtherRolesIsAReorder",
                   {kClient, El(R::StaticText, "a")},
                   {kClient, El(R::PushButton, "a")},
                   {{E::Reorder, 0}}},
        ChangeCase{"NothingLeft", {kClient}, {}, {}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// SetSystemColors alone leaves the form as it was painted; only WM_SYSCOLORCHANGE posted to its
// window makes it repaint in the new colours, and ResetSystemColors puts the defaults back for
// later tests.
TEST_F(ControlsTest, SystemColourChangeRepaintsTheForm) {
  ShowForm();
  const uint32_t classic = Pixel(5, 5);
  EXPECT_EQ(classic, ColorToPixel(clBtnFace));
  TColor user[kSystemColorCount] = {};
  // Every slot gets a distinct blue value from its index, then one slot is overwritten with the
  // colour the test looks for at 5,5.
  for (int i = 0; i < kSystemColorCount; ++i) user[i] = RGB(0, 0, static_cast<uint8_t>(i));
  user[15] = RGB(0x20, 0x40, 0x60);
  SetSystemColors(user, kSystemColorCount);
  Pump();
  EXPECT_EQ(Pixel(5, 5), classic);  // nothing told the form yet
  Application->PostMessage(Window(), WM_SYSCOLORCHANGE, 0, 0);
  Pump();
  EXPECT_EQ(Pixel(5, 5), 0x204060u);
  ResetSystemColors();
}

}  // namespace
}  // namespace fw::test
