/*
 * Implements a context menu as a borderless form that lays out its items, places itself by a
 * screen point and runs its own message loop. Popup runs Layout, PlaceAt, Show and then the loop.
 * While the menu is open, Redirect retargets other windows' key messages to the menu and drops
 * their other input. WndProc, MenuKey and CharTyped act through SetHot, Choose and Dismiss. Choose
 * and Dismiss only set chosen_ and state_, and the loop ends as soon as state_ is no longer Open.
 */
#include "framework/controls/PopupMenu.h"

#include <algorithm>
#include <cctype>

#include "framework/controls/FormHost.h"
#include "framework/controls/Paint3D.h"
#include "framework/controls/Screen.h"
#include "framework/graphics/Canvas.h"
#include "framework/platform/Display.h"

namespace fw {

namespace {

constexpr int kBorder = 3;        // the raised frame and a pixel of menu colour
constexpr int kTextLeft = 17;     // room of the check column, before the text
constexpr int kTextRight = 17;
constexpr int kSeparatorHeight = 9;
constexpr int kMinItemHeight = 17;
constexpr int kMinWidth = 100;

// A range test, so every message id between WM_KEYDOWN and WM_SYSCHAR counts as a key message.
bool IsKeyMessage(uint32_t message) { return message >= WM_KEYDOWN && message <= WM_SYSCHAR; }

// Only these presses dismiss the menu when they reach another window; other input for those
// windows is just dropped.
bool IsPress(uint32_t message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN;
}

}  // namespace

// The menu form has no owner component; SetPopupOwner links it to owner_form, whose font is
// copied.
TPopupMenu::TPopupMenu(TCustomForm& owner_form) : TCustomForm(nullptr) {
  SetName("PopupMenu");
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetBorderIcons(0);
  SetColor(clMenu);
  SetFont(owner_form.Font());
  SetPopupOwner(&owner_form);
}

// A separator keeps an empty caption and is always disabled, so it can never be chosen.
void TPopupMenu::Add(const std::string& caption, bool enabled) {
  TItem item;
  item.separator = caption == "-";
  item.caption = item.separator ? std::string() : caption;
  item.enabled = enabled && !item.separator;
  items_.push_back(item);
}

// Lays out rows with a height of at least 17 and a width of at least 100. A 60-pixel caption needs
// 3 + 17 + 60 + 17 + 3 = 100. Two items and a separator stack to 3 + 17 + 9 + 17 + 3 = 49 high.
// Position is kept for PlaceAt.
void TPopupMenu::Layout() {
  TCanvas& canvas = Screen().MeasureBitmap().Canvas();
  UseFont(canvas, Font());
  item_height_ = std::max(kMinItemHeight, canvas.TextHeight("Wg") + 4);
  int width = kMinWidth;
  int y = kBorder;
  tops_.clear();
  for (const TItem& item : items_) {
    tops_.push_back(y);
    if (item.separator) {
      y += kSeparatorHeight;
      continue;
    }
    TRect r = Rect(0, 0, 0, 0);
    canvas.DrawText(item.caption, r, DT_SINGLELINE | DT_CALCRECT);
    width = std::max(width, kBorder + kTextLeft + r.Width() + kTextRight + kBorder);
    y += item_height_;
  }
  SetBounds(Left(), Top(), width, y + kBorder);
}

// Below and right of the point; where the screen ends, above or left of it.
void TPopupMenu::PlaceAt(int screen_x, int screen_y) {
  int left = screen_x, top = screen_y;
  // With a 1024-pixel screen, a width of 120 and x at 950, the menu flips to left 830; flipping
  // never goes below 0.
  if (left + Width() > Screen().Width()) left = std::max(0, screen_x - Width());
  if (top + Height() > Screen().Height()) top = std::max(0, screen_y - Height());
  SetBounds(left, top, Width(), Height());
}

TRect TPopupMenu::ItemRect(int index) const {
  // Returns an empty rect for -1 and for any index with no row yet, which lets SetHot pass hot_ =
  // -1 safely.
  if (index < 0 || index >= ItemCount() || index >= static_cast<int>(tops_.size())) return Rect(0, 0, 0, 0);
  int height = items_[static_cast<size_t>(index)].separator ? kSeparatorHeight : item_height_;
  int top = tops_[static_cast<size_t>(index)];
  return Rect(kBorder, top, Width() - kBorder, top + height);
}

int TPopupMenu::ItemAt(int x, int y) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (!items_[static_cast<size_t>(i)].separator && ItemRect(i).Contains(x, y)) return i;
  return -1;
}

