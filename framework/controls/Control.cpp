/*
 * Implements the base control: the parent tree, bounds, visibility, enabling, caption, and a font
 * and colour that follow the parent, plus helpers for caption accelerators. Visual changes go
 * through Invalidate, which marks the control's rectangle in its form's client coordinates (summed
 * up the parent chain) for a later paint; Repaint and Update ask the form to paint now instead.
 * The font's change handler turns ParentFont off when a caller edits Font() directly, so copies
 * made here go through AssignFontQuietly, which mutes it and then reinstalls it.
 */
#include "framework/controls/Control.h"

#include <cctype>

#include "framework/controls/CustomForm.h"
#include "framework/controls/Screen.h"
#include "framework/controls/WinControl.h"
#include "framework/core/Exception.h"
#include "framework/graphics/Bitmap.h"

namespace fw {

// A lone trailing "&" is dropped: "Save && &Exit" gives "Save & Exit".
std::string StripAccelChars(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      out += caption[i];
    } else if (i + 1 < caption.size()) {
      out += caption[++i];  // "&&" is one "&", "&x" is "x"
    }
  }
  return out;
}

void UseFont(TCanvas& canvas, const TFont& font) {
  TFont plain = font;
  plain.OnChange = nullptr;  // the canvas's font must not notify the control
  canvas.SetFont(plain);
}

// Looks at pairs, so a final "&" has no letter and yields nothing, and "&&" is skipped as a
// literal: "A&&B &Close" gives 'C'.
char AccelChar(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

TControl::TControl(TComponent* owner) : TComponent(owner) { InstallFontHandler(); }

TControl::~TControl() {
  // A control that still has a parent is removed from it before it goes.
  if (parent_) parent_->RemoveControl(this);
}

void TControl::InstallFontHandler() {
  // Any direct edit through Font() lands here and turns ParentFont off; font_quiet_ silences it
  // during internal copies.
  font_.OnChange = [this](TFont*) {
    if (font_quiet_) return;
    parent_font_ = false;
    FontChanged();
  };
}

void TControl::AssignFontQuietly(const TFont& font) {
  // Muting keeps the copy from clearing parent_font_ and calling FontChanged; each caller decides
  // afterwards whether to notify.
  font_quiet_ = true;
  font_ = font;
  font_quiet_ = false;
  // The assignment may have copied the source's handler.
  InstallFontHandler();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // A cycle would make every walk up or down the tree endless.
  for (const TControl* p = parent; p; p = p->parent_)
    if (p == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // The walk above starts at the new parent, so making one of this control's own descendants its
  // parent throws before anything is detached.
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

TCustomForm* TControl::ParentForm() const {
  // Climbs to the root and casts it; a tree whose root is not a form gives null.
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // Sizes are clamped before the comparison, so SetWidth(-5) on a zero-width control changes
  // nothing.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  bool resized = width != width_ || height != height_;
  // Invalidated before and after the move, so both the old and the new rectangle are repainted.
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
  if (resized) Resize();
  // Only an aligned control makes its parent lay out again here.
  if (parent_ && align_ != alNone) parent_->ChildChanged(this);
}

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  align_ = value;
  if (parent_) parent_->ChildChanged(this);
}

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  // Invalidate does nothing for an invisible control, so hiding marks the rectangle before the
  // flag drops and showing marks it after the flag is set.
  if (!value) Invalidate();
  visible_ = value;
  if (value) Invalidate();
  VisibleChanged();
  if (parent_) parent_->ChildChanged(this);
}

// A chain whose root is not a form is never showing, even when every flag is on.
bool TControl::Showing() const {
  const TControl* c = this;
  while (c) {
    if (!c->visible_) return false;
    if (!c->parent_) return dynamic_cast<const TCustomForm*>(c) != nullptr;
    c = c->parent_;
  }
  return false;
}

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  EnabledChanged();
}

void TControl::Show() {
  if (parent_) parent_->ShowControl(this);
  SetVisible(true);
}

void TControl::BringToFront() {
  if (!parent_) return;
  TWinControl* p = parent_;
  auto& list = p->controls_;
  // The end of the parent's list is painted last and so lies on top; SendToBack moves the control
  // to the front of the list instead.
  std::erase(list, this);
  list.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  std::erase(list, this);
  list.insert(list.begin(), this);
  Invalidate();
}

