/*
 * Implements push-button behaviour: a left press tracks whether the pointer stays inside and draws
 * the face sunken, Space or Enter and the caption's accelerator letter click it, and Click passes
 * its modal result to the parent form before OnClick runs. Painting is split in two: PaintFace
 * draws the background, the 3D frame, the default border and the focus mark, then returns the area
 * left for content. TBitBtn overrides PaintContent to place a glyph beside the caption, and
 * DescribeAccessible offers the same press path to screen readers.
 */
#include "framework/controls/BitBtn.h"

#include "framework/controls/AccessibleTree.h"
#include <cctype>

#include "framework/controls/CustomForm.h"
#include "framework/controls/Paint3D.h"

namespace fw {

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clBtnFace);
}

void TButton::SetDefault(bool value) {
  if (value == default_) return;
  default_ = value;
  Invalidate();
}

void TButton::Click() {
  if (modal_result_ != 0)
    if (TCustomForm* form = ParentForm()) form->SetModalResult(modal_result_);
  TWinControl::Click();
}

void TButton::Press() {
  if (Visible() && Enabled()) Click();
}

// When the form's focused control is a button, only that button shows the default frame; otherwise
// the button marked Default does. A disabled button never shows it.
bool TButton::ShowsAsDefault() const {
  if (!Enabled()) return false;
  TCustomForm* form = ParentForm();
  auto* focused_button = form ? dynamic_cast<TButton*>(form->ActiveControl()) : nullptr;
  if (focused_button) return focused_button == this;
  return default_;
}

TRect TButton::PaintFace(TCanvas& canvas) {
  TRect r = ClientRect();
  FillSolid(canvas, r, Color());
  if (ShowsAsDefault()) Frame3D(canvas, r, cl3DDkShadow, cl3DDkShadow);
  if (pressed_) {
    Frame3D(canvas, r, clBtnShadow, clBtnShadow);
  } else {
    Frame3D(canvas, r, clBtnHighlight, cl3DDkShadow);
    Frame3D(canvas, r, Color(), clBtnShadow);
  }
  if (Focused() && r.Width() > 4 && r.Height() > 4) DrawFocusRect(canvas, Inflate(r, -2, -2));
  // A pressed face shifts the content one pixel right and down, so the caption sinks with the
  // frame.
  if (pressed_) r = Offset(r, 1, 1);
  return r;
}

void TButton::PaintContent(TCanvas& canvas, const TRect& area) {
  DrawCaption(canvas, Caption(), area, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled(), Font().Color());
}

void TButton::Paint(TCanvas& canvas) {
  if (Width() <= 0 || Height() <= 0) return;
  TRect area = PaintFace(canvas);
  PaintContent(canvas, area);
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    mouse_down_ = true;
    pressed_ = true;
    Invalidate();
  }
  TWinControl::MouseDown(button, shift, x, y);
}

