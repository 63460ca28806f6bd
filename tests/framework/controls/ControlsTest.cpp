// Controls on the headless display: what they paint, how they take input.
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "framework/controls/BitBtn.h"
#include "framework/controls/Edit.h"
#include "framework/controls/Image.h"
#include "framework/controls/Label.h"
#include "framework/controls/Memo.h"
#include "framework/controls/RadioGroup.h"
#include "framework/core/Exception.h"

namespace fw::test {
namespace {

// The 10×10 bounds are only a starting size. An autosized label resizes itself once it gets its
// caption, so tests that need fixed bounds turn AutoSize off and set the bounds again.
TLabel* MakeLabel(TForm* form, const std::string& caption, int left, int top) {
  auto* label = Create<TLabel>(form);
  label->SetParent(form);
  label->SetBounds(left, top, 10, 10);
  label->SetCaption(caption);
  return label;
}

TEST_F(ControlsTest, LabelAutoSizeFollowsTextAndWordWrapKeepsWidth) {
  TLabel* single = MakeLabel(form_, "Hello world", 10, 10);
  int line = single->Height();
  EXPECT_GT(single->Width(), 40);
  EXPECT_GE(line, 11);
  // The caption is set last, after WordWrap and the 60-pixel width. Wrapping is measured against
  // that width, and the width must stay 60 while the height grows to three or more lines.
  TLabel* wrapped = MakeLabel(form_, "", 10, 50);
  wrapped->SetWordWrap(true);
  wrapped->SetWidth(60);
  wrapped->SetCaption("one two three four five six");
  EXPECT_EQ(wrapped->Width(), 60);
  EXPECT_GE(wrapped->Height(), 3 * line);
  TLabel* fixed = MakeLabel(form_, "", 10, 100);
  fixed->SetAutoSize(false);
  // With AutoSize off, a caption longer than the box must leave the given 33×44 bounds untouched.
  fixed->SetBounds(10, 100, 33, 44);
  fixed->SetCaption("a much longer text than the box");
  EXPECT_EQ(fixed->BoundsRect(), Bounds(10, 100, 33, 44));
}

TEST_F(ControlsTest, LabelInkLandsWhereWrappingAndAlignmentPutIt) {
  form_->SetColor(clWhite);
  auto make = [&](TAlignment alignment, int top) {
    TLabel* l = MakeLabel(form_, "", 20, top);
    l->SetAutoSize(false);
    l->SetWordWrap(true);
    l->SetAlignment(alignment);
    l->SetBounds(20, top, 200, 60);
    // The "\r\n" forces "iii" onto its own first line, and the remaining text is long enough to
    // wrap inside the 200-pixel box.
    l->SetCaption("iii\r\nwide words that wrap here at the end of the label box");
    return l;
  };
  make(taLeftJustify, 10);
  make(taRightJustify, 80);
  make(taCenter, 150);
  ShowForm();
  uint32_t white = ColorToPixel(clWhite);
  // Each probe covers only the top 16 rows of one label, which is where the "iii" line is drawn.
  TRect left_first = InkBounds(Bounds(20, 10, 200, 16), white);
  TRect right_first = InkBounds(Bounds(20, 80, 200, 16), white);
  TRect centre_first = InkBounds(Bounds(20, 150, 200, 16), white);
  // "iii" is narrow: at the left edge, the right edge, and the middle.
  EXPECT_LE(left_first.Left, 22);
  EXPECT_LT(left_first.Right, 60);
  EXPECT_GE(right_first.Left, 180);
  EXPECT_GE(right_first.Right, 215);
  // Each label spans x 20..220, so centred ink has its midpoint near 120. The check allows 4
  // pixels either way.
  int middle = (centre_first.Left + centre_first.Right) / 2;
  EXPECT_NEAR(middle, 120, 4);
  // The second line wraps: ink on a third line, none below the text.
  TRect all = InkBounds(Bounds(20, 10, 200, 60), white);
  EXPECT_GE(all.Bottom - all.Top, 30);
  EXPECT_LE(all.Right, 220);
  // Outside the labels nothing was drawn.
  EXPECT_EQ(CountOther(Rect(230, 0, 320, 240), white), 0);
}

TEST_F(ControlsTest, LabelFillsItsColourUnlessTransparentAndHonoursPrefix) {
  TLabel* opaque = MakeLabel(form_, "", 10, 10);
  opaque->SetAutoSize(false);
  opaque->SetBounds(10, 10, 50, 20);
  opaque->SetColor(clRed);
  TLabel* clear = MakeLabel(form_, "", 70, 10);
  clear->SetAutoSize(false);
  clear->SetBounds(70, 10, 50, 20);
  clear->SetColor(clRed);
  clear->SetTransparent(true);
  TLabel* prefix = MakeLabel(form_, "&&", 10, 40);
  TLabel* raw = MakeLabel(form_, "&&", 10, 70);
  raw->SetShowAccelChar(false);
  ShowForm();
  // (55, 25) lies inside the opaque label (10..60, 10..30). (115, 25) lies inside the transparent
  // one (70..120), where the untouched form face must show through.
  EXPECT_EQ(Pixel(55, 25), ColorToPixel(clRed));
  EXPECT_EQ(Pixel(115, 25), Background());
  // "&&" shows one "&" with the prefix rule and two without it.
  EXPECT_LT(prefix->Width(), raw->Width());
}

// Build gives the group fixed bounds and a set of items. The clicks counter counts every OnClick
// the group fires.
struct RadioFixture : ControlsTest {
  TRadioGroup* group = nullptr;
  int clicks = 0;
  void Build(std::vector<std::string> items) {
    group = Create<TRadioGroup>(form_);
    group->SetParent(form_);
    group->SetBounds(10, 10, 200, 90);
    group->SetItems(items);
    group->OnClick = [this](TComponent*) { ++clicks; };
  }
};

TEST_F(RadioFixture, ClickingAnItemChecksItSetsItemIndexAndFiresOnce) {
  Build({"Ethernet  (Blue Cable)", "Custom"});
  ShowForm();
  EXPECT_EQ(group->ItemIndex(), -1);
  // The click lands 6 pixels in from the item's left edge and is vertically centred.
  Click(group->Buttons(0), 6);
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_TRUE(group->Buttons(0)->Checked());
  EXPECT_FALSE(group->Buttons(1)->Checked());
  EXPECT_EQ(clicks, 1);
  Click(group->Buttons(0), 6);  // already checked: nothing changes
  EXPECT_EQ(clicks, 1);
  // (3, 3) is inside the group but in its frame, above and left of every item.
  Click(group, 3, 3);  // the frame is not an item
  EXPECT_EQ(clicks, 1);
  Click(group->Buttons(1), 6);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_EQ(clicks, 2);
}

TEST_F(RadioFixture, ItemIndexFromCodeFiresForAnItemButNotForNone) {
  Build({"a", "b", "c"});
  // Setting an index from code fires OnClick once. Setting the same index again (207) and setting
  // -1 (209) must fire nothing.
  group->SetItemIndex(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(group->Buttons(2)->Checked());
  group->SetItemIndex(2);
  EXPECT_EQ(clicks, 1);
  group->SetItemIndex(-1);
  EXPECT_EQ(clicks, 1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(group->Buttons(i)->Checked());
  // 7 is past the three items, so it clears the check just as -1 does.
  group->SetItemIndex(7);  // out of range counts as none
  EXPECT_EQ(group->ItemIndex(), -1);
  EXPECT_EQ(clicks, 1);
  // While loading only the value is stored.
  group->BeginLoading();
  group->SetItemIndex(1);
  group->EndLoading();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
}

TEST_F(RadioFixture, ArrowKeysMoveTheCheckAndPaintTheDot) {
  Build({"a", "b", "c"});
  ShowForm();
  Click(group->Buttons(0), 6);
  ASSERT_TRUE(group->Buttons(0)->Focused());
  Key(VK_DOWN);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_TRUE(group->Buttons(1)->Focused());
  Key(VK_DOWN);
  Key(VK_DOWN);  // stays on the last item
  EXPECT_EQ(group->ItemIndex(), 2);
  Key(VK_UP);
  EXPECT_EQ(group->ItemIndex(), 1);
  // Four clicks: the mouse click on item 0, Down to 1, Down to 2, and Up to 1. The third Down hits
  // the last item, changes nothing and does not fire.
  EXPECT_EQ(clicks, 4);
  // The checked item's circle has its dot in the middle, the others are white.
  auto centre = [&](int i) {
    TPoint o = group->Buttons(i)->FormOrigin();
    // The circle is taken as 12 pixels high, vertically centred in the item, with the dot at
    // offset 5. For an item 20 pixels high the probe is at y = (20 - 12) / 2 + 5 = 9.
    return Pixel(o.X + 5, o.Y + (group->Buttons(i)->Height() - 12) / 2 + 5);
  };
  EXPECT_EQ(centre(1), ColorToPixel(clWindowText));
  EXPECT_EQ(centre(0), ColorToPixel(clWindow));
}

struct EditFixture : ControlsTest {
  TEdit* edit = nullptr;
  int changes = 0;
  void SetUp() override {
    ControlsTest::SetUp();
    edit = Create<TEdit>(form_);
    edit->SetParent(form_);
    edit->SetBounds(10, 10, 150, 21);
    edit->SetText("10.1.1.1");
    edit->OnChange = [this](TComponent*) { ++changes; };
    ShowForm();
  }
};

TEST_F(EditFixture, TypingBackspaceHomeAndPaste) {
  EXPECT_TRUE(edit->Focused());  // first tab stop of the shown form
  EXPECT_EQ(edit->SelText(), "10.1.1.1");  // keyboard focus selects all
  Type("192.168.1.");  // replaces the selection
  EXPECT_EQ(edit->Text(), "192.168.1.");
  Type("17");
  // "17" followed by Backspace leaves only the "1".
  Key(VK_BACK);
  EXPECT_EQ(edit->Text(), "192.168.1.1");
  Key(VK_HOME);
  Type(">");
  EXPECT_EQ(edit->Text(), ">192.168.1.1");
  Key(VK_DELETE);
  EXPECT_EQ(edit->Text(), ">92.168.1.1");
  // The clipboard holds a line break. A paste into the single-line edit inserts only "AB", the
  // text before the break.
  display_->SetClipboardText("AB\r\nsecond line");
  Key(VK_END);
  Key('V', MK_CONTROL);
  EXPECT_EQ(edit->Text(), ">92.168.1.1AB");
  Key(VK_HOME);
  Key(VK_RIGHT, MK_SHIFT);
  Key(VK_RIGHT, MK_SHIFT);
  EXPECT_EQ(edit->SelText(), ">9");
  // Two Shift+Right presses from Home selected ">9", and typing "1" replaces both characters.
  Type("1");
  EXPECT_EQ(edit->Text(), "12.168.1.1AB");
  Key('A', MK_CONTROL);
  Key(VK_BACK);
  EXPECT_EQ(edit->Text(), "");
  Key(VK_BACK);  // nothing left: no change
  EXPECT_GT(changes, 0);
  // The snapshot is taken after a Backspace on the already empty box. Another Backspace on the
  // empty text must not fire OnChange.
  int before = changes;
  Key(VK_BACK);
  EXPECT_EQ(changes, before);
}

TEST_F(EditFixture, MaxLengthReadOnlyAndControlCharacters) {
  edit->SetText("");
  edit->SetMaxLength(4);
  Type("abcdef");
  EXPECT_EQ(edit->Text(), "abcd");
  display_->SetClipboardText("xyz");
  Key(VK_HOME);
  Key('V', MK_CONTROL);
  EXPECT_EQ(edit->Text(), "abcd");
  edit->SetMaxLength(0);
  Type("\t\x7f\r");  // control bytes type nothing
  EXPECT_EQ(edit->Text(), "abcd");
  // A read-only box refuses typing, Backspace and paste alike.
  edit->SetReadOnly(true);
  Type("q");
  Key(VK_BACK);
  Key('V', MK_CONTROL);
  EXPECT_EQ(edit->Text(), "abcd");
}

TEST_F(EditFixture, MouseDragSelectsAndCaretIsDrawn) {
  edit->SetText("wwwwwwww");
  TPoint o = edit->FormOrigin();
  // The press is near the left edge and the release at x + 140 in the 150-wide box, which sweeps
  // over all eight characters.
  display_->MouseDown(Window(), o.X + 3, o.Y + 10);
  display_->MouseMove(Window(), o.X + 140, o.Y + 10);
  display_->MouseUp(Window(), o.X + 140, o.Y + 10);
  Pump();
  EXPECT_EQ(edit->SelText(), "wwwwwwww");
  // Selected text sits on the highlight colour.
  EXPECT_GT(CountOther(Bounds(o.X + 4, o.Y + 4, 20, 12), ColorToPixel(clWindow)), 100);
}

TEST_F(ControlsTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
  auto* edit = Create<TEdit>(form_);
  edit->SetParent(form_);
  auto* ok = Create<TButton>(form_);
  ok->SetParent(form_);
  ok->SetBounds(10, 100, 75, 25);
  ok->SetCaption("&Next >");
  ok->SetDefault(true);
  auto* cancel = Create<TButton>(form_);
  cancel->SetParent(form_);
  cancel->SetBounds(100, 100, 75, 25);
  cancel->SetCaption("Cancel");
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  std::vector<std::string> log;
  ok->OnClick = [&](TComponent*) { log.push_back("ok"); };
  cancel->OnClick = [&](TComponent*) { log.push_back("cancel"); };
  ShowForm();
  ASSERT_TRUE(edit->Focused());
  // The focused edit does not take Enter, so Enter clicks the default button ("ok"). Escape clicks
  // the cancel button ("cancel"), and its ModalResult becomes the form's.
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  EXPECT_EQ(form_->ModalResult(), mrCancel);
  // Alt+N is Next's accelerator; "n" alone types into the focused edit.
  Key('N', MK_ALT);
  Type("n");
  EXPECT_EQ(edit->Text(), "n");
  // A focused button takes Enter itself; a letter alone is an accelerator.
  Key(VK_TAB);
  ASSERT_TRUE(ok->Focused());
  Key(VK_TAB);
  ASSERT_TRUE(cancel->Focused());
  // With cancel focused, Enter clicks cancel, not the default ok. The plain "n" then acts as ok's
  // accelerator, and Space clicks cancel. That completes the six-entry log.
  Key(VK_RETURN);
  Type("n");
  Key(VK_SPACE);
  EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel", "ok", "cancel", "ok", "cancel"}));
  // Disabled or hidden buttons take no keys.
  ok->SetEnabled(false);
  cancel->SetVisible(false);
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  EXPECT_EQ(log.size(), 6u);
}

TEST_F(ControlsTest, AcceleratorsReachLabelFocusControlsAndRadioItems) {
  auto* edit = Create<TEdit>(form_);
  edit->SetParent(form_);
  edit->SetBounds(100, 10, 100, 21);
  TLabel* label = MakeLabel(form_, "&Address:", 10, 10);
  label->SetFocusControl(edit);
  auto* group = Create<TRadioGroup>(form_);
  group->SetParent(form_);
  group->SetBounds(10, 50, 200, 80);
  group->SetItems({"&Ethernet", "&Custom"});
  int clicks = 0;
  group->OnClick = [&](TComponent*) { ++clicks; };
  auto* button = Create<TButton>(form_);
  button->SetParent(form_);
  button->SetBounds(10, 150, 75, 25);
  button->SetCaption("&Go");
  int presses = 0;
  button->OnClick = [&](TComponent*) { ++presses; };
  ShowForm();
  // Alt+C matches "&Custom", so it checks index 1, focuses that item and fires OnClick once.
  Key('C', MK_ALT);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_TRUE(group->Buttons(1)->Focused());
  // The letter "e" alone selects "&Ethernet", which raises the click count to 2.
  Type("e");  // a radio item takes no characters: the letter alone works
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_EQ(clicks, 2);
  // Alt+A is the label's accelerator, and it sends focus to the label's FocusControl, the edit.
  Key('A', MK_ALT);
  EXPECT_TRUE(edit->Focused());
  // Once the edit has focus, "g" is typed into it rather than firing the button's "&Go".
  Type("g");  // into the edit, not the button
  EXPECT_EQ(edit->Text(), "g");
  EXPECT_EQ(presses, 0);
  Key('G', MK_ALT);
  EXPECT_EQ(presses, 1);
  button->SetVisible(false);  // hidden controls have no accelerators
  Key('G', MK_ALT);
  EXPECT_EQ(presses, 1);
}

TEST_F(ControlsTest, MouseEnterLeaveAndScreenCoordinates) {
  form_->SetBounds(100, 50, 320, 240);
  auto* panel = Create<TCustomControl>(form_);
  panel->SetParent(form_);
  panel->SetBounds(20, 30, 100, 100);
  TLabel* label = MakeLabel(form_, "x", 5, 6);
  label->SetParent(panel);
  std::vector<std::string> log;
  label->OnMouseEnter = [&](TComponent*) { log.push_back("enter"); };
  label->OnMouseLeave = [&](TComponent*) { log.push_back("leave"); };
  label->OnMouseMove = [&](TComponent*, TShiftState, int x, int y) {
    log.push_back(std::to_string(x) + "," + std::to_string(y));
  };
  ShowForm();
  // Screen coordinates add up through form (100, 50), panel (20, 30) and label (5, 6): 100 + 20 +
  // 5 + 1 = 126 and 50 + 30 + 6 + 2 = 88.
  EXPECT_EQ(label->ClientToScreen({1, 2}), (TPoint{126, 88}));
  EXPECT_EQ(label->ScreenToClient({126, 88}), (TPoint{1, 2}));
  // The label's top-left sits at window (25, 36), so (27, 38) is label point (2, 2) and fires
  // enter first. (28, 38) is (3, 2), and (300, 200) is outside the label, which fires leave.
  display_->MouseMove(Window(), 27, 38);
  display_->MouseMove(Window(), 28, 38);
  display_->MouseMove(Window(), 300, 200);
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "2,2", "3,2", "leave"}));
}

TEST_F(ControlsTest, ButtonClickNeedsReleaseInsideAndTabOrderIsKept) {
  std::vector<TEdit*> edits;
  for (int i = 0; i < 3; ++i) {
    auto* e = Create<TEdit>(form_);
    e->SetParent(form_);
    e->SetBounds(10, 10 + 30 * i, 100, 21);
    edits.push_back(e);
  }
  // Moving edits[2] to tab order 0 makes it first. It gets the initial focus, Tab goes on to
  // edits[0], and Shift+Tab comes back.
  edits[2]->SetTabOrder(0);
  auto* button = Create<TButton>(form_);
  button->SetParent(form_);
  button->SetBounds(10, 150, 75, 25);
  int clicks = 0;
  button->OnClick = [&](TComponent*) { ++clicks; };
  ShowForm();
  EXPECT_TRUE(edits[2]->Focused());
  Key(VK_TAB);
  EXPECT_TRUE(edits[0]->Focused());
  Key(VK_TAB, MK_SHIFT);
  EXPECT_TRUE(edits[2]->Focused());
  // The press at (20, 160) is on the button (10..85, 150..175), and the release at (200, 200) is
  // off it. The button takes focus but must not fire OnClick.
  display_->MouseDown(Window(), 20, 160);
  display_->MouseMove(Window(), 200, 200);
  display_->MouseUp(Window(), 200, 200);
  Pump();
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(button->Focused());
  Click(button);
  EXPECT_EQ(clicks, 1);
  button->SetEnabled(false);
  // A disabled button ignores a full click on its centre.
  Click(button);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, BitBtnDrawsGlyphLeftOfCaption) {
  auto* button = Create<TBitBtn>(form_);
  button->SetParent(form_);
  button->SetBounds(10, 10, 100, 30);
  button->SetCaption("Go");
  TBitmap glyph(16, 16);
  glyph.Canvas().Brush().Color = clFuchsia;  // bottom-left colour: transparent
  glyph.Canvas().FillRect(Rect(0, 0, 16, 16));
  glyph.Canvas().Brush().Color = clLime;
  glyph.Canvas().FillRect(Rect(4, 4, 12, 12));
  button->SetGlyph(glyph);
  ShowForm();
  TRect lime = InkBounds(Bounds(10, 10, 100, 30), 0xFFFFFFFF);
  (void)lime;
  int lime_pixels = 0, fuchsia_pixels = 0, lime_right = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 110; ++x) {
      if (Pixel(x, y) == ColorToPixel(clLime)) {
        ++lime_pixels;
        lime_right = std::max(lime_right, x);
      }
      if (Pixel(x, y) == ColorToPixel(clFuchsia)) ++fuchsia_pixels;
    }
  // The 8×8 lime square (4..12 in the glyph) must appear unscaled, so exactly 64 lime pixels. No
  // fuchsia may be drawn.
  EXPECT_EQ(lime_pixels, 64);
  EXPECT_EQ(fuchsia_pixels, 0);
  // The caption's ink is right of the glyph.
  TRect text = InkBounds(Rect(lime_right + 1, 14, 100, 36), ColorToPixel(clBtnFace));
  EXPECT_GT(text.Right, text.Left);
}

