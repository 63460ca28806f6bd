// Forms: painting with a dirty rectangle, direct repaint, modal loops,
// message boxes, the error box, closing and the message loop.
#include <cstring>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "framework/controls/BitBtn.h"
#include "tests/support/HeadlessInput.h"
#include "framework/controls/Label.h"
#include "framework/controls/MessageBox.h"
#include "framework/controls/Screen.h"
#include "framework/core/Exception.h"
#include "framework/platform/Display.h"

namespace fw::test {
namespace {

// Counts its paints; fills itself with its colour.
class Probe : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  int paints = 0;
  void Paint(TCanvas& canvas) override {
    ++paints;
    canvas.Brush().Color = Color();
    canvas.FillRect(ClientRect());
  }
};

// An ellipse and a small picture stretched over it with its key colour
// left out (blended at its edges on a scaled canvas).
class Drawing : public TGraphicControl {
 public:
  explicit Drawing(TComponent* owner) : TGraphicControl(owner), picture_(8, 8) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        picture_.Canvas().SetPixel(x, y, (x + y) % 3 ? TColor(0x102030 * (x + 1) + y) : clWhite);
  }
  void Paint(TCanvas& canvas) override {
    canvas.Brush().Color = clTeal;
    canvas.Ellipse(ClientRect());
    canvas.StretchDrawTransparent(Rect(10, 10, 110, 110), picture_, Rect(0, 0, 8, 8), clWhite);
  }

 private:
  TBitmap picture_;
};

Probe* AddProbe(TForm* form, const TRect& r, TColor colour) {
  auto* p = Create<Probe>(form);
  p->SetParent(form);
  p->SetBoundsRect(r);
  p->SetColor(colour);
  return p;
}

TEST_F(ControlsTest, FormIsCentredWithCaptionIconAndClassicFace) {
  form_->SetCaption("Vexmor upgrade");
  form_->SetPosition(TPosition::poScreenCenter);
  form_->SetBounds(0, 0, 534, 570);
  std::vector<TBitmap> icons;
  for (int size : {48, 32, 16}) icons.emplace_back(size, size);
  form_->SetIcon(icons);
  form_->Show();
  // The window shows its page as it shows, before any other message is
  // handled, and gets its icon after that first picture, not before it.
  EXPECT_EQ(display_->PresentCount(Window()), 1);
  EXPECT_EQ(display_->PresentsBeforeIcon(Window()), 1);
  Pump();
  EXPECT_EQ(display_->TopLevelWindows(), (std::vector<HWND>{Window()}));
  EXPECT_EQ(display_->WindowCaption(Window()), "Vexmor upgrade");
  EXPECT_EQ(display_->WindowBounds(Window()), Bounds(245, 99, 534, 570));
  EXPECT_EQ(display_->IconCount(Window()), 3);
  EXPECT_EQ(Pixel(0, 0), Background());
  EXPECT_EQ(Pixel(533, 569), Background());
  form_->SetCaption("renamed");
  EXPECT_EQ(display_->WindowCaption(Window()), "renamed");
  // A window that has an icon gets new images at once, before its next
  // paint (here at a new size): it may hold pointers to the old ones.
  form_->SetBounds(0, 0, 300, 200);
  icons.resize(2);
  form_->SetIcon(icons);
  EXPECT_EQ(display_->IconCount(Window()), 2);
}

TEST_F(ControlsTest, InvalidatePaintsOnlyTheDirtyRectangleOnWmPaint) {
  Probe* a = AddProbe(form_, Bounds(10, 10, 40, 30), clRed);
  Probe* b = AddProbe(form_, Bounds(100, 10, 40, 30), clBlue);
  ShowForm();
  int presents = display_->PresentCount(Window());
  EXPECT_EQ(a->paints, 1);
  a->SetColor(clLime);
  EXPECT_EQ(Pixel(20, 20), ColorToPixel(clRed));  // nothing until WM_PAINT
  Pump();
  EXPECT_EQ(Pixel(20, 20), ColorToPixel(clLime));
  EXPECT_EQ(display_->PresentCount(Window()), presents + 1);
  EXPECT_EQ(display_->LastPresentRect(Window()), Bounds(10, 10, 40, 30));
  EXPECT_EQ(b->paints, 1);  // outside the dirty rectangle
  // Moving a control repaints both places.
  a->SetLeft(200);
  Pump();
  EXPECT_EQ(Pixel(20, 20), Background());
  EXPECT_EQ(Pixel(210, 20), ColorToPixel(clLime));
  // Hidden and zero-sized controls paint nothing.
  b->SetVisible(false);
  Pump();
  EXPECT_EQ(Pixel(110, 20), Background());
}

