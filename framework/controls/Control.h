#pragma once
// Controls: a rectangle inside a parent window control that paints itself
// into its form's off-screen bitmap and takes mouse input. TGraphicControl is
// the plain window-less kind (labels, images, progress bars).
#include <cstdint>
#include <functional>
#include <string>

#include "framework/core/Component.h"
#include "framework/graphics/Canvas.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/core/Types.h"

namespace fw {

class TWinControl;
class TCustomForm;
class TAccessibleBuilder;

// Align values 0..5 in this order.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// Modifier keys and mouse buttons held during an input event.
enum TShiftStateFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16 };
using TShiftState = unsigned;

using TNotifyEvent = std::function<void(TComponent* sender)>;
using TMouseEvent = std::function<void(TComponent* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TComponent* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TComponent* sender, uint32_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TComponent* sender, char& key)>;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  // The form that holds this control (the control itself for a form), or null.
  TCustomForm* ParentForm() const;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
  void SetTop(int value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
  // Negative sizes count as 0.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  // The area children and painting use, in the control's own coordinates.
  virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors value) { anchors_ = value; }

  bool Visible() const { return visible_; }
  // Only the flag: unlike Show it does not ask the parent (a parent that
  // answers ShowControl uses this to make its child visible).
  void SetVisible(bool value);
  // Visible here and in every parent up to a shown form.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Show first asks the parent to show this child (ShowControl), so a parent
  // such as a wizard can answer by activating the page; then makes it visible.
  virtual void Show();
  virtual void Hide() { SetVisible(false); }
  void BringToFront();
  void SendToBack();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  const std::string& Text() const { return caption_; }
  void SetText(const std::string& value) { SetCaption(value); }

  // The font and colour follow the parent's while ParentFont / ParentColor is
  // on; changing them here turns that off.
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  bool ParentColor() const { return parent_color_; }
  void SetParentColor(bool value);

  // Help context number (0: none).
  int HelpContext() const { return help_context_; }
  void SetHelpContext(int value) { help_context_ = value; }

  // Whether a mouse press and release inside the control calls Click.
  bool ClickEvents() const { return click_events_; }

  // A control that paints every pixel of its rectangle; Repaint then paints
  // only it, without the controls behind it.
  bool Opaque() const { return opaque_; }
  void SetOpaque(bool value) { opaque_ = value; }

  // Marks the control's rectangle for painting; the form paints it on its
  // next WM_PAINT (sent once the queue is empty).
  virtual void Invalidate();
  // Paints the control now into the form's bitmap and presents it now, even
  // while the GUI thread dispatches nothing.
  virtual void Repaint();
  void Refresh() { Repaint(); }
  // Paints whatever is pending for the form now.
  void Update();

  // The system colours or the high-contrast setting changed; a control that
  // keeps resolved colours or a rendered picture renews them here.
  virtual void SysColorChange() { Invalidate(); }

  // Adds what a screen reader should find of this control (nothing by
  // default: a plain graphic control is decoration). Called only while the
  // control is visible.
  virtual void DescribeAccessible(TAccessibleBuilder& out) { (void)out; }

  // Paints the control in its own coordinates (0, 0 is its top-left corner).
  virtual void Paint(TCanvas& canvas);

  TPoint ClientToScreen(const TPoint& point) const;
  TPoint ScreenToClient(const TPoint& point) const;
  // The control's top-left corner in its form's client coordinates.
  TPoint FormOrigin() const;

  // Input, in the control's own coordinates.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void Click();
  virtual void DblClick();
  // The context menu at a screen point (a right click, or the menu key with
  // by_keyboard); true when the control showed one. Without one, the
  // control's parent is asked.
  virtual bool ContextPopup(const TPoint& screen_point, bool by_keyboard);
  // "&" accelerator of the caption: true when handled (Alt+key or key alone).
  virtual bool DialogChar(char key);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;

 protected:
  // Change notifications; the defaults invalidate.
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void TextChanged();
  virtual void EnabledChanged();
  virtual void VisibleChanged();
  virtual void Resize();
  void Loaded() override;
  // Called by the parent when its font or colour changes.
  void ParentFontChanged(const TFont& font);
  void ParentColorChanged(TColor color);
  void SetClickEvents(bool value) { click_events_ = value; }
  // A measuring canvas in the control's font (for auto-sizing).
  TCanvas& MeasureCanvas();
  friend class TWinControl;
  friend class TCustomForm;

 private:
  void AssignFontQuietly(const TFont& font);
  void InstallFontHandler();

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  bool visible_ = true;
  bool enabled_ = true;
  bool opaque_ = false;
  bool click_events_ = true;
  int help_context_ = 0;
  std::string caption_;
  TFont font_;
  bool parent_font_ = true;
  bool font_quiet_ = false;
  TColor color_ = clBtnFace;
  bool parent_color_ = true;
};

// A window-less control: paints into its parent's area, takes no focus.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
  std::string ClassName() const override { return "TGraphicControl"; }
};

// Strips the "&" prefix marks from a caption ("&&" is one "&").
std::string StripAccelChars(const std::string& caption);
// Sets the canvas's font to a copy of font without its change handler.
void UseFont(TCanvas& canvas, const TFont& font);
// The accelerator letter of a caption (upper case), or 0.
char AccelChar(const std::string& caption);

}  // namespace fw
