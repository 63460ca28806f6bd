// The edit box's context menu: opened by the right button, Shift+F10 and
// the menu key, worked with the mouse and the keyboard, dismissed by
// everything that dismisses a menu; driven through the headless display.
#include <functional>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "framework/controls/Edit.h"
#include "framework/controls/PopupMenu.h"
#include "framework/controls/Screen.h"

namespace fw::test {
namespace {

// The first visible popup menu among the screen's forms, or null; the tests use null to see that
// the menu has closed.
TPopupMenu* OpenMenu() {
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (auto* menu = dynamic_cast<TPopupMenu*>(Screen().Forms(i)); menu && menu->Visible()) return menu;
  return nullptr;
}

enum class Open { RightClick, ShiftF10, MenuKey };

// What the user does while the menu shows, one step per turn of its loop.
using Step = std::function<void(THeadlessDisplay&, TPopupMenu&, HWND owner)>;

// Each step helper sends its input when the step runs, on one turn of the menu's own loop, not
// when it is built.
Step Press(uint32_t vk, uint32_t modifiers = 0) {
  return [=](THeadlessDisplay& d, TPopupMenu&, HWND owner) { d.KeyPress(owner, vk, modifiers); };
}
Step Letter(char c) {
  return [=](THeadlessDisplay& d, TPopupMenu&, HWND owner) { d.TypeText(owner, std::string(1, c)); };
}
// Clicks the centre of item index, in the menu window's coordinates.
Step ClickItem(int index) {
  return [=](THeadlessDisplay& d, TPopupMenu& m, HWND) {
    TRect r = m.ItemRect(index);
    d.Click(m.Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  };
}
// A press the menu's hold on the mouse brings in from outside its area.
Step PressOutside() {
  // The press lands 40 pixels past the menu's right edge.
  return [](THeadlessDisplay& d, TPopupMenu& m, HWND) { d.MouseDown(m.Handle(), m.Width() + 40, 5); };
}
Step PressOnOwner(int x, int y) {
  return [=](THeadlessDisplay& d, TPopupMenu&, HWND owner) { d.MouseDown(owner, x, y); };
}
// Posts WM_CANCELMODE straight to the menu window.
Step CancelMode() {
  return [](THeadlessDisplay&, TPopupMenu& m, HWND) { Application->PostMessage(m.Handle(), WM_CANCELMODE, 0, 0); };
}

// Steps run one per turn through the display's OnModalLoop; the first turn also records the menu's
// role, screen bounds, hot item and enabled letters for the checks after it closes.
struct ContextMenu : ControlsTest {
  TEdit* edit = nullptr;
  std::vector<Step> steps;
  size_t next = 0;
  // Seen in the menu on its first turn.
  std::string enabled;  // the letters of the enabled items' accelerators
  TNativeWindowRole role;
  TRect bounds;
  // -2 stays only if the menu never opened.
  int hot_at_open = -2;
  int turns_open = 0;

  void SetUp() override {
    ControlsTest::SetUp();
    edit = Create<TEdit>(form_);
    edit->SetParent(form_);
    edit->SetBounds(10, 10, 200, 21);
    form_->SetBounds(100, 50, 320, 240);
    ShowForm();
    display_->OnModalLoop = [this](HWND) { Turn(); };
  }
  void Turn() {
    TPopupMenu* menu = OpenMenu();
    if (!menu) return;
    // Observation runs before the first step, so it sees the menu as it opened.
    if (turns_open++ == 0) Observe(*menu);
    if (next < steps.size()) steps[next++](*display_, *menu, Window());
    else Application->PostMessage(menu->Handle(), WM_CANCELMODE, 0, 0);  // never hang
    // A step that posts nothing (a look at the pixels) must not leave the
    // menu's loop asleep.
    Application->PostMessage(menu->Handle(), WM_NULL, 0, 0);
  }
  // Appends the letter after the first '&' of each enabled caption in item order; with Undo
  // disabled and the rest enabled this gives "tCPDA".
  void Observe(TPopupMenu& menu) {
    role = display_->WindowRole(menu.Handle());
    bounds = display_->WindowBounds(menu.Handle());
    hot_at_open = menu.HotItem();
    for (int i = 0; i < menu.ItemCount(); ++i) {
      if (!menu.ItemEnabled(i)) continue;
      const std::string& caption = menu.ItemCaption(i);
      size_t amp = caption.find('&');
      enabled += caption[amp + 1];
    }
  }
  // Clears undo after setting the text so Undo starts disabled; Start("alpha beta", 6, 10) selects
  // "beta", shown by Selection as "6+4".
  void Start(const std::string& text, int anchor, int caret) {
    edit->SetText(text);
    edit->SetSelStart(anchor);
    edit->SetSelLength(caret - anchor);
    edit->ClearUndo();
  }
  // Resets what the first turn records, opens the menu the chosen way and pumps; the cases expect
  // the menu closed once this returns, since Turn closes it when the steps run out.
  void OpenBy(Open how, int x = 50) {
    turns_open = 0;
    enabled.clear();
    TPoint o = edit->FormOrigin();
    switch (how) {
      case Open::RightClick:
        display_->RightClick(Window(), o.X + x, o.Y + 10);
        break;
      case Open::ShiftF10:
        display_->KeyPress(Window(), VK_F10, MK_SHIFT);
        break;
      case Open::MenuKey:
        display_->KeyPress(Window(), VK_APPS);
        break;
    }
    Pump();
  }
  // Start and length joined by "+", for example "0+5" for the first five characters.
  std::string Selection() const {
    return std::to_string(edit->SelStart()) + "+" + std::to_string(edit->SelLength());
  }
};

// One row: the edit's text, selection and clipboard, how the menu opens, the steps taken, the
// enabled letters seen, and the text, selection and clipboard expected afterwards.
struct MenuCase {
  const char* what;
  const char* text;
  int anchor, caret;
  const char* clipboard;
  Open open;
  std::vector<Step> steps;
  const char* enabled;  // accelerator letters of the enabled items
  const char* expect_text;
  const char* expect_selection;
  const char* expect_clipboard;
};

TEST_F(ContextMenu, CommandsFromTheMouseAndTheKeyboard) {
  // Worked rows: Cut on "alpha beta" with 0..6 selected leaves "beta", caret 0 and "alpha " on the
  // clipboard; Paste of "cd\r\nef" at caret 2 of "ab" inserts only "cd", giving "abcd" with caret
  // 4; with no selection and an empty clipboard only Select All is enabled, so 'c' and 't' do
  // nothing.
  const MenuCase cases[] = {
      {"right click, Copy", "alpha beta", 0, 5, "old", Open::RightClick, {ClickItem(3)}, "tCPDA", "alpha beta",
       "0+5", "alpha"},
      {"Shift+F10, Down to Cut, Enter", "alpha beta", 0, 6, "", Open::ShiftF10,
       {Press(VK_DOWN), Press(VK_RETURN)}, "tCDA", "beta", "0+0", "alpha "},
      {"menu key, the letter of Select All", "alpha", 2, 2, "", Open::MenuKey, {Letter('a')}, "A", "alpha", "0+5",
       ""},
      {"Paste stops at the line break", "ab", 2, 2, "cd\r\nef", Open::RightClick, {ClickItem(4)}, "PA", "abcd",
       "4+0", "cd\r\nef"},
      {"Delete leaves the clipboard", "alpha beta", 5, 10, "old", Open::MenuKey, {Letter('d')}, "tCPDA", "alpha",
       "5+0", "old"},
      {"a disabled item's letter does nothing; Escape closes", "alpha", 1, 1, "", Open::MenuKey,
       {Letter('c'), Letter('t'), Press(VK_ESCAPE)}, "A", "alpha", "1+0", ""},
      {"a click on a disabled item keeps the menu; Alt closes", "alpha", 1, 1, "", Open::RightClick,
       {ClickItem(2), Press(VK_MENU)}, "A", "alpha", "1+0", ""},
      {"a press outside dismisses", "alpha", 0, 5, "", Open::RightClick, {PressOutside()}, "tCD", "alpha", "0+5",
       ""},
      {"a press on the form dismisses and goes no further", "alpha", 0, 5, "", Open::RightClick,
       {PressOnOwner(15, 15)}, "tCD", "alpha", "0+5", ""},
      {"leaving the window dismisses", "alpha", 0, 5, "", Open::ShiftF10, {CancelMode()}, "tCD", "alpha", "0+5",
       ""},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.text, c.anchor, c.caret);
    display_->SetClipboardText(c.clipboard);
    steps = c.steps;
    next = 0;
    OpenBy(c.open);
    // After each row no menu is visible, at least one turn ran, and every step was taken, so a
    // menu that closed early fails here.
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_GT(turns_open, 0) << "no menu showed";
    EXPECT_EQ(next, steps.size()) << "the menu closed before every step was taken";
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(edit->Text(), c.expect_text);
    EXPECT_EQ(Selection(), c.expect_selection);
    EXPECT_EQ(display_->ClipboardText(), c.expect_clipboard);
  }
}

// Typing after ClearUndo enables Undo; Shift+F10 opens with item 0 hot, and Enter on Undo removes
// the whole typed text at once.
TEST_F(ContextMenu, UndoFromTheMenuAndTheKeyboardSelection) {
  Start("", 0, 0);
  Type("10.1.1.1");
  steps = {Press(VK_UP), Press(VK_UP), Press(VK_HOME), Press(VK_RETURN)};  // round, then to Undo
  OpenBy(Open::ShiftF10);
  EXPECT_EQ(hot_at_open, 0);
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(ContextMenu, BelongsToTheFormAndStaysOnTheScreen) {
  Start("alpha", 0, 5);
  TPoint o = edit->FormOrigin();
  OpenBy(Open::RightClick, 40);
  // The menu is a popup window owned by the form's window, and focus stays on the edit while it
  // shows.
  EXPECT_TRUE(role.popup);
  EXPECT_EQ(role.owner, Window());
  // At the pointer, on the screen.
  EXPECT_EQ(bounds.Left, form_->Left() + o.X + 40);
  EXPECT_EQ(bounds.Top, form_->Top() + o.Y + 10);
  EXPECT_TRUE(edit->Focused());

  // Near the screen's bottom right corner it opens up and to the left.
  form_->SetBounds(display_->ScreenWidth() - 230, display_->ScreenHeight() - 40, 320, 240);
  Pump();
  OpenBy(Open::RightClick, 190);
  int pointer_x = form_->Left() + o.X + 190, pointer_y = form_->Top() + o.Y + 10;
  EXPECT_EQ(bounds.Right, pointer_x);
  EXPECT_EQ(bounds.Bottom, pointer_y);
  EXPECT_LE(bounds.Right, display_->ScreenWidth());
}

// A right click on the unfocused edit gives it focus and leaves its selection of "beta", 6+4, as
// it was.
TEST_F(ContextMenu, RightClickFocusesTheBoxAndKeepsItsSelection) {
  auto* other = Create<TEdit>(form_);
  other->SetParent(form_);
  other->SetBounds(10, 40, 200, 21);
  Start("alpha beta", 6, 10);
  other->SetFocus();
  Pump();
  steps = {Press(VK_ESCAPE)};
  OpenBy(Open::RightClick, 20);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(Selection(), "6+4");
}

// At twice the scale the menu is twice as large, and presses at device
// positions land on the same items.
TEST_F(ContextMenu, AtTwiceTheScaleClicksLandOnTheItems) {
  // The first form is hidden and the dpi doubled before the new form is built and shown at 50,40.
  form_->Hide();
  display_->SetDpi(192);
  auto* big = Create<TForm>(Application);
  big->SetBounds(50, 40, 320, 240);
  big->Font().SetName("DejaVu Sans");
  auto* box = Create<TEdit>(big);
  box->SetParent(big);
  box->SetBounds(10, 10, 200, 21);
  big->Show();
  Pump();
  box->SetText("alpha beta");
  box->SetSelStart(0);
  box->SetSelLength(5);
  TRect menu_device;
  int menu_logical_height = 0;
  steps = {[&](THeadlessDisplay& d, TPopupMenu& m, HWND) {
    menu_device = d.WindowBounds(m.Handle());
    menu_logical_height = m.Height();
    // Left plus Right is twice the logical centre, which at twice the scale is the centre in
    // device pixels.
    TRect copy = m.ItemRect(3);  // logical; the press goes in device pixels
    d.Click(m.Handle(), (copy.Left + copy.Right), (copy.Top + copy.Bottom));
  }};
  display_->SetClipboardText("old");
  // The press is at logical 40,20 in the form, 30 into the edit; on the screen the menu's left
  // edge must then be 2 * (50 + 10 + 30) = 180.
  display_->RightClick(big->Handle(), 2 * (10 + 30), 2 * (10 + 10));
  Pump();
  EXPECT_EQ(menu_device.Height(), 2 * menu_logical_height);
  EXPECT_EQ(menu_device.Left, 2 * (50 + 10 + 30));
  EXPECT_EQ(display_->ClipboardText(), "alpha");
}

// Two Downs make Cut hot; the extra step then repaints and samples: one row of Cut must be all
// highlight colour, and every pixel of Undo that is not menu background must differ from the
// normal menu text colour.
TEST_F(ContextMenu, PaintsTheSelectedItemAndGreysDisabledOnes) {
  Start("alpha", 0, 5);
  std::vector<uint32_t> hot_row, disabled_ink;
  steps = {[&](THeadlessDisplay& d, TPopupMenu& m, HWND) {
    // Undo (0) is disabled; Cut (2) is selected from the keyboard.
    m.Repaint();
    TRect cut = m.ItemRect(2), undo = m.ItemRect(0);
    hot_row.clear();
    for (int x = cut.Left; x < cut.Right; ++x) hot_row.push_back(d.Pixel(m.Handle(), x, cut.Top + 1));
    for (int y = undo.Top; y < undo.Bottom; ++y)
      for (int x = undo.Left; x < undo.Right; ++x) {
        uint32_t p = d.Pixel(m.Handle(), x, y);
        if (p != ColorToPixel(clMenu)) disabled_ink.push_back(p);
      }
  }};
  std::vector<Step> keyboard = {Press(VK_DOWN), Press(VK_DOWN)};
  // The keyboard steps go before the sampling step, so the pixels are read on the third turn.
  steps.insert(steps.begin(), keyboard.begin(), keyboard.end());
  OpenBy(Open::RightClick);
  ASSERT_FALSE(hot_row.empty());
  for (uint32_t p : hot_row) EXPECT_EQ(p, ColorToPixel(clHighlight));
  ASSERT_FALSE(disabled_ink.empty());
  for (uint32_t p : disabled_ink) EXPECT_NE(p, ColorToPixel(clMenuText)) << "a disabled item drawn as enabled";
}

}  // namespace
}  // namespace fw::test