TEST_F(ControlsTest, RepaintPresentsAtOnceWithoutDispatching) {
  Probe* back = AddProbe(form_, Bounds(0, 0, 200, 100), clBlue);
  Probe* bar = AddProbe(form_, Bounds(20, 20, 80, 30), clRed);
  ShowForm();
  bar->SetColor(clLime);
  bar->Repaint();  // no message is dispatched
  EXPECT_EQ(Pixel(30, 30), ColorToPixel(clLime));
  EXPECT_EQ(display_->LastPresentRect(Window()), Bounds(20, 20, 80, 30));
  EXPECT_EQ(back->paints, 2);  // behind a non-opaque control: painted clipped
  bar->SetOpaque(true);
  bar->SetColor(clYellow);
  bar->Repaint();
  EXPECT_EQ(back->paints, 2);  // an opaque control paints alone
  EXPECT_EQ(Pixel(30, 30), ColorToPixel(clYellow));
  // A hidden control or hidden form: nothing to present.
  int presents = display_->PresentCount(Window());
  bar->SetVisible(false);
  bar->Repaint();
  form_->Hide();
  back->Repaint();
  EXPECT_EQ(display_->PresentCount(Window()), presents);
}

// Fills itself, noting the part of it it was let paint.
class PanelProbe : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  TRect painted;
  void Paint(TCanvas& canvas) override {
    painted = canvas.ClipRect();
    canvas.Brush().Color = Color();
    canvas.FillRect(ClientRect());
  }
};

// Under an opaque child that takes a whole side of it, a control paints
// only what is left; under one that does not, all of itself.
TEST_F(ControlsTest, AControlIsNotPaintedWhereAnOpaqueChildCoversAWholeSide) {
  auto* panel = Create<PanelProbe>(form_);
  panel->SetParent(form_);
  panel->SetBoundsRect(Bounds(0, 0, 200, 100));
  panel->SetColor(clBlue);
  auto* child = Create<PanelProbe>(form_);
  child->SetParent(panel);
  child->SetColor(clRed);
  struct Case {
    TRect child;
    bool opaque;
    TRect painted;  // the panel's, in its own coordinates
  } cases[] = {
      {Bounds(0, 0, 200, 80), true, Rect(0, 80, 200, 100)},    // the top
      {Bounds(0, 30, 200, 70), true, Rect(0, 0, 200, 30)},     // the bottom
      {Bounds(150, 0, 50, 100), true, Rect(0, 0, 150, 100)},   // the right
      {Bounds(0, 0, 200, 100), true, Rect(0, 0, 0, 0)},        // all of it
      {Bounds(20, 20, 100, 50), true, Rect(0, 0, 200, 100)},   // the middle: an L would be left
      {Bounds(0, 0, 200, 80), false, Rect(0, 0, 200, 100)},    // not opaque
  };
  ShowForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.child));
    child->SetBoundsRect(c.child);
    child->SetOpaque(c.opaque);
    panel->painted = TRect{};
    panel->Invalidate();
    Pump();
    EXPECT_EQ(panel->painted, c.painted);
    // The window shows the same either way.
    for (TPoint at : {TPoint{1, 1}, TPoint{199, 1}, TPoint{1, 99}, TPoint{199, 99}, TPoint{100, 50}}) {
      bool in_child = at.X >= c.child.Left && at.X < c.child.Right && at.Y >= c.child.Top && at.Y < c.child.Bottom;
      EXPECT_EQ(Pixel(at.X, at.Y), ColorToPixel(in_child ? clRed : clBlue)) << at.X << "," << at.Y;
    }
  }
}

