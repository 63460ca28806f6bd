#pragma once
// A single-line edit box: caret, selection (Shift+arrows, Shift+Home/End,
// mouse drag), Home/End, Backspace/Delete, Ctrl+A, Ctrl+V (the backend's
// clipboard text, up to its first line break), MaxLength, ReadOnly; typing
// replaces the selection. Sunken 2-pixel border on clWindow.
#include "framework/controls/WinControl.h"

namespace fw {

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);
  std::string ClassName() const override { return "TEdit"; }

  // 0: no limit. Texts set by the program are not cut.
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int value);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value) { read_only_ = value; }
  // Focus from the keyboard selects the whole text.
  bool AutoSelect() const { return auto_select_; }
  void SetAutoSelect(bool value) { auto_select_ = value; }
  // Caret and selection, as byte offsets into Text.
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int value);
  void SetSelLength(int value);
  std::string SelText() const;
  void SelectAll();
  // Replaces the selection (typing, paste), within MaxLength.
  void SetSelText(const std::string& text);
  void PasteFromClipboard();

  TNotifyEvent OnChange;

  void Paint(TCanvas& canvas) override;
  void KeyDown(uint32_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoEnter() override;
  void DoExit() override;

 protected:
  void TextChanged() override;
  virtual void Change();

 private:
  void MoveCaret(int position, bool extend);
  int PositionAt(int x);
  void ScrollToCaret();
  TRect TextArea() const;

  int max_length_ = 0;
  bool read_only_ = false;
  bool auto_select_ = true;
  int anchor_ = 0;  // the fixed end of the selection
  int caret_ = 0;   // the moving end, where the caret is
  int scroll_ = 0;  // pixels of text scrolled out on the left
  bool selecting_ = false;
};

}  // namespace fw