TEST_F(ControlsTest, ImageDrawsNaturalCentredAndStretched) {
  TBitmap picture(4, 4);
  picture.Canvas().Brush().Color = clBlue;
  picture.Canvas().FillRect(Rect(0, 0, 4, 4));
  auto add = [&](int left, bool center, bool stretch) {
    auto* image = Create<TImage>(form_);
    image->SetParent(form_);
    image->SetBounds(left, 10, 20, 20);
    image->SetCenter(center);
    image->SetStretch(stretch);
    // Each image gets its own copy of the 4×4 blue bitmap.
    image->Picture().SetGraphic(std::make_unique<TBitmap>(picture));
    return image;
  };
  add(10, false, false);
  add(40, true, false);
  add(70, false, true);
  TImage* sized = add(100, false, false);
  sized->SetAutoSize(true);
  ShowForm();
  uint32_t blue = ColorToPixel(clBlue);
  // Natural size is drawn at the top-left, (10, 10). Centred is at 40 + (20 - 4) / 2 = 48 and 10 +
  // 8 = 18. Stretched fills the whole 20×20 box with blue. AutoSize shrinks the last image to the
  // picture's width of 4.
  EXPECT_EQ(InkBounds(Bounds(10, 10, 20, 20), Background()), Bounds(10, 10, 4, 4));
  EXPECT_EQ(InkBounds(Bounds(40, 10, 20, 20), Background()), Bounds(48, 18, 4, 4));
  EXPECT_EQ(CountOther(Bounds(70, 10, 20, 20), blue), 0);
  EXPECT_EQ(sized->Width(), 4);
}