// A backend that keeps no copy of its pixels asks for a lost part again:
// the form presents it from its bitmap, clipped to it, without painting.
// A display that keeps nothing (as on Windows) asks for the part again.
TEST_F(ControlsTest, AnExposedPartIsPresentedAgainWithoutAPaint) {
  display_->KeepPresentedPictures = false;
  Probe* a = AddProbe(form_, Bounds(10, 10, 40, 30), clRed);
  auto expose = [&](int left, int top, int right, int bottom) {
    Application->PostMessage(Window(), CM_EXPOSE, static_cast<WPARAM>(MakeLParam(left, top)),
                             MakeLParam(right, bottom));
    Pump();
  };
  // The form paints and presents itself as it shows.
  form_->Show();
  EXPECT_EQ(display_->PresentCount(Window()), 1);
  EXPECT_EQ(a->paints, 1);
  // At a new size the system asks for all of the window before the paint
  // at that size: that paint presents it, once, and nothing unpainted
  // before it.
  form_->SetBounds(form_->Left(), form_->Top(), form_->Width() + 20, form_->Height() + 10);
  expose(0, 0, form_->Width(), form_->Height());
  EXPECT_EQ(display_->PresentCount(Window()), 2);
  EXPECT_EQ(a->paints, 2);
  const int presents = display_->PresentCount(Window());
  expose(5, 6, 30, 20);
  EXPECT_EQ(display_->PresentCount(Window()), presents + 1);
  EXPECT_EQ(display_->LastPresentRect(Window()), Rect(5, 6, 30, 20));
  expose(form_->Width() - 10, 0, form_->Width() + 50, 10);
  EXPECT_EQ(display_->LastPresentRect(Window()), Rect(form_->Width() - 10, 0, form_->Width(), 10));
  EXPECT_EQ(a->paints, 2);  // presented again, not painted
  EXPECT_EQ(Pixel(20, 20), ColorToPixel(clRed));
  // Nothing to present: an empty part, a hidden form.
  expose(10, 10, 10, 40);
  form_->Hide();
  expose(0, 0, 50, 50);
  EXPECT_EQ(display_->PresentCount(Window()), presents + 2);
}

// Where the display keeps the picture, a paint goes through a bitmap of a
// band of rows at a time and shows once: the same pixels as a paint through
// a bitmap of the whole window, for wrapped text and a picture that cross
// the bands' edges, whole and in part, at 1x and 2x.
TEST_F(ControlsTest, APaintInBandsEqualsOneThroughTheWholeWindow) {
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    TearDown();
    SetUp();
    // A form made at this dpi, 320 x 240: two bands at 1x (204 rows, then
    // 36), five at 2x (102 rows each, 51 logical).
    display_->SetDpi(dpi);
    form_ = Create<TForm>(Application);
    form_->SetBounds(0, 0, 320, 240);
    form_->Font().SetName("DejaVu Sans");
    auto* label = Create<TLabel>(form_);
    label->SetParent(form_);
    label->SetWordWrap(true);
    label->SetBounds(8, 176, 300, 60);
    label->SetCaption("Wrapped text across the edge between two bands of rows, in lines that "
                      "each cross it somewhere, and more of it below.");
    AddProbe(form_, Bounds(200, 90, 60, 50), clNavy);
    auto* drawing = Create<Drawing>(form_);
    drawing->SetParent(form_);
    drawing->SetBounds(20, 20, 120, 120);
    auto whole_picture = [&](bool bands) {
      display_->KeepPresentedPictures = bands;
      form_->Invalidate();
      const int presents = display_->PresentCount(Window());
      Pump();
      EXPECT_EQ(display_->PresentCount(Window()), presents + 1);
      return *display_->WindowBitmap(Window());
    };
    auto expect_same = [](const TBitmap& a, const TBitmap& b) {
      ASSERT_EQ(a.Height(), b.Height());
      for (int y = 0; y < a.Height(); ++y)
        ASSERT_EQ(std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(a.Stride())), 0) << "row " << y;
    };
    ShowForm();
    const TBitmap banded = whole_picture(true);
    ASSERT_EQ(form_->ClientBitmap().Height(), dpi == 96 ? 204 : 102);
    expect_same(banded, whole_picture(false));
    // Only the label's part, across a band's edge, painted again in bands.
    display_->KeepPresentedPictures = true;
    label->SetCaption("Other words, and fewer of them, though still in lines across the edge.");
    Pump();
    const TBitmap part = *display_->WindowBitmap(Window());
    const TRect shown = display_->LastPresentRect(Window());
    const int rows = form_->ClientBitmap().Height();
    EXPECT_LT(shown.Bottom - shown.Top, form_->DisplayScale().ToDevice(100));
    EXPECT_NE(shown.Top / rows, (shown.Bottom - 1) / rows) << "not across a band's edge";
    expect_same(part, whole_picture(false));
  }
}

