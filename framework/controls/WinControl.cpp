/*
 * Implements the parent side of controls: a child list in z-order, Align layout, anchor adjustment
 * on resize, tab order and focus search, and key and focus events passed to handlers.
 * InsertControl and RemoveControl keep each child's parent_ and the list in step and realign when
 * an aligned child comes or goes. Resize feeds size deltas to AnchorChildren, then Realign. Tab
 * order is a per-parent number that insertion and SetTabOrder renumber from 0, and FindNextControl
 * walks it depth-first.
 */
#include "framework/controls/WinControl.h"

#include <algorithm>

#include "framework/controls/CustomForm.h"

namespace fw {

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Children are owned by their owner (usually the form), not by their parent.
  while (!controls_.empty()) RemoveControl(controls_.back());
}

void TWinControl::InsertControl(TControl* control) {
  // A null control, or one already parented here, is ignored, so a repeated insert adds no
  // duplicate.
  if (!control || control->parent_ == this) return;
  controls_.push_back(control);
  control->parent_ = this;
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    // A new window child comes last in the tab order.
    win->tab_order_ = 1 << 20;
    std::vector<TWinControl*> list = TabList();
    for (size_t i = 0; i < list.size(); ++i) list[i]->tab_order_ = static_cast<int>(i);
  }
  if (control->parent_font_) control->ParentFontChanged(Font());
  if (control->parent_color_) control->ParentColorChanged(Color());
  control->Invalidate();
  if (control->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  if (!control || control->parent_ != this) return;
  control->Invalidate();
  if (TCustomForm* form = ParentForm()) form->ControlRemoved(control);
  std::erase(controls_, control);
  control->parent_ = nullptr;
  if (control->align_ != alNone) Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(int x, int y) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->Visible() && c->BoundsRect().Contains(x, y)) return c;
  }
  return nullptr;
}

void TWinControl::Realign() {
  // Skipped while alignment is disabled, already running or loading; EnableAlign and Loaded
  // realign later.
  if (align_disabled_ > 0 || aligning_ || IsLoading()) return;
  aligning_ = true;
  TRect area = ClientRect();
  AdjustClientRect(area);
  try {
    AlignControls(nullptr, area);
  } catch (...) {
    // The flag is reset before rethrowing so a failed layout does not block every later Realign.
    aligning_ = false;
    throw;
  }
  aligning_ = false;
}

void TWinControl::EnableAlign() {
  if (align_disabled_ > 0 && --align_disabled_ == 0) Realign();
}

void TWinControl::AlignControls(TControl*, TRect& r) {
  // Top, bottom, left, right, then client: each kind takes its strip from
  // what the kinds before it left.
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->Visible() && c->Align() == kind) list.push_back(c);
    // With a 200 by 100 area, an alTop child of height 20 leaves Top 20; an alLeft child of width
    // 50 then gets 0, 20, 50, 80 and leaves Left 50; an alClient child fills 50, 20, 150, 80.
    for (TControl* c : list) {
      int w = c->Width(), h = c->Height();
      switch (kind) {
        case alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), h);
          // The min and max clauses here and below keep the remaining area from turning inside out
          // when strips outgrow it.
          r.Top = std::min(r.Bottom, r.Top + h);
          break;
        case alBottom:
          c->SetBounds(r.Left, r.Bottom - h, r.Width(), h);
          r.Bottom = std::max(r.Top, r.Bottom - h);
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, w, r.Height());
          r.Left = std::min(r.Right, r.Left + w);
          break;
        case alRight:
          c->SetBounds(r.Right - w, r.Top, w, r.Height());
          r.Right = std::max(r.Left, r.Right - w);
          break;
        case alClient:
          c->SetBounds(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
          break;
        case alNone:
          break;
      }
    }
  }
}

void TWinControl::ChildChanged(TControl* child) {
  if (child->Align() != alNone) Realign();
}

