#pragma once
// Window controls: controls that hold child controls (in z-order, aligned by
// their Align), take the keyboard focus in tab order, and get key input.
#include <vector>

#include "framework/core/Messages.h"
#include "framework/controls/Control.h"

namespace fw {

// Which keys a focused control wants instead of the form's dialog handling.
enum TWantKeysFlag : unsigned {
  wkArrows = 1,  // arrow keys
  wkTab = 2,     // Tab and Shift+Tab
  wkReturn = 4,  // Enter
  wkChars = 8,   // characters (so a letter alone is not an accelerator)
  wkEscape = 16,
  // Everything but Tab, which still moves the focus (as in a Windows dialog).
  wkAllKeys = wkArrows | wkReturn | wkChars | wkEscape,
};
using TWantKeys = unsigned;

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  std::string ClassName() const override { return "TWinControl"; }

  // Children, back to front.
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // True for this control and everything below it.
  bool ContainsControl(const TControl* control) const;
  // The topmost visible child at a point of the client area, or null.
  TControl* ControlAtPos(int x, int y) const;

  // Lays out the children with an Align; AdjustClientRect may shrink the area
  // first (a bar reserved at the bottom, a header at the top).
  void Realign();
  virtual void AlignControls(TControl* control, TRect& rect);
  virtual void AdjustClientRect(TRect& rect) const { (void)rect; }
  void DisableAlign() { ++align_disabled_; }
  void EnableAlign();

  // This control and every child below it.
  void SysColorChange() override;
  // The visible children, back to front.
  void DescribeAccessible(TAccessibleBuilder& out) override;

  // The wizard answers ShowControl for its pages by activating them.
  virtual void ShowControl(TControl* control) { (void)control; }

  // Tab order among the window controls of the same parent.
  int TabOrder() const;
  void SetTabOrder(int value);
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool value) { tab_stop_ = value; }
  // Showing and enabled up to a shown form.
  virtual bool CanFocus() const;
  virtual void SetFocus();
  bool Focused() const;
  // Window children in tab order (this control's own, not nested).
  std::vector<TWinControl*> TabList() const;
  // Next focusable control after current inside this one, depth-first in tab
  // order; wraps around. Null when there is none.
  TWinControl* FindNextControl(TWinControl* current, bool forward, bool check_tab_stop) const;
  // Focuses the first focusable child (tab stops only) of this control.
  bool SelectFirst();

  TWantKeys WantKeys() const { return want_keys_; }
  void SetWantKeys(TWantKeys keys) { want_keys_ = keys; }
  // Key input of the focused control; key 0 after a handler means handled.
  virtual void KeyDown(uint32_t& key, TShiftState shift);
  virtual void KeyUp(uint32_t& key, TShiftState shift);
  virtual void KeyPress(char& key);

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // Focus arrives / leaves (the form calls these).
  virtual void DoEnter();
  virtual void DoExit();

 protected:
  void FontChanged() override;
  void ColorChanged() override;
  void Resize() override;
  void Loaded() override;
  friend class TControl;

 private:
  void ChildChanged(TControl* child);
  void AnchorChildren(int dw, int dh);
  std::vector<TControl*> controls_;
  int align_disabled_ = 0;
  bool aligning_ = false;
  bool tab_stop_ = false;
  TWantKeys want_keys_ = 0;
  int tab_order_ = 1 << 20;  // position among the parent's window children
  int last_width_ = 0, last_height_ = 0;
};

// A window control that paints itself (the base of custom controls).
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
  std::string ClassName() const override { return "TCustomControl"; }
};

}  // namespace fw