int TPopupMenu::Popup(int screen_x, int screen_y, bool by_keyboard) {
  TFormHost& app = InitFormHost();
  Layout();
  PlaceAt(screen_x, screen_y);
  underline_ = by_keyboard;
  hot_ = -1;
  chosen_ = -1;
  state_ = TState::Open;
  // Selects the first item that is not a separator before the menu is shown; SetHot then only
  // stores the index.
  if (by_keyboard) MoveHot(1);
  TModalInputScope input_flows;
  Show();
  while (state_ == TState::Open) {
    TMsg msg;
    if (app.PeekMessage(msg, PM_REMOVE)) {
      if (RepostQuitForOuterLoop(app, msg)) {
        Dismiss();
        break;
      }
      if (!Redirect(msg)) continue;
      app.TranslateMessage(msg);
      app.DispatchMessage(msg);
      continue;
    }
    app.Backend().ModalLoopTurn(Handle());
    // Checked again after the turn so the loop does not wait for a message once the menu has
    // already closed.
    if (state_ != TState::Open) break;
    app.WaitMessage(-1);
  }
  Hide();
  return state_ == TState::Chosen ? chosen_ : -1;
}

bool TPopupMenu::Redirect(TMsg& msg) {
  // Messages for the menu itself and messages that are not input pass through unchanged.
  if (msg.hwnd == Handle() || !IsInputMessage(msg.message)) return true;
  if (IsKeyMessage(msg.message)) {
    // Retargeted so the menu's WndProc handles keys while the owner form keeps the focus.
    msg.hwnd = Handle();
    return true;
  }
  // A press on another of our windows, or its close button: the menu goes,
  // and the press with it.
  if (IsPress(msg.message) || msg.message == WM_CLOSE) Dismiss();
  return false;
}

LRESULT TPopupMenu::WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Mouse positions come in device pixels.
  int x = DisplayScale().ToLogical(LoWord(lParam)), y = DisplayScale().ToLogical(HiWord(lParam));
  switch (message) {
    case WM_MOUSEMOVE:
      SetHot(ItemAt(x, y));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      // The menu holds the mouse: a press outside it is a press elsewhere.
      if (!ClientRect().Contains(x, y)) Dismiss();
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      int item = ItemAt(x, y);
      // Releasing over a disabled item, a separator or empty space leaves the menu open.
      if (item >= 0 && items_[static_cast<size_t>(item)].enabled) Choose(item);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      MenuKey(static_cast<uint32_t>(wParam));
      return 0;
    case WM_CHAR:
      // Only the low byte of the character code is used.
      CharTyped(static_cast<char>(wParam & 0xFF));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return 0;
    case WM_CANCELMODE:
    case WM_CLOSE:
      Dismiss();
      return 0;
    default:
      return TCustomForm::WndProc(message, wParam, lParam);
  }
}

void TPopupMenu::MenuKey(uint32_t key) {
  switch (key) {
    case VK_UP:
      MoveHot(-1);
      return;
    case VK_DOWN:
      MoveHot(1);
      return;
    case VK_HOME:
      // Home steps forward from -1 and End steps back from ItemCount(), landing on the first or
      // last item that is not a separator.
      hot_ = -1;
      MoveHot(1);
      return;
    case VK_END:
      hot_ = ItemCount();
      MoveHot(-1);
      return;
    case VK_RETURN:
      // Return on a disabled selection does nothing; with nothing selected, it closes the menu.
      if (hot_ >= 0 && items_[static_cast<size_t>(hot_)].enabled) Choose(hot_);
      else if (hot_ < 0) Dismiss();
      return;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10:
    case VK_APPS:
      Dismiss();
      return;
    default:
      return;
  }
}