void TWinControl::AnchorChildren(int dw, int dh) {
  if (dw == 0 && dh == 0) return;
  for (TControl* c : controls_) {
    if (c->Align() != alNone) continue;
    TAnchors a = c->Anchors();
    int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
    // Aligned children are left to Realign. Right with left stretches by the width change and
    // right alone moves: dw 10 widens a left-and-right child by 10 and shifts a right-only one 10
    // to the right; bottom works the same with dh.
    if (a & akRight) {
      if (a & akLeft) w += dw;
      else l += dw;
    }
    if (a & akBottom) {
      if (a & akTop) h += dh;
      else t += dh;
    }
    c->SetBounds(l, t, w, h);
  }
}

void TWinControl::Resize() {
  // The change is measured from the last recorded size; anchors are skipped while loading, and
  // Loaded records the loaded size as the new baseline.
  int dw = Width() - last_width_, dh = Height() - last_height_;
  last_width_ = Width();
  last_height_ = Height();
  if (!IsLoading()) AnchorChildren(dw, dh);
  Realign();
  TControl::Resize();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  last_width_ = Width();
  last_height_ = Height();
  for (TControl* c : controls_) {
    if (c->parent_font_) c->ParentFontChanged(Font());
    if (c->parent_color_) c->ParentColorChanged(Color());
  }
  Realign();
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) list.push_back(w);
  std::stable_sort(list.begin(), list.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->tab_order_ < b->tab_order_; });
  return list;
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  std::vector<TWinControl*> list = Parent()->TabList();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  if (!Parent()) {
    tab_order_ = value;
    return;
  }
  std::vector<TWinControl*> list = Parent()->TabList();
  std::erase(list, this);
  // The position is clamped to the sibling count, so -5 puts the control first and a large value
  // puts it last; all siblings are then renumbered.
  size_t at = static_cast<size_t>(std::clamp(value, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
  for (size_t i = 0; i < list.size(); ++i) list[i]->tab_order_ = static_cast<int>(i);
}

bool TWinControl::CanFocus() const {
  if (!Showing()) return false;
  // Any disabled ancestor blocks focus, not just this control.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (TCustomForm* form = ParentForm()) form->SetFocusedControl(this);
}

bool TWinControl::Focused() const {
  TCustomForm* form = ParentForm();
  return form && form->ActiveControl() == this;
}

namespace {
void CollectTabOrder(const TWinControl* parent, std::vector<TWinControl*>& out) {
  for (TWinControl* c : parent->TabList()) {
    out.push_back(c);
    CollectTabOrder(c, out);
  }
}
}  // namespace

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool check_tab_stop) const {
  std::vector<TWinControl*> list;
  CollectTabOrder(this, list);
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), current);
  // When current is not in the list, the start sits just outside it, so the first step lands on
  // the first control going forward or the last going back. With n 4 and start 3 forward, step 1
  // wraps to 0; n steps make current itself the last candidate.
  int start = it == list.end() ? (forward ? -1 : n) : static_cast<int>(it - list.begin());
  for (int step = 1; step <= n; ++step) {
    int i = forward ? start + step : start - step;
    i = ((i % n) + n) % n;
    TWinControl* c = list[static_cast<size_t>(i)];
    if (c->CanFocus() && (!check_tab_stop || c->TabStop())) return c;
  }
  return nullptr;
}

bool TWinControl::SelectFirst() {
  TWinControl* c = FindNextControl(nullptr, true, true);
  if (!c) return false;
  c->SetFocus();
  return true;
}

void TWinControl::KeyDown(uint32_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(uint32_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
  Invalidate();
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  Invalidate();
  if (OnExit) OnExit(this);
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  // Loops over a copy of the child list, so a handler that adds or removes children does not
  // disturb the iteration.
  for (TControl* c : std::vector<TControl*>(controls_)) c->ParentFontChanged(Font());
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (TControl* c : std::vector<TControl*>(controls_)) c->ParentColorChanged(Color());
}

}  // namespace fw

namespace fw {

void TWinControl::DescribeAccessible(TAccessibleBuilder& out) {
  for (TControl* child : controls_)
    if (child->Visible()) child->DescribeAccessible(out);
}

void TWinControl::SysColorChange() {
  TControl::SysColorChange();
  for (TControl* child : controls_) child->SysColorChange();
}

}  // namespace fw