void TButton::MouseMove(TShiftState shift, int x, int y) {
  // Tracks only while a left press is held: the face rises when the pointer leaves, sinks again
  // when it returns, and repaints only when that changes.
  if (mouse_down_) {
    bool inside = ClientRect().Contains(x, y);
    if (inside != pressed_) {
      pressed_ = inside;
      Invalidate();
    }
  }
  TWinControl::MouseMove(shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Any release ends the tracking that a left press started.
  mouse_down_ = false;
  if (pressed_) {
    pressed_ = false;
    Invalidate();
  }
  TWinControl::MouseUp(button, shift, x, y);
}

void TButton::KeyDown(uint32_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  // Checks key as the base call left it; zeroing it marks the key as used before Press runs.
  if ((key == VK_SPACE || key == VK_RETURN) && (shift & (ssCtrl | ssAlt)) == 0) {
    key = 0;
    Press();
  }
}

bool TButton::DialogChar(char key) {
  char accel = AccelChar(Caption());
  // The match ignores case because AccelChar returns upper case and key is raised to upper case:
  // "&OK" gives 'O', so 'o' clicks. A caption without an accelerator gives 0 and never matches.
  if (accel == 0 || accel != std::toupper(static_cast<unsigned char>(key))) return false;
  // Unlike Press, this requires Showing, so a button under a hidden parent ignores its letter.
  if (!Showing() || !Enabled()) return false;
  Click();
  return true;
}

void TButton::DoEnter() {
  // The default look moves to the focused button and back.
  if (TCustomForm* form = ParentForm())
    if (TButton* d = form->DefaultButton()) d->Invalidate();
  TWinControl::DoEnter();
}

void TButton::DoExit() {
  // Leaving also repaints the default button, which takes the default look back once no button is
  // focused.
  if (TCustomForm* form = ParentForm())
    if (TButton* d = form->DefaultButton()) d->Invalidate();
  TWinControl::DoExit();
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetGlyph(const TBitmap& glyph) {
  glyph_ = glyph;
  Invalidate();
}

void TBitBtn::SetNumGlyphs(int value) {
  // Clamped to 1..4 so that the division by num_glyphs_ in PaintContent never divides by zero.
  if (value < 1) value = 1;
  if (value > 4) value = 4;
  num_glyphs_ = value;
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout value) {
  layout_ = value;
  Invalidate();
}

void TBitBtn::SetSpacing(int value) {
  spacing_ = value;
  Invalidate();
}

void TBitBtn::SetMargin(int value) {
  margin_ = value;
  Invalidate();
}

void TBitBtn::PaintContent(TCanvas& canvas, const TRect& area) {
  // Each image is the glyph width divided by NumGlyphs: a 64-wide glyph with 4 images gives gw 16.
  // With no glyph, or in high contrast, the plain centred caption is drawn instead.
  int gw = glyph_.Empty() ? 0 : glyph_.Width() / num_glyphs_;
  int gh = glyph_.Height();
  if (gw <= 0 || HighContrast()) {
    TButton::PaintContent(canvas, area);
    return;
  }
  std::string shown = StripAccelChars(Caption());
  int tw = shown.empty() ? 0 : canvas.TextWidth(shown);
  int gap = shown.empty() ? 0 : spacing_;
  int total = gw + gap + tw;
  // Margin -1 centres the glyph, gap and text as one block: an area 75 wide holding 16+4+20=40
  // gives x = Left+17. Otherwise the block starts Margin pixels in.
  int x = margin_ < 0 ? area.Left + (area.Width() - total) / 2 : area.Left + margin_;
  int y = area.Top + (area.Height() - gh) / 2;
  int image = (!Enabled() && num_glyphs_ > 1) ? 1 : 0;
  TRect src = Bounds(image * gw, 0, gw, gh);
  // The bottom-left pixel of the chosen image is the colour treated as transparent.
  TColor transparent = PixelToColor(glyph_.PixelRGB(image * gw, gh - 1));
  TRect glyph_rect = Bounds(x, y, gw, gh);
  TRect text_rect = Rect(x + gw + gap, area.Top, x + gw + gap + tw + 1, area.Bottom);
  // Glyph-right swaps the order: the text starts at x and the glyph follows after the text and the
  // gap.
  if (layout_ == TButtonLayout::blGlyphRight) {
    text_rect = Rect(x, area.Top, x + tw + 1, area.Bottom);
    glyph_rect = Bounds(x + tw + gap, y, gw, gh);
  }
  canvas.StretchDrawTransparent(glyph_rect, glyph_, src, transparent);
  if (!shown.empty())
    DrawCaption(canvas, Caption(), text_rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE, Enabled(), Font().Color());
}

void TButton::DescribeAccessible(TAccessibleBuilder& out) {
  TAccessibleElement button;
  button.role = TAccessibleRole::PushButton;
  button.name = StripAccelChars(Caption());
  button.shortcut = AccessibleShortcut(Caption());
  button.default_action = "Press";
  // The state adds asDefault exactly when the button draws the default frame.
  button.state = out.CommonState(*this) | (ShowsAsDefault() ? asDefault : 0);
  // The default action runs Press, so a screen reader's press passes the same visible and enabled
  // check as a key press.
  out.Add(*this, std::move(button), [this] { Press(); });
}

}  // namespace fw