// An item's letter chooses it when it is the only enabled item with that
// letter; with several, the letter steps through them.
void TPopupMenu::CharTyped(char key) {
  // Compares the upper-cased key with AccelChar of each enabled caption. Given "&Copy" and "&Cut",
  // with hot_ at -1, the first C selects Copy, the next selects Cut, and the one after wraps back
  // to Copy. Matches are built in ascending order, which upper_bound needs.
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  std::vector<int> matches;
  for (int i = 0; i < ItemCount(); ++i)
    if (items_[static_cast<size_t>(i)].enabled && AccelChar(items_[static_cast<size_t>(i)].caption) == upper)
      matches.push_back(i);
  if (matches.empty()) return;
  if (matches.size() == 1) {
    Choose(matches.front());
    return;
  }
  auto next = std::upper_bound(matches.begin(), matches.end(), hot_);
  SetHot(next == matches.end() ? matches.front() : *next);
}

// Up and down go round, over disabled items too (they show, and say why
// nothing happens), never onto a separator.
void TPopupMenu::MoveHot(int step) {
  // Wraps at both ends and gives up after count steps, so a list of separators only cannot loop
  // forever. With [A, -, B], hot_ 0 and step 1, it skips 1 and selects 2.
  int count = ItemCount();
  if (count == 0) return;
  int index = hot_;
  for (int tries = 0; tries < count; ++tries) {
    index += step;
    if (index < 0) index = count - 1;
    if (index >= count) index = 0;
    if (!items_[static_cast<size_t>(index)].separator) {
      SetHot(index);
      return;
    }
  }
}

// Repaints only the old and new rows. Before the window handle exists it just records the index.
void TPopupMenu::SetHot(int index) {
  if (index == hot_) return;
  TRect old_rect = ItemRect(hot_);
  hot_ = index;
  if (!HandleAllocated()) return;
  InvalidateRect(old_rect);
  InvalidateRect(ItemRect(hot_));
}

void TPopupMenu::Choose(int index) {
  chosen_ = index;
  state_ = TState::Chosen;
}

void TPopupMenu::Dismiss() {
  // Only an open menu is dismissed, so a later Dismiss cannot undo a Choose.
  if (state_ == TState::Open) state_ = TState::Dismissed;
}

void TPopupMenu::Paint(TCanvas& canvas) {
  TRect r = ClientRect();
  FillSolid(canvas, r, clMenu);
  Frame3D(canvas, r, cl3DLight, cl3DDkShadow);
  Frame3D(canvas, r, clBtnHighlight, clBtnShadow);
  UseFont(canvas, Font());
  for (int i = 0; i < ItemCount(); ++i) {
    const TItem& item = items_[static_cast<size_t>(i)];
    TRect box = ItemRect(i);
    if (item.separator) {
      // Two one-pixel lines, shadow over highlight, at the separator's middle give an etched line.
      int mid = box.Top + kSeparatorHeight / 2;
      FillSolid(canvas, Rect(box.Left + 1, mid - 1, box.Right - 1, mid), clBtnShadow);
      FillSolid(canvas, Rect(box.Left + 1, mid, box.Right - 1, mid + 1), clBtnHighlight);
      continue;
    }
    bool hot = i == hot_;
    if (hot) FillSolid(canvas, box, clHighlight);
    TRect text = Rect(box.Left + kTextLeft, box.Top, box.Right - kTextRight, box.Bottom);
    // The accelerator underlines show only when the menu was opened with the keyboard.
    unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_LEFT | (underline_ ? 0u : DT_HIDEPREFIX);
    if (hot) {
      // On the selection bar a disabled item is grey text, not embossed.
      DrawCaption(canvas, item.caption, text, flags, true, item.enabled ? clHighlightText : clGrayText);
    } else {
      // Away from the selection bar, DrawCaption embosses a disabled item.
      DrawCaption(canvas, item.caption, text, flags, item.enabled, clMenuText);
    }
  }
}

}  // namespace fw
