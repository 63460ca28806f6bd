#pragma once
// A radio group: an etched frame with an optional caption and one radio
// button per item, laid out in Columns. ItemIndex is the checked item (-1:
// none).
//
// OnClick rules: a click on an unchecked item checks it, sets ItemIndex and
// fires OnClick once; a click on the checked item changes nothing and fires
// nothing. Setting ItemIndex to another item fires OnClick once (the same
// path as a click); setting it to -1 unchecks all and fires nothing; setting
// the current value, or any value while loading, fires nothing. Arrow keys on
// a focused item move the check (and the focus) to the neighbour item.
#include <string>
#include <vector>

#include "framework/controls/WinControl.h"

namespace fw {

class TRadioGroup;

// One item of a radio group: a 12 x 12 classic radio circle, caption right.
class TGroupButton : public TWinControl {
 public:
  TGroupButton(TComponent* owner, TRadioGroup* group, int index);
  std::string ClassName() const override { return "TGroupButton"; }
  bool Checked() const { return checked_; }
  // Only the look; the group keeps ItemIndex.
  void SetCheckedState(bool value);
  int Index() const { return index_; }

  void DescribeAccessible(TAccessibleBuilder& out) override;
  void Paint(TCanvas& canvas) override;
  void Click() override;
  void KeyDown(uint32_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  bool DialogChar(char key) override;
  void DoEnter() override;
  void DoExit() override;

 private:
  TRadioGroup* group_;
  int index_;
  bool checked_ = false;
};

class TRadioGroup : public TCustomControl {
 public:
  explicit TRadioGroup(TComponent* owner);
  std::string ClassName() const override { return "TRadioGroup"; }

  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(const std::vector<std::string>& items);
  int Columns() const { return columns_; }
  void SetColumns(int value);
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int value);
  TGroupButton* Buttons(int index) const { return buttons_.at(static_cast<size_t>(index)); }

  void Paint(TCanvas& canvas) override;
  bool CanFocus() const override;
  void SetFocus() override;

 protected:
  void FontChanged() override;
  void TextChanged() override;
  void Resize() override;
  void Loaded() override;
  // Called by an item when it is clicked or chosen with a key.
  void ItemChosen(int index);
  void MoveCheck(int from, int step);
  friend class TGroupButton;

 private:
  void UpdateButtons();
  void ArrangeButtons();
  void ApplyItemIndex();

  std::vector<std::string> items_;
  std::vector<TGroupButton*> buttons_;
  int columns_ = 1;
  int item_index_ = -1;
};

}  // namespace fw