TEST_F(ControlsTest, ChildrenAreClippedToTheirParent) {
  auto* panel = Create<TCustomControl>(form_);
  panel->SetParent(form_);
  panel->SetBounds(10, 10, 50, 50);
  panel->SetColor(clWhite);
  struct Filler : TCustomControl {
    using TCustomControl::TCustomControl;
    void Paint(TCanvas& c) override {
      c.Brush().Color = clWhite;
      c.FillRect(ClientRect());
    }
  };
  auto* inner = Create<Filler>(form_);
  inner->SetParent(panel);
  AddProbe(form_, Bounds(0, 0, 200, 200), clRed)->SetParent(inner);
  inner->SetBounds(5, 5, 100, 100);
  ShowForm();
  EXPECT_EQ(Pixel(30, 30), ColorToPixel(clRed));
  EXPECT_EQ(Pixel(59, 59), ColorToPixel(clRed));
  EXPECT_EQ(Pixel(60, 30), Background());
  EXPECT_EQ(Pixel(30, 61), Background());
}

TEST_F(ControlsTest, ModalMessageBoxKeepsPostedMessagesFlowing) {
  ShowForm();
  std::vector<int> seen;
  bool box_up = false;
  HWND sink = Application->AllocateHWnd([&](uint32_t m, WPARAM w, LPARAM) {
    if (m == WM_USER) seen.push_back(static_cast<int>(w) * (box_up ? 1 : -1));
    return 0;
  });
  for (int i = 1; i <= 3; ++i) Application->PostMessage(sink, WM_USER, static_cast<WPARAM>(i), 0);
  std::string caption, text;
  HWND box = 0;
  int turns = 0;
  TNativeWindowRole role;
  int box_width = 0;
  display_->OnModalLoop = [&](HWND modal) {
    ++turns;
    box_up = true;
    if (seen.size() < 3) return;
    box = modal;
    caption = display_->WindowCaption(modal);
    role = display_->WindowRole(modal);
    box_width = display_->WindowBounds(modal).Width();
    TCustomForm* form = Screen().FindForm(modal);
    auto* label = form ? dynamic_cast<TLabel*>(form->FindComponent("Message")) : nullptr;
    if (label) text = label->Caption();
    EXPECT_FALSE(form_->Enabled());  // the owner waits
    EXPECT_TRUE(ClickButtonByCaption(*display_, modal, "OK"));
  };
  box_up = true;
  // A caption far wider than the text: the title bar still shows it whole.
  const std::string title = "Orvane Vexmor Firmware Upgrade Software";
  int result = MessageBox("Firmware & more", title, MB_OK | MB_ICONSTOP);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(caption, title);
  // A dialog owned by the form it speaks for: it stays above that form.
  EXPECT_TRUE(role.dialog);
  EXPECT_EQ(role.owner, Window());
  EXPECT_FALSE(display_->WindowRole(Window()).dialog);
  EXPECT_GT(box_width, 300);
  EXPECT_EQ(text, "Firmware & more");
  EXPECT_TRUE(form_->Enabled());
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(display_->TopLevelWindows(), (std::vector<HWND>{Window()}));
  EXPECT_FALSE(Application->IsWindow(box));
  Application->DeallocateHWnd(sink);
}

TEST_F(ControlsTest, MessageBoxButtonsAndKeys) {
  struct Case {
    unsigned flags;
    uint32_t key;  // 0: close the window instead
    int expected;
  };
  const Case cases[] = {
      {MB_OK, VK_RETURN, IDOK},         {MB_OK, VK_ESCAPE, IDOK},
      {MB_OKCANCEL, VK_ESCAPE, IDCANCEL}, {MB_OKCANCEL, VK_RETURN, IDOK},
      {MB_YESNO | MB_ICONQUESTION, VK_RETURN, IDYES}, {MB_YESNO, 'N', IDNO},
      {MB_OK | MB_ICONINFORMATION, 0, IDCANCEL},
  };
  for (const Case& c : cases) {
    bool sent = false;
    display_->OnModalLoop = [&](HWND box) {
      if (sent) return;
      sent = true;
      if (c.key == 0) Application->PostMessage(box, WM_CLOSE, 0, 0);
      else if (c.key == 'N') display_->TypeText(box, "n");
      else display_->KeyPress(box, c.key);
    };
    EXPECT_EQ(MessageBox("Question?", "Box", c.flags), c.expected) << c.flags << " " << c.key;
  }
}