TEST_F(ControlsTest, MemoLinesAndScrollBar) {
  auto* memo = Create<TMemo>(form_);
  memo->SetParent(form_);
  memo->SetBounds(10, 10, 150, 60);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  // Both "\r\n" and "\n" split lines, and the trailing break adds no empty last line.
  memo->SetText("first\r\nsecond\nthird\r\n");
  EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"first", "second", "third"}));
  memo->SetLines({"a", "b"});
  // Text joins the lines with "\r\n" and adds no trailing break.
  EXPECT_EQ(memo->Text(), "a\r\nb");
  ShowForm();
  memo->SetFocus();
  Key(VK_END);
  Key(VK_RETURN);
  Type("c");
  EXPECT_EQ(memo->Text(), "a\r\nb\r\nc");
  // The two Backspaces remove "c" and then the line break that Return inserted.
  Key(VK_BACK);
  Key(VK_BACK);
  EXPECT_EQ(memo->Text(), "a\r\nb");
  // The scroll bar's face is drawn at the right edge.
  EXPECT_EQ(Pixel(10 + 150 - 10, 10 + 30), ColorToPixel(cl3DLight));
}

TEST_F(ControlsTest, AlignmentLaysOutStripsAroundAReservedArea) {
  struct Panel : TCustomControl {
    using TCustomControl::TCustomControl;
    // This panel's client area loses 42 rows at the bottom. On the 320×240 form the aligned
    // children share 240 - 42 = 198 rows.
    void AdjustClientRect(TRect& r) const override { r.Bottom -= 42; }
  };
  auto* panel = Create<Panel>(form_);
  panel->SetParent(form_);
  panel->SetAlign(alClient);
  EXPECT_EQ(panel->BoundsRect(), Bounds(0, 0, 320, 240));
  auto add = [&](TAlign a) {
    auto* c = Create<TCustomControl>(form_);
    c->SetBounds(0, 0, 30, 20);
    c->SetParent(panel);
    c->SetAlign(a);
    return c;
  };
  TControl* top = add(alTop);
  TControl* bottom = add(alBottom);
  TControl* left = add(alLeft);
  TControl* right = add(alRight);
  TControl* client = add(alClient);
  // Top takes rows 0..20, and bottom takes the last 20 of the 198 rows, from row 178. Left and
  // right get 198 - 40 = 158 rows. Client fills the remaining 320 - 60 = 260 columns.
  EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 320, 20));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 178, 320, 20));
  EXPECT_EQ(left->BoundsRect(), Bounds(0, 20, 30, 158));
  EXPECT_EQ(right->BoundsRect(), Bounds(290, 20, 30, 158));
  EXPECT_EQ(client->BoundsRect(), Bounds(30, 20, 260, 158));
  form_->SetBounds(0, 0, 400, 300);
  // On a 400×300 form, 300 - 42 = 258 rows are left for the children. Client becomes 400 - 60 =
  // 340 wide and 258 - 40 = 218 high.
  EXPECT_EQ(client->BoundsRect(), Bounds(30, 20, 340, 218));
  top->SetVisible(false);
  // The hidden top strip gives its 20 rows back, so client starts at row 0 and is 238 high.
  EXPECT_EQ(client->BoundsRect(), Bounds(30, 0, 340, 238));
  // Anchored right and bottom: follows the parent's size change.
  auto* anchored = Create<TButton>(form_);
  anchored->SetParent(form_);
  anchored->SetBounds(300, 250, 75, 25);
  // The form grows from 400×300 to 420×310. A control anchored right and bottom moves by the same
  // 20 and 10 and keeps its 75×25 size.
  anchored->SetAnchors(akRight | akBottom);
  form_->SetBounds(0, 0, 420, 310);
  EXPECT_EQ(anchored->BoundsRect(), Bounds(320, 260, 75, 25));
}

