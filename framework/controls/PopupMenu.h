#pragma once
// A context menu: a frameless window beside the point where it was asked for,
// kept on the screen, that runs its own loop until an item is chosen or the
// menu is dismissed. The owner form keeps the activation and the keyboard;
// its keys come to the menu, and a click anywhere but on the menu dismisses
// it, as do Escape, Alt and the owner losing the activation.
#include <string>
#include <vector>

#include "framework/controls/CustomForm.h"

namespace fw {

class TPopupMenu : public TCustomForm {
 public:
  // `owner_form` is the form the menu belongs to; its font is the menu's.
  explicit TPopupMenu(TCustomForm& owner_form);
  std::string ClassName() const override { return "TPopupMenu"; }

  // An item; "-" is a separator line. "&" marks the item's letter.
  void Add(const std::string& caption, bool enabled = true);
  int ItemCount() const { return static_cast<int>(items_.size()); }
  const std::string& ItemCaption(int index) const { return items_.at(static_cast<size_t>(index)).caption; }
  bool ItemEnabled(int index) const { return items_.at(static_cast<size_t>(index)).enabled; }
  bool IsSeparator(int index) const { return items_.at(static_cast<size_t>(index)).separator; }

  // Shows the menu with its top left corner at the screen point (or to the
  // left / above it where the screen ends) and returns the index of the item
  // chosen, or -1 when the menu was dismissed. `by_keyboard`: opened with a
  // key, so the first item is selected and the item letters are underlined.
  int Popup(int screen_x, int screen_y, bool by_keyboard);

  // The selected item (-1: none), and the item at a client point.
  int HotItem() const { return hot_; }
  int ItemAt(int x, int y) const;
  TRect ItemRect(int index) const;

  LRESULT WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  enum class TState { Open, Chosen, Dismissed };
  struct TItem {
    std::string caption;
    bool enabled = true;
    bool separator = false;
  };
  void Layout();
  void PlaceAt(int screen_x, int screen_y);
  // Messages of other windows while the menu is open: keys are the menu's,
  // a press dismisses it; false drops the message.
  bool Redirect(TMsg& msg);
  void MenuKey(uint32_t key);
  void CharTyped(char key);
  void MoveHot(int step);
  void SetHot(int index);
  void Choose(int index);
  void Dismiss();

  std::vector<TItem> items_;
  std::vector<int> tops_;  // each item's top, client coordinates
  int item_height_ = 0;
  int hot_ = -1;
  int chosen_ = -1;
  bool underline_ = false;
  TState state_ = TState::Dismissed;
};

}  // namespace fw