TEST_F(ControlsTest, LongMessageWrapsWithinTwoThirdsOfTheScreen) {
  std::string text;
  for (int i = 0; i < 80; ++i) text += "word ";
  TRect bounds;
  display_->OnModalLoop = [&](HWND box) {
    bounds = display_->WindowBounds(box);
    ClickButtonByCaption(*display_, box, "OK");
  };
  ShowMessage(text);
  EXPECT_LE(bounds.Width(), 1024 * 2 / 3 + 100);
  EXPECT_GT(bounds.Height(), 80);
}

// A box over a form on a 2x screen is drawn at 2x too, and its button is
// where the pointer finds it at that scale.
TEST_F(ControlsTest, MessageBoxTakesTheScaleOfItsForm) {
  ShowForm();
  Application->PostMessage(Window(), WM_DPICHANGED, 192, MakeLParam(245, 99));
  Application->ProcessMessages();
  ASSERT_EQ(form_->DisplayScale().Dpi(), 192);
  TRect bounds;
  int dpi = 0, width = 0;
  bool clicked = false, missed = false;
  int turns = 0;
  display_->OnModalLoop = [&](HWND box) {
    // A click that missed the button leaves the box open: closed here.
    if (clicked && ++turns == 50) {
      missed = true;
      Application->PostMessage(box, WM_CLOSE, 0, 0);
    }
    if (clicked) return;
    TCustomForm* form = Screen().FindForm(box);
    dpi = form->DisplayScale().Dpi();
    width = form->Width();
    bounds = display_->WindowBounds(box);
    clicked = ClickButtonByCaption(*display_, box, "OK");
  };
  ShowMessage("Scaled");
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(missed) << "the click at the scaled place did not reach OK";
  EXPECT_EQ(dpi, 192);
  EXPECT_EQ(bounds.Width(), 2 * width);
}

TEST_F(ControlsTest, ErrorBoxTextThroughHandleException) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},          {"abc", "abc."},  {"abc.", "abc."}, {"abc!", "abc!"},
      {"abc?", "abc?."}, {"a b\r\n", "a b\r\n"},
  };
  Application->SetTitle("upgrade-wizard");
  for (const auto& [message, expected] : cases) {
    std::string shown, caption;
    bool has_icon = false;
    display_->OnModalLoop = [&](HWND box) {
      caption = display_->WindowCaption(box);
      TCustomForm* form = Screen().FindForm(box);
      if (auto* label = dynamic_cast<TLabel*>(form->FindComponent("Message"))) shown = label->Caption();
      has_icon = form->FindComponent("Icon") != nullptr;
      ClickButtonByCaption(*display_, box, "OK");
    };
    Application->HandleException(Exception(message));
    EXPECT_EQ(shown, expected) << "for \"" << message << "\"";
    EXPECT_EQ(caption, "upgrade-wizard");
    EXPECT_TRUE(has_icon);
  }
  // The stop icon: a red disc with a white cross.
  bool red = false, white = false;
  display_->OnModalLoop = [&](HWND box) {
    for (int y = 12; y < 44; ++y)
      for (int x = 12; x < 44; ++x) {
        uint32_t p = display_->Pixel(box, x, y);
        red |= p == 0xFF0000;
        white |= p == 0xFFFFFF;
      }
    ClickButtonByCaption(*display_, box, "OK");
  };
  Application->HandleException(std::runtime_error("plain"));
  EXPECT_TRUE(red);
  EXPECT_TRUE(white);
}

