/*
 * Draws and drives a radio group whose items are child TGroupButton controls, one per string in
 * items_, each holding its index and a pointer back to the group. A click, Space, an accelerator
 * or an arrow key on an item reports to the group through ItemChosen or MoveCheck. The group alone
 * decides the checked index in SetItemIndex, and ApplyItemIndex pushes it back to every item as
 * its checked look and tab stop. ArrangeButtons does nothing while loading, so Loaded reruns it,
 * as do resize, font and item changes.
 */
#include "framework/controls/RadioGroup.h"

#include "framework/controls/AccessibleTree.h"
#include <cctype>

#include "framework/controls/Paint3D.h"

namespace fw {

namespace {
constexpr int kCircle = 12;  // the classic radio circle is 12 x 12 pixels
constexpr int kTextGap = 5;
}  // namespace

TGroupButton::TGroupButton(TComponent* owner, TRadioGroup* group, int index)
    : TWinControl(owner), group_(group), index_(index) {
  // Arrow keys come to KeyDown here instead of the form's dialog handling, so they can move the
  // check.
  SetWantKeys(wkArrows);
}

void TGroupButton::SetCheckedState(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Invalidate();
}

void TGroupButton::Paint(TCanvas& canvas) {
  if (Width() <= 0 || Height() <= 0) return;
  FillSolid(canvas, ClientRect(), Color());
  // Centres the circle vertically; with odd spare height the extra pixel goes below, e.g. Height
  // 17 gives top 2.
  int top = (Height() - kCircle) / 2;
  // Worked out per device pixel: a round circle at every scale. Squared
  // distances against the rings, with a margin far below the places'
  // spacing: a pixel that lies exactly on a ring gets the same colour on
  // every processor, whatever its floating point rounds.
  canvas.Shade(Rect(0, top, kCircle, top + kCircle), [this](double x, double y) {
    constexpr double kTie = 1e-9;
    // The centre sits at 5.5, 5.5 of the 12-unit square, and the squared radii 36, 25, 16 and 4
    // bound the outer ring, inner ring, well and dot. For example x 0, y 5.5 gives d2 30.25, in
    // the outer ring, and dx + dy of -5.5 puts it on the upper left side, so it takes clBtnShadow.
    double dx = x - 5.5, dy = y - 5.5;
    double d2 = dx * dx + dy * dy;
    if (d2 > 36.0 + kTie) return clNone;
    bool upper_left = dx + dy < -kTie;
    TColor c;
    if (d2 > 25.0 + kTie) c = upper_left ? clBtnShadow : clBtnHighlight;
    else if (d2 > 16.0 + kTie) c = upper_left ? cl3DDkShadow : cl3DLight;
    else c = Enabled() ? clWindow : clBtnFace;
    if (checked_ && d2 < 4.0 - kTie) c = Enabled() ? clWindowText : clGrayText;
    return c;
  });
  TRect text = Rect(kCircle + kTextGap, 0, Width(), Height());
  DrawCaption(canvas, Caption(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, Enabled(), Font().Color());
  if (Focused()) {
    TRect calc = Rect(0, 0, 0, 0);
    // Measures the caption's single-line extent so the focus rectangle hugs the text; std::min
    // keeps it inside the right edge.
    canvas.DrawText(Caption(), calc, DT_CALCRECT | DT_SINGLELINE);
    int h = calc.Height();
    int y = (Height() - h) / 2;
    DrawFocusRect(canvas, Rect(text.Left - 2, y - 1, std::min(Width(), text.Left + calc.Width() + 2), y + h + 1));
  }
}

void TGroupButton::Click() {
  // Focus moves before the handlers run, so OnClick sees this item focused; the group then checks
  // it and fires its own OnClick only if the index changed.
  if (CanFocus()) SetFocus();
  TWinControl::Click();
  group_->ItemChosen(index_);
}

void TGroupButton::KeyDown(uint32_t& key, TShiftState shift) {
  // The base call runs OnKeyDown first, so a handler that sets key to 0 keeps arrows and Space
  // from reaching the group; zeroing key below marks the key as handled.
  TWinControl::KeyDown(key, shift);
  switch (key) {
    case VK_DOWN:
    case VK_RIGHT:
      key = 0;
      group_->MoveCheck(index_, +1);
      break;
    case VK_UP:
    case VK_LEFT:
      key = 0;
      group_->MoveCheck(index_, -1);
      break;
    case VK_SPACE:
      key = 0;
      group_->ItemChosen(index_);
      break;
    default:
      break;
  }
}

void TGroupButton::KeyPress(char& key) { TWinControl::KeyPress(key); }

bool TGroupButton::DialogChar(char key) {
  char accel = AccelChar(Caption());
  // The pressed key is uppercased before the compare; an item without an accelerator, or one that
  // cannot take focus, returns false.
  if (accel == 0 || accel != std::toupper(static_cast<unsigned char>(key))) return false;
  if (!CanFocus()) return false;
  SetFocus();
  group_->ItemChosen(index_);
  return true;
}

void TGroupButton::DoEnter() { TWinControl::DoEnter(); }
void TGroupButton::DoExit() { TWinControl::DoExit(); }

TRadioGroup::TRadioGroup(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 185, 105);
  // Only a changed item fires OnClick; a click on the frame does not.
  SetClickEvents(false);
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
  // Old items are deleted outright; as owned components they leave this group's component list in
  // TComponent's destructor.
  for (TGroupButton* b : buttons_) delete b;
  buttons_.clear();
  items_ = items;
  for (size_t i = 0; i < items_.size(); ++i) {
    auto* b = Create<TGroupButton>(this, this, static_cast<int>(i));
    b->SetCaption(items_[i]);
    b->SetParent(this);
    buttons_.push_back(b);
  }
  // A kept ItemIndex survives only if still in range: index 4 after setting three items becomes
  // -1.
  if (item_index_ >= static_cast<int>(items_.size())) item_index_ = -1;
  ApplyItemIndex();
  ArrangeButtons();
  Invalidate();
}

void TRadioGroup::SetColumns(int value) {
  if (value < 1) value = 1;
  if (value > 16) value = 16;
  if (value == columns_) return;
  columns_ = value;
  ArrangeButtons();
  Invalidate();
}

void TRadioGroup::SetItemIndex(int value) {
  if (value < -1 || value >= static_cast<int>(items_.size())) value = -1;
  // While loading only the value is stored, with no repaint and no OnClick; Loaded applies it to
  // the items.
  if (IsLoading()) {
    item_index_ = value;
    return;
  }
  if (value == item_index_) return;
  item_index_ = value;
  ApplyItemIndex();
  // Choosing an item is a click of the group; clearing the choice is not.
  if (value >= 0) TCustomControl::Click();
}

void TRadioGroup::ItemChosen(int index) { SetItemIndex(index); }

void TRadioGroup::MoveCheck(int from, int step) {
  int n = static_cast<int>(buttons_.size());
  // Walks from the neighbour in the step's direction, skipping items that cannot take focus, and
  // stops at either end without wrapping. With four items, from 2 and step -1 with item 1
  // disabled, item 0 gets focus and the check; from 3 and step +1 nothing happens.
  for (int i = from + step; i >= 0 && i < n; i += step) {
    TGroupButton* b = buttons_[static_cast<size_t>(i)];
    if (!b->CanFocus()) continue;
    b->SetFocus();
    ItemChosen(i);
    return;
  }
}

void TRadioGroup::ApplyItemIndex() {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    bool checked = static_cast<int>(i) == item_index_;
    buttons_[i]->SetCheckedState(checked);
    // Tab reaches the checked item, or the first one when none is checked.
    buttons_[i]->SetTabStop(checked || (item_index_ < 0 && i == 0));
  }
}