void TControl::SetCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  TextChanged();
}

void TControl::SetFont(const TFont& font) {
  AssignFontQuietly(font);
  parent_font_ = false;
  FontChanged();
}

void TControl::SetParentFont(bool value) {
  parent_font_ = value;
  if (value && parent_) {
    AssignFontQuietly(parent_->Font());
    FontChanged();
  }
}

void TControl::ParentFontChanged(const TFont& font) {
  if (!parent_font_) return;
  AssignFontQuietly(font);
  FontChanged();
}

void TControl::SetColor(TColor value) {
  // ParentColor is cleared even when the colour is unchanged, so setting the same colour still
  // detaches it from the parent.
  parent_color_ = false;
  if (value == color_) return;
  color_ = value;
  ColorChanged();
}

void TControl::SetParentColor(bool value) {
  parent_color_ = value;
  // Turning it on takes the parent's colour at once; turning it off keeps the current colour.
  if (value && parent_ && parent_->Color() != color_) {
    color_ = parent_->Color();
    ColorChanged();
  }
}

void TControl::ParentColorChanged(TColor color) {
  if (!parent_color_ || color == color_) return;
  color_ = color;
  ColorChanged();
}

void TControl::Invalidate() {
  // A hidden or empty control marks nothing, a form marks its own client rectangle, and a control
  // outside any form does nothing.
  if (!visible_ || width_ <= 0 || height_ <= 0) return;
  TCustomForm* form = ParentForm();
  if (!form || form == this) {
    if (form) form->InvalidateRect(Rect(0, 0, width_, height_));
    return;
  }
  TPoint o = FormOrigin();
  form->InvalidateRect(Bounds(o.X, o.Y, width_, height_));
}

void TControl::Repaint() {
  TCustomForm* form = ParentForm();
  if (form) form->RepaintControl(this);
}

void TControl::Update() {
  TCustomForm* form = ParentForm();
  if (form) form->PaintPending();
}

void TControl::Paint(TCanvas&) {}

TPoint TControl::FormOrigin() const {
  // Sums Left/Top at each level below the root, leaving out the form's own position: a button at
  // 10,5 in a panel at 20,30 gives 30,35.
  TPoint p{0, 0};
  const TControl* c = this;
  while (c->parent_) {
    p.X += c->left_;
    p.Y += c->top_;
    c = c->parent_;
  }
  return p;
}

TPoint TControl::ClientToScreen(const TPoint& point) const {
  TPoint o = FormOrigin();
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  // A form's Left/Top are its client area's screen position.
  return {point.X + o.X + c->left_, point.Y + o.Y + c->top_};
}

TPoint TControl::ScreenToClient(const TPoint& point) const {
  // The inverse of ClientToScreen: subtracts the screen point of the control's top-left corner.
  TPoint zero = ClientToScreen({0, 0});
  return {point.X - zero.X, point.Y - zero.Y};
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool TControl::ContextPopup(const TPoint&, bool) { return false; }

void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

bool TControl::DialogChar(char) { return false; }

void TControl::FontChanged() { Invalidate(); }
void TControl::ColorChanged() { Invalidate(); }
void TControl::TextChanged() { Invalidate(); }
void TControl::EnabledChanged() { Invalidate(); }
void TControl::VisibleChanged() {}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Loaded() {
  TComponent::Loaded();
  // After loading, a control that still follows its parent takes the parent's font and colour
  // without change notifications.
  if (parent_) {
    if (parent_font_) AssignFontQuietly(parent_->Font());
    if (parent_color_) color_ = parent_->Color();
  }
}

TCanvas& TControl::MeasureCanvas() {
  // This call sets the screen's measuring canvas to this control's font and its form's scale, and
  // those settings last only until the next caller changes them.
  TCanvas& canvas = Screen().MeasureBitmap().Canvas();
  UseFont(canvas, font_);
  // Measured with the glyphs the control is painted with.
  TCustomForm* form = ParentForm();
  canvas.SetScale(form ? form->DisplayScale() : Screen().DisplayScale());
  return canvas;
}

}  // namespace fw