TEST_F(ControlsTest, ErrorInAHandlerShowsTheBoxAndTheLoopGoesOn) {
  auto* button = Create<TButton>(form_);
  button->SetParent(form_);
  button->SetBounds(10, 10, 75, 25);
  button->SetCaption("Go");
  button->OnClick = [](TComponent*) { throw EConvertError("'x' is not a valid integer value"); };
  ShowForm();
  std::string shown;
  display_->OnModalLoop = [&](HWND box) {
    auto* label = dynamic_cast<TLabel*>(Screen().FindForm(box)->FindComponent("Message"));
    shown = label->Caption();
    ClickButtonByCaption(*display_, box, "OK");
  };
  EXPECT_TRUE(ClickButtonByCaption(*display_, Window(), "Go"));
  Pump();
  EXPECT_EQ(shown, "'x' is not a valid integer value.");
  EXPECT_TRUE(form_->Visible());
}

TEST_F(ControlsTest, ShowModalEndsOnModalResultCloseOrQuit) {
  ShowForm();
  auto* dialog = Create<TForm>(Application);
  dialog->SetBounds(0, 0, 200, 100);
  auto* ok = Create<TButton>(dialog);
  ok->SetParent(dialog);
  ok->SetCaption("&Done");
  ok->SetModalResult(mrOk);
  display_->OnModalLoop = [&](HWND w) { ClickButtonByCaption(*display_, w, "Done"); };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_TRUE(form_->Enabled());
  // Input to the disabled owner is ignored while the dialog runs.
  int owner_clicks = 0;
  auto* owner_button = Create<TButton>(form_);
  owner_button->SetParent(form_);
  owner_button->OnClick = [&](TComponent*) { ++owner_clicks; };
  int turn = 0;
  display_->OnModalLoop = [&](HWND w) {
    if (turn++ == 0) {
      display_->Click(Window(), owner_button->Width() / 2, owner_button->Height() / 2);
      Application->PostMessage(Window(), WM_CLOSE, 0, 0);
      return;
    }
    Application->PostMessage(w, WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(owner_clicks, 0);
  EXPECT_TRUE(form_->Visible());
  // WM_QUIT inside: the dialog ends and the quit reaches the outer loop.
  display_->OnModalLoop = [&](HWND) { Application->Terminate(); };
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(ControlsTest, ClosingTheMainFormTerminatesUnlessRefused) {
  Application->SetMainForm(form_);
  ShowForm();
  bool allow = false;
  std::vector<std::string> log;
  form_->OnCloseQuery = [&](TComponent*, bool& can) {
    log.push_back("query");
    can = allow;
  };
  form_->OnClose = [&](TComponent*, TCloseAction&) { log.push_back("close"); };
  Application->PostMessage(Window(), WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(Application->Terminated());
  allow = true;
  Application->PostMessage(Window(), WM_CLOSE, 0, 0);
  Application->PostMessage(Window(), WM_USER, 0, 0);
  Application->Run();  // returns on the WM_QUIT that the close posted
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(log, (std::vector<std::string>{"query", "query", "close"}));
  // A second form only hides.
}

TEST_F(ControlsTest, SecondFormHidesOnCloseAndFreesOnRequest) {
  Application->SetMainForm(form_);
  ShowForm();
  auto* other = Create<TForm>(Application);
  other->SetBounds(0, 0, 50, 50);
  other->Show();
  HWND w = other->Handle();
  Application->PostMessage(w, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(other->Visible());
  EXPECT_FALSE(Application->Terminated());
  other->OnClose = [](TComponent*, TCloseAction& a) { a = TCloseAction::caFree; };
  other->Show();
  Application->PostMessage(w, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(Application->IsWindow(w));
  EXPECT_EQ(Screen().FormCount(), 1);
}

TEST_F(ControlsTest, PostedMessagesKeepOrderAndQuitEndsRun) {
  std::vector<uint32_t> seen;
  HWND a = Application->AllocateHWnd([&](uint32_t m, WPARAM, LPARAM) {
    seen.push_back(m);
    if (m == WM_USER + 3) Application->Terminate();
    return 0;
  });
  Application->PostMessage(a, WM_USER + 1, 0, 0);
  Application->PostMessage(a, WM_USER + 2, 0, 0);
  Application->PostMessage(a, WM_USER + 3, 0, 0);
  Application->PostMessage(a, WM_USER + 4, 0, 0);  // after the quit was asked for
  TMsg msg;
  ASSERT_TRUE(Application->PeekMessage(msg, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  Application->Run();
  // Posted messages come before the quit, which comes when the queue is empty.
  EXPECT_EQ(seen, (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}));
  EXPECT_TRUE(Application->Terminated());
}

}  // namespace
}  // namespace fw::test