TEST_F(ControlsTest, ShowAsksTheParentFirstAndFontAndColourPropagate) {
  struct Host : TCustomControl {
    using TCustomControl::TCustomControl;
    std::vector<TControl*> asked;
    // This override records each control it is asked to show, and checks that the control is still
    // hidden at that moment.
    void ShowControl(TControl* c) override {
      asked.push_back(c);
      EXPECT_FALSE(c->Visible());  // asked before it becomes visible
    }
  };
  auto* host = Create<Host>(form_);
  host->SetParent(form_);
  auto* page = Create<TCustomControl>(form_);
  page->SetParent(host);
  page->SetVisible(false);
  page->Show();
  EXPECT_EQ(host->asked, (std::vector<TControl*>{page}));
  EXPECT_TRUE(page->Visible());

  TLabel* label = MakeLabel(form_, "x", 0, 0);
  label->SetParent(page);
  // The label's font follows host through page while ParentFont holds.
  host->Font().SetHeight(19);
  EXPECT_EQ(label->Font().Height(), 19);
  // Changing the label's own style ends ParentFont, so the later host height of 13 no longer
  // reaches it.
  label->Font().SetStyle(fsBold);  // its own font from now on
  host->Font().SetHeight(13);
  EXPECT_EQ(label->Font().Height(), 19);
  EXPECT_FALSE(label->ParentFont());
  // The colour still flows down from host through page to the label.
  host->SetColor(clWindow);
  EXPECT_EQ(label->Color(), clWindow);
}

