#include "framework/controls/CustomForm.h"

#include <algorithm>
#include <cctype>

#include "framework/controls/FormAccessibility.h"
#include "framework/controls/FormHost.h"
#include "framework/controls/BitBtn.h"
#include "framework/controls/Screen.h"
#include "framework/core/Exception.h"
#include "framework/graphics/Canvas.h"
#include "framework/platform/Display.h"

namespace fw {

namespace {

// Posted to a form that asked to be destroyed once its pending messages ran.
constexpr uint32_t CM_RELEASE = WM_USER + 0x7F00;

TShiftState ShiftFromModifiers(uint32_t mk) {
  TShiftState s = 0;
  if (mk & MK_SHIFT) s |= ssShift;
  if (mk & MK_CONTROL) s |= ssCtrl;
  if (mk & MK_ALT) s |= ssAlt;
  return s;
}

// Restores the canvas's origin and clip however painting ends.
class TCanvasScope {
 public:
  explicit TCanvasScope(TCanvas& canvas) : canvas_(canvas) { canvas_.Save(); }
  ~TCanvasScope() { canvas_.Restore(); }
  TCanvasScope(const TCanvasScope&) = delete;
  TCanvasScope& operator=(const TCanvasScope&) = delete;

 private:
  TCanvas& canvas_;
};

bool Inside(const TControl* subtree, const TControl* control) {
  if (!control) return false;
  if (subtree == control) return true;
  auto* win = dynamic_cast<const TWinControl*>(subtree);
  return win && win->ContainsControl(control);
}

template <class Pred>
TButton* FindButton(const TWinControl* parent, Pred pred) {
  for (int i = parent->ControlCount() - 1; i >= 0; --i) {
    TControl* c = parent->Controls(i);
    if (!c->Visible() || !c->Enabled()) continue;
    if (auto* b = dynamic_cast<TButton*>(c); b && pred(b)) return b;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TButton* b = FindButton(w, pred)) return b;
  }
  return nullptr;
}

bool AcceleratorIn(TWinControl* parent, char key) {
  for (int i = parent->ControlCount() - 1; i >= 0; --i) {
    if (i >= parent->ControlCount()) continue;
    TControl* c = parent->Controls(i);
    if (!c->Visible() || !c->Enabled()) continue;
    if (c->DialogChar(key)) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (AcceleratorIn(w, key)) return true;
  }
  return false;
}

}  // namespace

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner), scale_(Screen().DisplayScale()) {
  SetVisible(false);
  SetParentColor(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  Screen().AddForm(this);
}

TCustomForm::~TCustomForm() {
  // The controls go while the form they paint on is still whole.
  DestroyComponents();
  while (ControlCount() > 0) RemoveControl(Controls(ControlCount() - 1));
  Screen().RemoveForm(this);
  if (FormHost() && FormHost()->MainForm() == this) FormHost()->SetMainForm(nullptr);
  DestroyHandle();
}

HWND TCustomForm::Handle() {
  if (!handle_) CreateHandle();
  return handle_;
}

// A dialog belongs to the form shown last (the one it speaks for), so that
// it stays above that form and is never lost behind it.
TNativeWindowRole TCustomForm::NativeRole() const {
  TNativeWindowRole role;
  if (popup_owner_) {
    role.popup = true;
    role.owner = popup_owner_->Handle();
    return role;
  }
  role.dialog = border_style_ == TFormBorderStyle::bsDialog;
  if (!role.dialog) return role;
  for (int i = Screen().FormCount() - 1; i >= 0; --i) {
    TCustomForm* f = Screen().Forms(i);
    if (f != this && f->Visible() && f->HandleAllocated()) {
      role.owner = f->handle_;
      break;
    }
  }
  return role;
}

void TCustomForm::CreateHandle() {
  TFormHost& app = InitFormHost();
  PlaceOnScreen();
  TNativeWindowRole role = NativeRole();
  handle_ = app.AllocateHWnd([this](uint32_t m, WPARAM w, LPARAM l) { return WndProc(m, w, l); });
  presented_whole_ = false;
  TDisplayBackend& backend = app.Backend();
  backend.CreateNativeWindow(handle_, DeviceBounds(), Caption(), role);
  accessibility_ = std::make_unique<TFormAccessibility>(*this);
  backend.SetAccessibleSource(handle_, accessibility_.get());
  icon_pending_ = true;
}

TPoint TCustomForm::ClientOriginOnScreen() {
  if (!handle_ || !FormHost()) return {Left(), Top()};
  return scale_.ToLogical(FormHost()->Backend().ClientOrigin(handle_));
}

void TCustomForm::DestroyHandle() {
  if (!handle_) return;
  if (FormHost()) {
    FormHost()->Backend().SetAccessibleSource(handle_, nullptr);
    FormHost()->Backend().DestroyNativeWindow(handle_);
    FormHost()->DeallocateHWnd(handle_);
  }
  handle_ = 0;
}

void TCustomForm::PlaceOnScreen() {
  if (placed_) return;
  placed_ = true;
  if (position_ == TPosition::poScreenCenter ||
      (position_ == TPosition::poMainFormCenter && !(FormHost() && FormHost()->MainForm()))) {
    int left = std::max(0, (Screen().Width() - Width()) / 2);
    int top = std::max(0, (Screen().Height() - Height()) / 2);
    SetBounds(left, top, Width(), Height());
  } else if (position_ == TPosition::poMainFormCenter) {
    TCustomForm* main = FormHost()->MainForm();
    SetBounds(main->Left() + (main->Width() - Width()) / 2, main->Top() + (main->Height() - Height()) / 2,
              Width(), Height());
  }
}

void TCustomForm::SetPosition(TPosition value) {
  position_ = value;
  placed_ = false;
  if (handle_) PlaceOnScreen();
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
  TWinControl::SetBounds(left, top, width, height);
  if (handle_ && FormHost()) FormHost()->Backend().SetBounds(handle_, DeviceBounds());
}

// The client area on the screen in device pixels: the logical position
// and size through the one edge rule.
TRect TCustomForm::DeviceBounds() const {
  return {scale_.ToDevice(Left()), scale_.ToDevice(Top()), scale_.ToDevice(Left()) + scale_.ToDevice(Width()),
          scale_.ToDevice(Top()) + scale_.ToDevice(Height())};
}

void TCustomForm::SetDisplayScale(const TDisplayScale& scale) {
  if (scale == scale_) return;
  scale_ = scale;
  if (handle_ && FormHost()) FormHost()->Backend().SetBounds(handle_, DeviceBounds());
  SizeBitmap();
  InvalidateRect(ClientRect());
}

namespace {

// A band of this many bytes stays in the processor's cache while it is
// painted and sent, and its memory is used again by the next band: a whole
// client area at 2x is 4.9 MB of fresh memory to fault in before the first
// picture.
constexpr int kBandBytes = 256 * 1024;

}  // namespace

void TCustomForm::SizeBitmap() {
  TSize size{scale_.ToDevice(Width()), scale_.ToDevice(Height())};
  if (size != client_size_) presented_whole_ = false;
  client_size_ = size;
  int rows = size.cy;
  if (FormHost() && FormHost()->Backend().KeepsPresented())
    rows = std::min(rows, std::max(1, kBandBytes / std::max(1, size.cx * 4)));
  if (bitmap_.Width() != size.cx || bitmap_.Height() != rows) bitmap_.SetSize(size.cx, rows);
  bitmap_.Canvas().SetScale(scale_);
}

void TCustomForm::SetIcon(std::vector<TBitmap> images) {
  icon_ = std::move(images);
  // A window that was given an icon may hold pointers to the old images:
  // it gets the new ones at once.
  if (!icon_pending_ || presented_whole_) ApplyIcon();
}

// The images go to the window as they are, not copied, after its first
// picture: what the system does with an icon (an X property of every
// image, icon handles) does not hold that picture up.
void TCustomForm::ApplyIcon() {
  if (!handle_ || !FormHost()) return;
  icon_pending_ = false;
  std::vector<const TBitmap*> list;
  for (const TBitmap& b : icon_) list.push_back(&b);
  FormHost()->Backend().SetIcon(handle_, list);
}

void TCustomForm::Resize() {
  SizeBitmap();
  InvalidateRect(ClientRect());
  TWinControl::Resize();
}

void TCustomForm::Loaded() { TWinControl::Loaded(); }

void TCustomForm::TextChanged() {
  if (handle_ && FormHost()) FormHost()->Backend().SetCaption(handle_, Caption());
}

void TCustomForm::VisibleChanged() {
  if (Visible()) {
    Handle();
    PlaceOnScreen();
    SizeBitmap();
    InvalidateRect(ClientRect());
    FormHost()->Backend().ShowNativeWindow(handle_, true);
    Screen().FormShown(this);
    if (!active_control_ || !active_control_->CanFocus()) {
      TWinControl* wanted = active_control_;
      active_control_ = nullptr;
      if (!wanted || !SetFocusedControl(wanted)) SelectFirst();
    } else {
      active_control_->DoEnter();
    }
    if (OnShow) OnShow(this);
    // The first picture goes up with the window, before the messages its
    // showing brings (activation, focus) are handled: under Wine those
    // kept a waiting page off the screen for about 5 ms.
    PaintPending();
  } else {
    capture_ = hover_ = pressed_ = nullptr;
    if (accessibility_) accessibility_->Hidden();
    if (handle_ && FormHost()) FormHost()->Backend().ShowNativeWindow(handle_, false);
    if (OnHide) OnHide(this);
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  Screen().FormShown(this);
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (!Visible()) {
    // Remembered for when the form is shown.
    if (!control || ContainsControl(control)) active_control_ = control;
    return;
  }
  SetFocusedControl(control);
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  if (control == active_control_) return true;
  if (control == this) control = nullptr;
  if (control && (!ContainsControl(control) || !control->CanFocus())) return false;
  TWinControl* old = active_control_;
  active_control_ = control;
  if (old) old->DoExit();
  if (control && active_control_ == control) control->DoEnter();
  return true;
}

void TCustomForm::SelectNext(TWinControl* current, bool forward, bool check_tab_stop) {
  TWinControl* next = FindNextControl(current, forward, check_tab_stop);
  if (next) SetFocusedControl(next);
}

TButton* TCustomForm::DefaultButton() const {
  return FindButton(this, [](TButton* b) { return b->Default(); });
}

TButton* TCustomForm::CancelButton() const {
  return FindButton(this, [](TButton* b) { return b->Cancel(); });
}

void TCustomForm::SetOtherFormsEnabled(bool enabled, std::vector<TCustomForm*>& changed) {
  if (enabled) {
    for (TCustomForm* f : changed)
      for (int i = 0; i < Screen().FormCount(); ++i)
        if (Screen().Forms(i) == f) f->SetEnabled(true);
    changed.clear();
    return;
  }
  for (int i = 0; i < Screen().FormCount(); ++i) {
    TCustomForm* f = Screen().Forms(i);
    if (f != this && f->Visible() && f->Enabled()) {
      f->SetEnabled(false);
      changed.push_back(f);
    }
  }
}

int TCustomForm::ShowModal() {
  if (modal_) throw EInvalidOperation("Cannot make a visible window modal");
  TFormHost& app = InitFormHost();
  std::vector<TCustomForm*> disabled;
  SetOtherFormsEnabled(false, disabled);
  modal_ = true;
  modal_result_ = mrNone;
  struct Restore {
    TCustomForm* form;
    std::vector<TCustomForm*>& disabled;
    ~Restore() {
      form->modal_ = false;
      form->Hide();
      form->SetOtherFormsEnabled(true, disabled);
    }
  } restore{this, disabled};
  TModalInputScope input_flows;
  Show();
  while (modal_result_ == mrNone) {
    TMsg msg;
    if (app.PeekMessage(msg, PM_REMOVE)) {
      if (RepostQuitForOuterLoop(app, msg)) {
        modal_result_ = mrCancel;
        break;
      }
      app.TranslateMessage(msg);
      app.DispatchMessage(msg);
      continue;
    }
    app.Backend().ModalLoopTurn(handle_);
    if (modal_result_ != mrNone) break;
    app.WaitMessage(-1);
  }
  return modal_result_;
}

bool TCustomForm::CloseQuery() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

void TCustomForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  if (modal_) {
    if (modal_result_ == mrNone) modal_result_ = mrCancel;
    return;
  }
  if (FormHost() && FormHost()->MainForm() == this) {
    FormHost()->Terminate();
    return;
  }
  if (action == TCloseAction::caFree) Release();
  else Hide();
}

void TCustomForm::Release() {
  if (FormHost()) FormHost()->PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::InvalidateRect(const TRect& rect) {
  TRect r = Intersect(rect, ClientRect());
  if (r.IsEmpty()) return;
  dirty_ = Union(dirty_, r);
  if (handle_ && Visible() && FormHost()) FormHost()->InvalidateWindow(handle_);
}

void TCustomForm::PaintPending() {
  if (dirty_.IsEmpty() || !handle_ || !Visible()) return;
  TRect area = dirty_;
  dirty_ = {};
  if (FormHost()) FormHost()->ValidateWindow(handle_);
  PaintAndPresent(this, area);
}

void TCustomForm::RepaintControl(TControl* control) {
  if (!handle_ || !Visible() || !FormHost()) return;
  if (control == this) {
    dirty_ = {};
    FormHost()->ValidateWindow(handle_);
    PaintAndPresent(this, ClientRect());
    return;
  }
  if (!control->Showing() || control->ParentForm() != this) return;
  TPoint o = control->FormOrigin();
  TRect area = Bounds(o.X, o.Y, control->Width(), control->Height());
  for (TControl* p = control->Parent(); p && p != this; p = p->Parent()) {
    TPoint po = p->FormOrigin();
    area = Intersect(area, Bounds(po.X, po.Y, p->Width(), p->Height()));
  }
  area = Intersect(area, ClientRect());
  if (area.IsEmpty()) return;
  // An opaque control paints every pixel of its own: nothing below it is
  // painted again.
  PaintAndPresent(control->Opaque() ? control : this, area);
}

void TCustomForm::Presented() {
  if (accessibility_) accessibility_->Presented();
}

// The backend lost part of the window (device pixels): what the bitmap
// holds is still what was presented there (a pending paint presents its
// own part). Before the first paint at this size it holds nothing yet
// (the system asks for the whole window as it shows it): that paint,
// which is of the whole window, presents it.
void TCustomForm::PresentAgain(const TRect& rect) {
  TRect area = Intersect(rect, Rect(0, 0, client_size_.cx, client_size_.cy));
  if (area.IsEmpty() || !handle_ || !Visible() || !FormHost()) return;
  if (!presented_whole_) {
    InvalidateRect(scale_.ToLogicalCover(area));
    return;
  }
  if (bitmap_.Height() < client_size_.cy) {
    // Only a band is kept here: the part is painted again.
    PaintAndPresent(this, scale_.ToLogicalCover(area));
    return;
  }
  FormHost()->Backend().Present(handle_, bitmap_, area);
}

// Paints `area` (logical) of the tree from `root` down and presents it: at
// once from a bitmap of the whole client area, or a band of rows at a time
// where the backend keeps what it was shown. The first paint at a size is
// of the whole client area, so that the backend never shows what was not
// painted.
void TCustomForm::PaintAndPresent(TControl* root, const TRect& area) {
  SizeBitmap();
  TRect logical = area;
  if (!presented_whole_) {
    root = this;
    logical = ClientRect();
  }
  TDisplayBackend& backend = FormHost()->Backend();
  const TRect dirty = scale_.ToDevice(logical);
  if (!backend.KeepsPresented()) {
    PaintRows(root, logical, 0);
    backend.Present(handle_, bitmap_, dirty);
  } else {
    const TRect rows = Intersect(dirty, Rect(0, 0, client_size_.cx, client_size_.cy));
    for (int top = rows.Top; top < rows.Bottom; top += bitmap_.Height()) {
      const TRect band{rows.Left, top, rows.Right, std::min(top + bitmap_.Height(), rows.Bottom)};
      PaintRows(root, Intersect(logical, scale_.ToLogicalCover(band)), top);
      backend.PutRows(handle_, bitmap_, top, client_size_, band);
    }
    backend.ShowRows(handle_, dirty);
  }
  presented_whole_ = true;
  if (icon_pending_) ApplyIcon();
  Presented();
}

// The bitmap holds the client rows from `top` down.
void TCustomForm::PaintRows(TControl* root, const TRect& clip, int top) {
  TCanvas& canvas = bitmap_.Canvas();
  TCanvasScope scope(canvas);
  canvas.SetBandTop(top);
  canvas.SetOrigin(0, 0);
  PaintTree(root, canvas, clip);
}

namespace {

// What is left of `area` once `cover` is taken away, where that is one
// rectangle (cover takes a whole side of it); else all of `area`.
TRect WithoutSide(const TRect& area, const TRect& cover) {
  TRect left = area;
  bool wide = cover.Left <= area.Left && cover.Right >= area.Right;
  bool tall = cover.Top <= area.Top && cover.Bottom >= area.Bottom;
  if (wide && cover.Top <= area.Top) left.Top = std::max(left.Top, cover.Bottom);
  else if (wide && cover.Bottom >= area.Bottom) left.Bottom = std::min(left.Bottom, cover.Top);
  else if (tall && cover.Left <= area.Left) left.Left = std::max(left.Left, cover.Right);
  else if (tall && cover.Right >= area.Right) left.Right = std::min(left.Right, cover.Left);
  return left.IsEmpty() ? TRect{} : left;
}

// The part of `area` where a control's own painting can still be seen: an
// opaque child paints every pixel of its own afterwards. The form, the
// wizard and its page each filled the whole window before, four times the
// pixels at 2x.
TRect OwnPaintArea(const TControl* control, TRect area) {
  auto* win = dynamic_cast<const TWinControl*>(control);
  if (!win) return area;
  for (int i = 0; i < win->ControlCount() && !area.IsEmpty(); ++i) {
    const TControl* child = win->Controls(i);
    if (!child->Visible() || !child->Opaque() || child->Width() <= 0 || child->Height() <= 0) continue;
    TPoint o = child->FormOrigin();
    TRect cover = Intersect(area, Bounds(o.X, o.Y, child->Width(), child->Height()));
    if (!cover.IsEmpty()) area = WithoutSide(area, cover);
  }
  return area;
}

}  // namespace

void TCustomForm::PaintTree(TControl* control, TCanvas& canvas, const TRect& clip) {
  // Depth-first in z-order; each control clipped to its parent's rectangle.
  if (!control->Visible() || control->Width() <= 0 || control->Height() <= 0) return;
  TPoint o = control->FormOrigin();
  TRect r = Intersect(clip, Bounds(o.X, o.Y, control->Width(), control->Height()));
  if (r.IsEmpty()) return;
  if (TRect own = OwnPaintArea(control, r); !own.IsEmpty()) {
    TCanvasScope scope(canvas);
    canvas.SetOrigin(o.X, o.Y);
    canvas.IntersectClipRect(Offset(own, -o.X, -o.Y));
    canvas.Pen() = TPen{};
    canvas.Brush() = TBrush{};
    canvas.Brush().Color = control->Color();
    UseFont(canvas, control->Font());
    control->Paint(canvas);
  }
  auto* win = dynamic_cast<TWinControl*>(control);
  if (!win) return;
  for (int i = 0; i < win->ControlCount(); ++i) PaintTree(win->Controls(i), canvas, r);
}

void TCustomForm::Paint(TCanvas& canvas) {
  canvas.Brush().Color = Color();
  canvas.Brush().Style = TBrushStyle::bsSolid;
  canvas.FillRect(ClientRect());
}

LRESULT TCustomForm::WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintPending();
      return 0;
    case CM_EXPOSE:
      PresentAgain(Rect(LoWord(static_cast<LPARAM>(wParam)), HiWord(static_cast<LPARAM>(wParam)), LoWord(lParam),
                        HiWord(lParam)));
      return 0;
    case WM_CLOSE:
      if (Enabled()) Close();
      return 0;
    case WM_DPICHANGED: {
      // The backend has moved the window to the new monitor: lParam is
      // where its client area now is, in device pixels.
      TDisplayScale scale = TDisplayScale::FromDpi(static_cast<int>(wParam & 0xFFFF));
      TWinControl::SetBounds(scale.ToLogical(LoWord(lParam)), scale.ToLogical(HiWord(lParam)), Width(), Height());
      SetDisplayScale(scale);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (Enabled() && Visible()) HandleMouse(message, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (Enabled() && Visible())
        HandleKeyDown(static_cast<uint32_t>(wParam), ShiftFromModifiers(static_cast<uint32_t>(HiWord(lParam))));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (Enabled() && Visible())
        HandleKeyUp(static_cast<uint32_t>(wParam), ShiftFromModifiers(static_cast<uint32_t>(HiWord(lParam))));
      return 0;
    case WM_CHAR:
      if (Enabled() && Visible()) HandleChar(static_cast<char>(wParam & 0xFF));
      return 0;
    case WM_SYSCOLORCHANGE:
      SysColorChange();
      InvalidateRect(ClientRect());
      return 0;
    case CM_ACCESSIBLEACTION:
      if (accessibility_) accessibility_->RunPendingAction();
      return 0;
    case CM_RELEASE:
      delete this;
      return 0;
    case CM_CANCELINPUT:
      return AsksToCancel(*reinterpret_cast<const TMsg*>(lParam)) ? 1 : 0;
    default:
      return 0;
  }
}

bool TCustomForm::AsksToCancel(const TMsg& msg) const {
  TButton* cancel = CancelButton();
  if (!cancel || !Enabled() || !Visible()) return false;
  switch (msg.message) {
    case WM_LBUTTONUP: {
      // A finished click on the button; the press alone is not one.
      for (TControl* c = HitTest(LoWord(msg.lParam), HiWord(msg.lParam)); c; c = c->Parent())
        if (c == cancel) return true;
      return false;
    }
    case WM_KEYDOWN:
      if (msg.wParam == VK_ESCAPE) return true;
      return FocusedControl() == cancel && (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE);
    default:
      return false;
  }
}

TControl* TCustomForm::HitTest(int x, int y) const {
  // The deepest visible control under the point; a disabled one swallows it.
  const TControl* target = this;
  int lx = x, ly = y;
  for (;;) {
    auto* win = dynamic_cast<const TWinControl*>(target);
    if (!win) break;
    TControl* child = win->ControlAtPos(lx, ly);
    if (!child) break;
    if (!child->Enabled()) return nullptr;
    lx -= child->Left();
    ly -= child->Top();
    target = child;
  }
  return const_cast<TControl*>(target);
}

void TCustomForm::SetHover(TControl* control) {
  if (control == hover_) return;
  TControl* old = hover_;
  hover_ = control;
  if (old) old->MouseLeave();
  if (control && hover_ == control) control->MouseEnter();
}

void TCustomForm::HandleMouse(uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The backend reports device pixels; controls take logical units.
  int x = scale_.ToLogical(LoWord(lParam)), y = scale_.ToLogical(HiWord(lParam));
  TShiftState shift = ShiftFromModifiers(static_cast<uint32_t>(wParam));
  auto local = [x, y](TControl* c) {
    TPoint o = c->FormOrigin();
    return TPoint{x - o.X, y - o.Y};
  };
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      TControl* target = HitTest(x, y);
      SetHover(target);
      if (!target) return;
      capture_ = pressed_ = target;
      auto* win = dynamic_cast<TWinControl*>(target);
      if (win && win != this && win->TabStop() && win->CanFocus()) {
        focusing_by_mouse_ = true;
        SetFocusedControl(win);
        focusing_by_mouse_ = false;
      }
      if (pressed_ != target) return;  // gone while focusing
      TPoint p = local(target);
      target->MouseDown(TMouseButton::mbLeft, shift | ssLeft, p.X, p.Y);
      if (message == WM_LBUTTONDBLCLK && pressed_ == target) target->DblClick();
      return;
    }
    case WM_MOUSEMOVE: {
      if (capture_) {
        TPoint p = local(capture_);
        capture_->MouseMove(shift | ssLeft, p.X, p.Y);
        return;
      }
      TControl* target = HitTest(x, y);
      SetHover(target);
      if (target && hover_ == target) {
        TPoint p = local(target);
        target->MouseMove(shift, p.X, p.Y);
      }
      return;
    }
    case WM_RBUTTONDOWN:
      RightButtonDown(x, y, shift);
      return;
    case WM_RBUTTONUP:
      RightButtonUp(x, y, shift);
      return;
    case WM_LBUTTONUP: {
      TControl* target = capture_;
      capture_ = nullptr;
      if (!target) return;
      pressed_ = target;
      TPoint p = local(target);
      target->MouseUp(TMouseButton::mbLeft, shift, p.X, p.Y);
      // Click when released inside the control that took the press.
      if (pressed_ == target && target->Enabled() && target->ClickEvents() && Rect(0, 0, target->Width(), target->Height()).Contains(p.X, p.Y)) {
        pressed_ = nullptr;
        target->Click();
      } else {
        pressed_ = nullptr;
      }
      return;
    }
    default:
      return;
  }
}

