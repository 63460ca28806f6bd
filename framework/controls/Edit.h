#pragma once
// A single-line edit box: caret, selection (Shift+arrows, Shift+Home/End,
// mouse drag, double click on a word), Home/End, word moves and word deletes
// with Ctrl (a word is a run of non-blank characters), Backspace/Delete,
// Ctrl+A, the clipboard with both key sets (Ctrl+C/X/V, Ctrl+Insert, Shift+Delete, Shift+Insert;
// pasted text stops at its first line break), one level of undo (Ctrl+Z or Alt+Backspace, which
// toggles between the last two texts), MaxLength, ReadOnly; typing replaces the selection. Sunken
// 2-pixel border on clWindow. A context menu (right click, Shift+F10, the menu key) offers the
// same commands.
#include <optional>
#include <string>

#include "framework/controls/WinControl.h"

namespace fw {

// The commands of the edit box's context menu, in menu order.
enum class TEditCommand { Undo, Cut, Copy, Paste, Delete, SelectAll };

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
  // Copy puts a non-empty selection on the clipboard; cut also deletes it.
  void CopyToClipboard();
  void CutToClipboard();
  bool CanUndo() const { return undo_.has_value(); }
  void Undo();
  void ClearUndo() { undo_.reset(); }
  // Whether the context menu offers a command now, and the command itself.
  bool CommandEnabled(TEditCommand command);
  void DoCommand(TEditCommand command);

  TNotifyEvent OnChange;

  void Paint(TCanvas& canvas) override;
  void DescribeAccessible(TAccessibleBuilder& out) override;
  void KeyDown(uint32_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // Selects the word under the caret with the blanks after it.
  void DblClick() override;
  // Undo, Cut, Copy, Paste, Delete and Select All, each offered when it
  // would do something; also Shift+F10 and the menu key, at the caret.
  bool ContextPopup(const TPoint& screen_point, bool by_keyboard) override;
  void DoEnter() override;
  void DoExit() override;

 protected:
  void TextChanged() override;
  virtual void Change();

 private:
  // The text and selection an edit replaced, which Undo brings back.
  struct TUndoState {
    std::string text;
    int anchor = 0;
    int caret = 0;
  };
  void ReplaceSelection(const std::string& text);
  // A change by the user: undoable; `typed` for a typed character.
  void ApplyEdit(const std::string& text, bool typed);
  void DeleteTo(int position);
  bool ClipboardKey(uint32_t key, TShiftState shift);
  bool MenuKey(uint32_t key, TShiftState shift);
  bool CaretKey(uint32_t key, TShiftState shift);
  bool DeleteKey(uint32_t key, TShiftState shift);
  void MoveCaret(int position, bool extend);
  int PositionAt(int x);
  int CaretOffset();
  void ScrollToCaret();
  TRect TextArea() const;

  int max_length_ = 0;
  bool read_only_ = false;
  bool auto_select_ = true;
  int anchor_ = 0;  // the fixed end of the selection
  int caret_ = 0;   // the moving end, where the caret is
  int scroll_ = 0;  // pixels of text scrolled out on the left
  bool selecting_ = false;
  bool editing_ = false;  // our own edit is changing Text
  bool typing_ = false;   // the last edit was typing: more typing joins its undo step
  std::optional<TUndoState> undo_;
};

}  // namespace fw