void TRadioGroup::ArrangeButtons() {
  if (buttons_.empty() || IsLoading()) return;
  int n = static_cast<int>(buttons_.size());
  int line = MeasureCanvas().TextHeight("0");
  // Items fill columns top to bottom. With 5 items, 2 columns, size 185 by 105 and a 13-pixel
  // line: per_column 3, button_width 87, space 87, button_height 29, top_margin 14; item 4 lands
  // in column 1, row 1 at 95, 43.
  int per_column = (n + columns_ - 1) / columns_;
  int button_width = (Width() - 10) / columns_;
  int space = Height() - line - 5;
  int button_height = std::max(0, space / per_column);
  int top_margin = line + 1 + std::max(0, space % per_column) / 2;
  for (int i = 0; i < n; ++i) {
    int column = i / per_column, row = i % per_column;
    buttons_[static_cast<size_t>(i)]->SetBounds(column * button_width + 8, row * button_height + top_margin,
                                                button_width, button_height);
  }
}

void TRadioGroup::Paint(TCanvas& canvas) {
  if (Width() <= 0 || Height() <= 0) return;
  FillSolid(canvas, ClientRect(), Color());
  int line = canvas.TextHeight("0");
  // The frame's top edge runs through the middle of the caption line, and the caption's background
  // is filled over it so the text breaks the frame.
  int top = line / 2;
  // Etched frame: a highlight line under and right of a shadow line.
  canvas.Brush().Style = TBrushStyle::bsSolid;
  canvas.Brush().Color = clBtnHighlight;
  canvas.FrameRect(Rect(1, top + 1, Width(), Height()));
  canvas.Brush().Color = clBtnShadow;
  canvas.FrameRect(Rect(0, top, Width() - 1, Height() - 1));
  if (Caption().empty()) return;
  TRect calc = Rect(0, 0, 0, 0);
  canvas.DrawText(Caption(), calc, DT_CALCRECT | DT_SINGLELINE);
  TRect text = Bounds(8, 0, calc.Width() + 2, line);
  FillSolid(canvas, text, Color());
  DrawCaption(canvas, Caption(), Rect(text.Left + 1, 0, text.Right, line), DT_LEFT | DT_SINGLELINE, Enabled(),
              Font().Color());
}

