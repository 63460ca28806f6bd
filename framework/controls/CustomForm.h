#pragma once
// Forms: top-level windows. A form has a framework window (handle and window
// procedure) and a native window from the display backend; it paints its
// control tree into a 32-bit client bitmap and presents the changed part.
// It routes mouse input to the control under the pointer (with capture) and
// key input to the focused control after its own dialog keys: Enter (default
// button), Escape (cancel button), Tab / Shift+Tab and "&" accelerators.
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/Messages.h"
#include "framework/controls/WinControl.h"
#include "framework/graphics/Bitmap.h"
#include "framework/platform/Display.h"

namespace fw {

class TButton;
class TFormAccessibility;

using TModalResult = int;
enum : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

enum class TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TComponent* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TComponent* sender, bool& can_close)>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  std::string ClassName() const override { return "TCustomForm"; }

  // The framework window; made (with the native window) on first use.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }

  // Left/Top are the client area's screen position; Width/Height its size
  // (the frame belongs to the native window).
  void SetClientWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
  void SetClientHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
  void SetBounds(int left, int top, int width, int height) override;

  TPosition Position() const { return position_; }
  void SetPosition(TPosition value);
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle value) { border_style_ = value; }
  TBorderIcons BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons value) { border_icons_ = value; }
  // Icon images, largest first (48, 32, 16 pixels).
  const std::vector<TBitmap>& Icon() const { return icon_; }
  void SetIcon(std::vector<TBitmap> images);

  // Focus: the focused control of the form (null: the form itself).
  TWinControl* ActiveControl() const { return active_control_; }
  void SetActiveControl(TWinControl* control);
  TWinControl* FocusedControl() const { return active_control_; }
  // Moves the focus; false when the control cannot take it.
  bool SetFocusedControl(TWinControl* control);
  // Tab / Shift+Tab.
  void SelectNext(TWinControl* current, bool forward, bool check_tab_stop);
  // True while a mouse press moves the focus (an edit then keeps the caret
  // where the press was instead of selecting all).
  bool FocusingByMouse() const { return focusing_by_mouse_; }
  // The visible, enabled button with Default (Enter) / Cancel (Escape).
  TButton* DefaultButton() const;
  TButton* CancelButton() const;

  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult value) { modal_result_ = value; }
  // Shows the form and runs a nested loop until ModalResult is not mrNone
  // (other forms are disabled meanwhile). A WM_QUIT ends the loop with
  // mrCancel and is posted again for the outer loop.
  virtual int ShowModal();
  bool Modal() const { return modal_; }
  void Show() override;
  void Hide() override;
  // WM_CLOSE: OnCloseQuery, then OnClose; the main form's close terminates
  // the application; a modal form gets ModalResult mrCancel.
  void Close();
  // Destroys the form once the messages already waiting are handled.
  void Release();

  // The client area's top left corner on the screen now, in logical units:
  // where the window is, also after the user moved it.
  TPoint ClientOriginOnScreen();

  // The client bitmap (what was last painted), in device pixels.
  const TBitmap& ClientBitmap() const { return bitmap_; }
  // Logical units to the device pixels of the bitmap and native window: the
  // scale of the screen the form is on, taken when the form is made and on
  // WM_DPICHANGED. Everything else of the form stays in logical units.
  const TDisplayScale& DisplayScale() const { return scale_; }
  void SetDisplayScale(const TDisplayScale& scale);
  // Marks a rectangle (client coordinates) for painting on WM_PAINT.
  void InvalidateRect(const TRect& rect);
  // Paints the dirty rectangle now and presents it.
  void PaintPending();
  // Paints one control (and what lies over it unless it is opaque) now, and
  // presents its rectangle.
  void RepaintControl(TControl* control);

  // The window procedure; derived forms may handle more messages first.
  virtual LRESULT WndProc(uint32_t message, WPARAM wParam, LPARAM lParam);
  // True when an input message of this form's window asks to cancel: a
  // click on the Cancel button, Escape, Enter or Space on a focused Cancel.
  bool AsksToCancel(const TMsg& msg) const;
  // Called when a control leaves the tree (removed or destroyed).
  void ControlRemoved(TControl* control);

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

 protected:
  void Paint(TCanvas& canvas) override;
  void TextChanged() override;
  void VisibleChanged() override;
  void Resize() override;
  void Loaded() override;
  virtual bool CloseQuery();
  // Enter, Escape, Tab and accelerators; true when the key was used.
  virtual bool DialogKey(uint32_t key, TShiftState shift);
  bool Accelerator(char key);
  // Makes the form a popup of `owner` (a menu): frameless, above it, and
  // never taking its activation. Before the handle is made.
  void SetPopupOwner(TCustomForm* owner) { popup_owner_ = owner; }

 private:
  TNativeWindowRole NativeRole() const;
  void CreateHandle();
  void DestroyHandle();
  void PlaceOnScreen();
  void PaintAndPresent(TControl* root, const TRect& area);
  void PaintRows(TControl* root, const TRect& clip, int top);
  void PresentAgain(const TRect& rect);
  void SizeBitmap();
  void ApplyIcon();
  TRect DeviceBounds() const;
  void PaintTree(TControl* control, TCanvas& canvas, const TRect& clip);
  void HandleMouse(uint32_t message, WPARAM wParam, LPARAM lParam);
  void RightButtonDown(int x, int y, TShiftState shift);
  void RightButtonUp(int x, int y, TShiftState shift);
  void HandleKeyDown(uint32_t key, TShiftState shift);
  void HandleKeyUp(uint32_t key, TShiftState shift);
  void HandleChar(char key);
  TControl* HitTest(int x, int y) const;
  void SetHover(TControl* control);
  void SetOtherFormsEnabled(bool enabled, std::vector<TCustomForm*>& changed);
  void Presented();

  HWND handle_ = 0;
  TPosition position_ = TPosition::poDesigned;
  TFormBorderStyle border_style_ = TFormBorderStyle::bsSizeable;
  TBorderIcons border_icons_ = biSystemMenu | biMinimize | biMaximize;
  std::vector<TBitmap> icon_;
  TWinControl* active_control_ = nullptr;
  TCustomForm* popup_owner_ = nullptr;
  TModalResult modal_result_ = mrNone;
  bool modal_ = false;
  bool placed_ = false;
  bool focusing_by_mouse_ = false;
  // The client area's pixels, or where the backend keeps what it was
  // shown, a band of its rows that a paint goes through in turn.
  TBitmap bitmap_;
  TSize client_size_;            // device pixels
  bool presented_whole_ = false;  // at client_size_, since the window was made
  bool icon_pending_ = true;      // the window not yet given icon_
  TDisplayScale scale_;
  TRect dirty_;
  TControl* capture_ = nullptr;
  TControl* hover_ = nullptr;
  TControl* pressed_ = nullptr;
  std::unique_ptr<TFormAccessibility> accessibility_;
};

}  // namespace fw