TEST_F(ControlsTest, BadInputNeverCrashes) {
  TLabel* empty = MakeLabel(form_, "", 0, 0);
  empty->SetAutoSize(false);
  empty->SetBounds(5, 5, 0, 0);
  auto* negative = Create<TEdit>(form_);
  negative->SetParent(form_);
  // Negative width and height are stored as 0.
  negative->SetBounds(-20, -20, -5, -7);
  EXPECT_EQ(negative->Width(), 0);
  EXPECT_EQ(negative->Height(), 0);
  TLabel* no_font = MakeLabel(form_, "text", 10, 10);
  no_font->Font().SetName("No Such Face At All");
  no_font->Font().SetHeight(0);
  TLabel* odd_colour = MakeLabel(form_, "colour", 10, 40);
  odd_colour->SetColor(SystemColor(200));
  odd_colour->Font().SetColor(static_cast<TColor>(0x7F123456));
  auto* group = Create<TRadioGroup>(form_);
  group->SetParent(form_);
  group->SetBounds(0, 0, 3, 2);
  group->SetItems({"a", "b", "c", "d"});
  // Four items in a 3×2 box with zero columns must still lay out and paint.
  group->SetColumns(0);
  auto* tiny_memo = Create<TMemo>(form_);
  tiny_memo->SetParent(form_);
  tiny_memo->SetBounds(100, 100, 3, 3);
  tiny_memo->SetScrollBars(TScrollStyle::ssBoth);
  auto* image = Create<TImage>(form_);
  image->SetParent(form_);
  image->SetStretch(true);
  // A 0×0 bitmap is stretched into the image's box.
  image->Picture().SetGraphic(std::make_unique<TBitmap>(0, 0));
  ShowForm();
  form_->Repaint();
  // Clicks outside everything and on zero-sized controls are harmless.
  display_->Click(Window(), -5, -5);
  display_->Click(Window(), 5, 5);
  display_->Click(Window(), 5000, 5000);
  Key(VK_TAB);
  Type("abc");
  Pump();
  // A parent cycle is refused.
  auto* outer = Create<TCustomControl>(form_);
  auto* inner = Create<TCustomControl>(form_);
  inner->SetParent(outer);
  // inner is already outer's child, so making inner outer's parent would form a loop. Making outer
  // its own parent is refused the same way.
  EXPECT_THROW(outer->SetParent(inner), EInvalidOperation);
  EXPECT_THROW(outer->SetParent(outer), EInvalidOperation);
  delete group;  // removing a control while the form holds pointers to it
  Key(VK_DOWN);
  SUCCEED();
}

}  // namespace
}  // namespace fw::test