// A right press focuses what it lands on, as the left one does, but leaves
// the caret and selection where they are: the context menu acts on them.
void TCustomForm::RightButtonDown(int x, int y, TShiftState shift) {
  TControl* target = HitTest(x, y);
  SetHover(target);
  if (!target || capture_) return;
  auto* win = dynamic_cast<TWinControl*>(target);
  if (win && win != this && win->TabStop() && win->CanFocus() && win != active_control_) {
    focusing_by_mouse_ = true;
    SetFocusedControl(win);
    focusing_by_mouse_ = false;
  }
  TPoint o = target->FormOrigin();
  target->MouseDown(TMouseButton::mbRight, shift | ssRight, x - o.X, y - o.Y);
}

// The release shows the context menu of the control under the pointer, or
// of the nearest parent that has one.
void TCustomForm::RightButtonUp(int x, int y, TShiftState shift) {
  TControl* target = HitTest(x, y);
  if (!target || capture_) return;
  TPoint o = target->FormOrigin();
  target->MouseUp(TMouseButton::mbRight, shift, x - o.X, y - o.Y);
  TPoint origin = ClientOriginOnScreen();
  TPoint screen{origin.X + x, origin.Y + y};
  for (TControl* c = target; c; c = c->Parent())
    if (c->ContextPopup(screen, false)) return;
}