bool TRadioGroup::CanFocus() const { return TCustomControl::CanFocus(); }

void TRadioGroup::SetFocus() {
  // Focus goes to the checked item if it can take it, else to the first item that can, and to the
  // group itself only when no item can.
  if (item_index_ >= 0 && buttons_[static_cast<size_t>(item_index_)]->CanFocus()) {
    buttons_[static_cast<size_t>(item_index_)]->SetFocus();
    return;
  }
  for (TGroupButton* b : buttons_)
    if (b->CanFocus()) {
      b->SetFocus();
      return;
    }
  TCustomControl::SetFocus();
}

void TRadioGroup::FontChanged() {
  TCustomControl::FontChanged();
  ArrangeButtons();
}

void TRadioGroup::TextChanged() { Invalidate(); }

void TRadioGroup::Resize() {
  ArrangeButtons();
  TCustomControl::Resize();
}

void TRadioGroup::Loaded() {
  TCustomControl::Loaded();
  ApplyItemIndex();
  ArrangeButtons();
}

void TGroupButton::DescribeAccessible(TAccessibleBuilder& out) {
  TAccessibleElement item;
  item.role = TAccessibleRole::RadioButton;
  item.name = StripAccelChars(Caption());
  item.shortcut = AccessibleShortcut(Caption());
  item.default_action = "Check";
  item.state = out.CommonState(*this) | (checked_ ? asChecked : 0);
  // The accessible default action clicks the item only while it is showing and enabled, the same
  // path as a mouse click.
  out.Add(*this, std::move(item), [this] {
    if (Showing() && Enabled()) Click();
  });
}

}  // namespace fw