bool TCustomForm::Accelerator(char key) {
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  if (upper == 0) return false;
  return AcceleratorIn(this, upper);
}

bool TCustomForm::DialogKey(uint32_t key, TShiftState shift) {
  TWinControl* focused = active_control_;
  TWantKeys wants = focused ? focused->WantKeys() : 0;
  if ((shift & ssAlt) && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
    return Accelerator(static_cast<char>(key));
  switch (key) {
    case VK_TAB:
      if ((wants & wkTab) || (shift & (ssCtrl | ssAlt))) return false;
      SelectNext(focused, (shift & ssShift) == 0, true);
      return true;
    case VK_RETURN: {
      if (wants & wkReturn) return false;
      if (dynamic_cast<TButton*>(focused)) return false;  // a focused button presses itself
      TButton* b = DefaultButton();
      if (!b) return false;
      b->Press();
      return true;
    }
    case VK_ESCAPE: {
      if (wants & wkEscape) return false;
      TButton* b = CancelButton();
      if (!b) return false;
      b->Press();
      return true;
    }
    default:
      return false;
  }
}

void TCustomForm::HandleKeyDown(uint32_t key, TShiftState shift) {
  if (active_control_ && !active_control_->CanFocus()) SetFocusedControl(nullptr);
  if (DialogKey(key, shift)) return;
  if (active_control_) active_control_->KeyDown(key, shift);
}

void TCustomForm::HandleKeyUp(uint32_t key, TShiftState shift) {
  if (active_control_ && active_control_->CanFocus()) active_control_->KeyUp(key, shift);
}

void TCustomForm::HandleChar(char key) {
  if (active_control_ && !active_control_->CanFocus()) SetFocusedControl(nullptr);
  TWinControl* focused = active_control_;
  // A letter alone is an accelerator when the focused control takes no text.
  bool takes_chars = focused && (focused->WantKeys() & wkChars);
  if (!takes_chars && static_cast<unsigned char>(key) > ' ' && Accelerator(key)) return;
  if (focused) focused->KeyPress(key);
}

void TCustomForm::ControlRemoved(TControl* control) {
  if (Inside(control, active_control_)) {
    TWinControl* old = active_control_;
    active_control_ = nullptr;
    (void)old;  // no exit notification: it is leaving the form
  }
  if (Inside(control, capture_)) capture_ = nullptr;
  if (Inside(control, hover_)) hover_ = nullptr;
  if (Inside(control, pressed_)) pressed_ = nullptr;
}

}  // namespace fw
