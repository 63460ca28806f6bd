/*
 * A single-line text box whose keys, mouse and context menu all end in one caret/selection pair
 * (anchor_ and caret_) and, for changes, in ApplyEdit. ApplyEdit keeps one undo state and hands
 * the new text to ReplaceSelection, which writes it through SetCaption. SetCaption leads to
 * TextChanged, which resets the caret and scroll for any text change. So ReplaceSelection and Undo
 * set editing_ around the call and restore the caret afterwards. scroll_ is a pixel offset kept so
 * the caret stays visible, and Paint and PositionAt both apply it.
 */
#include "framework/controls/Edit.h"

#include "framework/controls/AccessibleTree.h"
#include <algorithm>
#include <cstdlib>

#include "framework/controls/FormHost.h"
#include "framework/controls/CustomForm.h"
#include "framework/controls/Paint3D.h"
#include "framework/controls/PopupMenu.h"
#include "framework/platform/Display.h"

namespace fw {

namespace {

// Words are runs of non-blank characters.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Past the rest of this word and the blanks after it.
int NextWordStart(const std::string& text, int position) {
  // Skips the rest of the current word, then the blanks after it: in "ab  cd", position 0 gives 4.
  // At or past the end it returns the length.
  int len = static_cast<int>(text.size());
  while (position < len && !Blank(text[static_cast<size_t>(position)])) ++position;
  while (position < len && Blank(text[static_cast<size_t>(position)])) ++position;
  return position;
}

// Back over blanks, then to the start of the word before them.
int WordStartBefore(const std::string& text, int position) {
  while (position > 0 && Blank(text[static_cast<size_t>(position - 1)])) --position;
  while (position > 0 && !Blank(text[static_cast<size_t>(position - 1)])) --position;
  // In "ab  cd", position 4 goes back over the blanks to 2, then over "ab" to 0. Position 5,
  // inside "cd", gives 4.
  return position;
}

}  // namespace

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  // Asks for arrow and character keys so that KeyDown and KeyPress receive them.
  SetWantKeys(wkArrows | wkChars);
}

// Negative values become 0, which means no limit.
void TEdit::SetMaxLength(int value) { max_length_ = std::max(0, value); }

// The selection is derived from the two ends: anchor 5 and caret 2 give start 2 and length 3,
// whichever way it was made.
int TEdit::SelStart() const { return std::min(anchor_, caret_); }
int TEdit::SelLength() const { return std::abs(caret_ - anchor_); }

void TEdit::SetSelStart(int value) {
  int len = static_cast<int>(Text().size());
  // Collapses the selection at the clamped position: 99 on a 5-character text gives 5.
  caret_ = anchor_ = std::clamp(value, 0, len);
  // Clearing typing_ makes the next typed character start a new undo step.
  typing_ = false;
  ScrollToCaret();
  Invalidate();
}

void TEdit::SetSelLength(int value) {
  int len = static_cast<int>(Text().size());
  // The anchor goes to the selection's start, so a negative value selects backwards: start 4 with
  // value -2 puts the caret at 2.
  anchor_ = SelStart();
  caret_ = std::clamp(anchor_ + value, 0, len);
  typing_ = false;
  ScrollToCaret();
  Invalidate();
}

std::string TEdit::SelText() const {
  return Text().substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength()));
}

void TEdit::SelectAll() {
  anchor_ = 0;
  caret_ = static_cast<int>(Text().size());
  typing_ = false;
  ScrollToCaret();
  Invalidate();
}

void TEdit::SetSelText(const std::string& text) { ApplyEdit(text, false); }

void TEdit::ReplaceSelection(const std::string& text) {
  std::string insert = text;
  const std::string& current = Text();
  int start = SelStart(), length = SelLength();
  if (max_length_ > 0) {
    // Room is the limit minus the text that stays: limit 10, text 8, selection 3 gives room 5, so
    // "abcdefg" is cut to "abcde". Negative room, from a longer text the program set, inserts
    // nothing but still lets the selection be deleted.
    int room = max_length_ - (static_cast<int>(current.size()) - length);
    if (room < static_cast<int>(insert.size())) insert.resize(static_cast<size_t>(std::max(0, room)));
  }
  // Nothing to insert and nothing selected: no SetCaption, so no OnChange.
  if (insert.empty() && length == 0) return;
  std::string next = current.substr(0, static_cast<size_t>(start)) + insert +
                     current.substr(static_cast<size_t>(start + length));
  int caret = start + static_cast<int>(insert.size());
  // editing_ keeps TextChanged from dropping undo_. Because TextChanged zeroes the caret, the
  // caret is set again after the call.
  editing_ = true;
  SetCaption(next);  // resets the caret (TextChanged) and fires OnChange
  editing_ = false;
  caret_ = anchor_ = caret;
  ScrollToCaret();
  Invalidate();
}

void TEdit::ApplyEdit(const std::string& text, bool typed) {
  // Snapshot of the text and selection before the change, the candidate undo state.
  TUndoState before{Text(), anchor_, caret_};
  // Characters typed one after another are undone together.
  bool continues = typed && typing_ && SelLength() == 0;
  ReplaceSelection(text);
  // An edit that left the text as it was (MaxLength full, or the same text replacing itself)
  // records no undo step and leaves typing_ unchanged.
  if (Text() == before.text) return;
  // A continuing run keeps the older state, so typing "abc" and then undoing goes back to before
  // the "a". Typing over a selection is never a continuation.
  if (!continues) undo_ = std::move(before);
  // Paste, cut and delete pass false here, which ends any typing run.
  typing_ = typed;
}

void TEdit::Undo() {
  if (!undo_) return;
  TUndoState back = std::move(*undo_);
  // Swaps the stored state with the current one, so a second Undo restores what the first took
  // away.
  undo_ = TUndoState{Text(), anchor_, caret_};
  int len = static_cast<int>(back.text.size());
  editing_ = true;
  SetCaption(back.text);
  editing_ = false;
  // Clamped to the restored text's length.
  anchor_ = std::clamp(back.anchor, 0, len);
  caret_ = std::clamp(back.caret, 0, len);
  typing_ = false;
  ScrollToCaret();
  Invalidate();
}

void TEdit::PasteFromClipboard() {
  if (read_only_ || !FormHost()) return;
  std::string text = FormHost()->Backend().ClipboardText();
  // One line only: the text up to the first line break.
  size_t end = text.find_first_of("\r\n");
  // "ab\r\ncd" pastes as "ab".
  if (end != std::string::npos) text.resize(end);
  ApplyEdit(text, false);
}

void TEdit::CopyToClipboard() {
  if (SelLength() == 0 || !FormHost()) return;
  FormHost()->Backend().SetClipboardText(SelText());
}

void TEdit::CutToClipboard() {
  // Read-only or an empty selection does nothing. Otherwise the selection goes to the clipboard,
  // then a plain delete removes it.
  if (read_only_ || SelLength() == 0) return;
  CopyToClipboard();
  ApplyEdit("", false);
}

bool TEdit::CommandEnabled(TEditCommand command) {
  bool selection = SelLength() > 0;
  int len = static_cast<int>(Text().size());
  switch (command) {
    case TEditCommand::Undo:
      // Undo is refused in read-only mode even when a state is stored.
      return CanUndo() && !read_only_;
    case TEditCommand::Cut:
    case TEditCommand::Delete:
      return selection && !read_only_;
    case TEditCommand::Copy:
      return selection;
    case TEditCommand::Paste:
      // Paste is offered only when the clipboard holds text.
      return !read_only_ && FormHost() && !FormHost()->Backend().ClipboardText().empty();
    case TEditCommand::SelectAll:
      // Offered only when something is left to select: with a 5-character text all selected, it is
      // off.
      return len > 0 && SelLength() < len;
  }
  return false;
}

void TEdit::DoCommand(TEditCommand command) {
  // Checks again, so a command whose conditions changed since the menu was built does nothing.
  if (!CommandEnabled(command)) return;
  switch (command) {
    case TEditCommand::Undo:
      Undo();
      break;
    case TEditCommand::Cut:
      CutToClipboard();
      break;
    case TEditCommand::Copy:
      CopyToClipboard();
      break;
    case TEditCommand::Paste:
      PasteFromClipboard();
      break;
    case TEditCommand::Delete:
      ApplyEdit("", false);
      break;
    case TEditCommand::SelectAll:
      SelectAll();
      break;
  }
}

void TEdit::DeleteTo(int position) {
  if (read_only_) return;
  // Without a selection, the anchor moves to the target, so the range between it and the caret
  // becomes the selection that ApplyEdit deletes. With a selection, the target is ignored and only
  // the selection goes.
  if (SelLength() == 0) {
    position = std::clamp(position, 0, static_cast<int>(Text().size()));
    // Backspace at 0 gives -1, which clamps to 0, equals the caret and deletes nothing.
    if (position == caret_) return;
    anchor_ = position;
  }
  ApplyEdit("", false);
}

void TEdit::TextChanged() {
  // A text the program sets cannot be undone.
  if (!editing_) undo_.reset();
  typing_ = false;
  // Every text change moves the caret to 0 and unscrolls, which is why ReplaceSelection and Undo
  // set the caret again afterwards.
  caret_ = anchor_ = 0;
  scroll_ = 0;
  Invalidate();
  Change();
}

void TEdit::Change() {
  if (OnChange) OnChange(this);
}

// Text sits 3 pixels inside each client edge.
TRect TEdit::TextArea() const { return Inflate(ClientRect(), -3, -3); }

// How far the caret is from the start of the text, in pixels.
int TEdit::CaretOffset() { return MeasureCanvas().TextWidth(Text().substr(0, static_cast<size_t>(caret_))); }

void TEdit::ScrollToCaret() {
  TRect area = TextArea();
  // A zero-width area leaves scroll_ alone.
  if (area.Width() <= 0) return;
  int x = CaretOffset();
  if (x - scroll_ < 0) scroll_ = x;
  // Keeps the caret in the last visible column: area width 100 and caret offset 150 give scroll_
  // 51, so the caret shows at column 99.
  if (x - scroll_ > area.Width() - 1) scroll_ = x - area.Width() + 1;
  if (scroll_ < 0) scroll_ = 0;
}

int TEdit::PositionAt(int x) {
  TCanvas& canvas = MeasureCanvas();
  // Turns a client x into a pixel offset from the text's start.
  int target = x - TextArea().Left + scroll_;
  const std::string& text = Text();
  int best = 0, best_distance = std::abs(target);
  // Measures every prefix and picks the character boundary nearest the target. Ties keep the
  // earlier one. Target 7 with prefix widths 0, 6 and 12 has distances 7, 1 and 5, so it picks 1.
  for (size_t i = 1; i <= text.size(); ++i) {
    int distance = std::abs(target - canvas.TextWidth(text.substr(0, i)));
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void TEdit::MoveCaret(int position, bool extend) {
  int len = static_cast<int>(Text().size());
  caret_ = std::clamp(position, 0, len);
  // With extend, the anchor stays, so the selection grows or shrinks from its fixed end.
  if (!extend) anchor_ = caret_;
  typing_ = false;
  ScrollToCaret();
  Invalidate();
}

void TEdit::KeyDown(uint32_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  // The handlers are tried in this order and the first that takes the key ends the chain.
  // Shift+Delete is therefore cut, not a delete, and Alt+Backspace is undo, not a backspace.
  if (!MenuKey(key, shift) && !ClipboardKey(key, shift) && !CaretKey(key, shift)) DeleteKey(key, shift);
}

bool TEdit::MenuKey(uint32_t key, TShiftState shift) {
  // F10 counts only with Shift alone: Ctrl+Shift+F10 is not a menu key.
  bool menu = key == VK_APPS || (key == VK_F10 && (shift & (ssShift | ssCtrl | ssAlt)) == ssShift);
  if (!menu) return false;
  // Below the caret, where the eye is.
  TCustomForm* form = ParentForm();
  // The key is taken even when there is no form to show the menu on.
  if (!form) return true;
  TRect area = TextArea();
  int caret_x = area.Left - scroll_ + CaretOffset();
  TPoint origin = form->ClientOriginOnScreen();
  TPoint in_form = FormOrigin();
  // The menu opens at the caret's x, clamped to the control's width, just below the text area. It
  // is turned into screen coordinates through the form's client origin and the control's place in
  // the form.
  ContextPopup({origin.X + in_form.X + std::clamp(caret_x, 0, Width()), origin.Y + in_form.Y + area.Bottom}, true);
  return true;
}

bool TEdit::ContextPopup(const TPoint& screen_point, bool by_keyboard) {
  TCustomForm* form = ParentForm();
  if (!form) return false;
  static constexpr struct {
    const char* caption;
    TEditCommand command;
  } kItems[] = {{"&Undo", TEditCommand::Undo},   {nullptr, TEditCommand::Undo},
                {"Cu&t", TEditCommand::Cut},     {"&Copy", TEditCommand::Copy},
                {"&Paste", TEditCommand::Paste}, {"&Delete", TEditCommand::Delete},
                {nullptr, TEditCommand::Undo},   {"Select &All", TEditCommand::SelectAll}};
  TPopupMenu menu(*form);
  for (const auto& item : kItems) {
    // Each entry adds exactly one menu item, so the index Popup returns indexes kItems directly.
    if (item.caption) menu.Add(item.caption, CommandEnabled(item.command));
    else menu.Add("-");
  }
  int chosen = menu.Popup(screen_point.X, screen_point.Y, by_keyboard);
  // A negative result picks nothing.
  if (chosen >= 0 && kItems[chosen].caption) DoCommand(kItems[chosen].command);
  return true;
}

bool TEdit::ClipboardKey(uint32_t key, TShiftState shift) {
  bool ctrl = (shift & ssCtrl) != 0, shifted = (shift & ssShift) != 0;
  // Ctrl+letter keys are taken even when their action does nothing, such as Ctrl+Z while
  // read-only.
  switch (key) {
    case 'A':
      if (ctrl) SelectAll();
      return ctrl;
    case 'C':
      if (ctrl) CopyToClipboard();
      return ctrl;
    case 'X':
      if (ctrl) CutToClipboard();
      return ctrl;
    case 'V':
      if (ctrl) PasteFromClipboard();
      return ctrl;
    case 'Z':
      if (ctrl && !read_only_) Undo();
      return ctrl;
    case VK_INSERT:
      if (ctrl) CopyToClipboard();
      else if (shifted) PasteFromClipboard();
      // Insert is always taken, even without Ctrl or Shift.
      return true;
    case VK_DELETE:
      // Shift+Delete only without Ctrl. Ctrl+Shift+Delete goes on to DeleteKey as a word delete.
      if (!shifted || ctrl) return false;
      CutToClipboard();
      return true;
    case VK_BACK:
      if ((shift & ssAlt) == 0) return false;
      if (!read_only_) Undo();
      return true;
    default:
      return false;
  }
}

bool TEdit::CaretKey(uint32_t key, TShiftState shift) {
  bool extend = (shift & ssShift) != 0, ctrl = (shift & ssCtrl) != 0;
  const std::string& text = Text();
  switch (key) {
    // Left and Right without Shift first collapse a selection to its near edge instead of moving
    // past it.
    case VK_LEFT:
      if (ctrl) MoveCaret(WordStartBefore(text, caret_), extend);
      else if (!extend && SelLength() > 0) MoveCaret(SelStart(), false);
      else MoveCaret(caret_ - 1, extend);
      return true;
    case VK_RIGHT:
      if (ctrl) MoveCaret(NextWordStart(text, caret_), extend);
      else if (!extend && SelLength() > 0) MoveCaret(SelStart() + SelLength(), false);
      else MoveCaret(caret_ + 1, extend);
      return true;
    case VK_HOME:
      MoveCaret(0, extend);
      return true;
    case VK_END:
      MoveCaret(static_cast<int>(text.size()), extend);
      return true;
    default:
      return false;
  }
}

bool TEdit::DeleteKey(uint32_t key, TShiftState shift) {
  bool ctrl = (shift & ssCtrl) != 0;
  switch (key) {
    case VK_BACK:
      // Ctrl+Backspace deletes back to the previous word start. Ctrl+Delete deletes the rest of
      // the word and the blanks after it.
      DeleteTo(ctrl ? WordStartBefore(Text(), caret_) : caret_ - 1);
      return true;
    case VK_DELETE:
      DeleteTo(ctrl ? NextWordStart(Text(), caret_) : caret_ + 1);
      return true;
    default:
      return false;
  }
}

void TEdit::KeyPress(char& key) {
  TWinControl::KeyPress(key);
  unsigned char c = static_cast<unsigned char>(key);
  // Control characters and 127 are not inserted, since Backspace and the other editing keys are
  // handled in KeyDown. Bytes above 127 are inserted as they come, one per press.
  if (c < ' ' || c == 127 || read_only_) return;
  ApplyEdit(std::string(1, key), true);
}

void TEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TWinControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  // Shift+click extends from the anchor. selecting_ then lets MouseMove drag the caret until
  // MouseUp, DoExit or DblClick clears it.
  MoveCaret(PositionAt(x), (shift & ssShift) != 0);
  selecting_ = true;
}

void TEdit::MouseMove(TShiftState shift, int x, int y) {
  TWinControl::MouseMove(shift, x, y);
  if (selecting_) MoveCaret(PositionAt(x), true);
}

void TEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TWinControl::MouseUp(button, shift, x, y);
  selecting_ = false;
}

void TEdit::DblClick() {
  TWinControl::DblClick();
  const std::string& text = Text();
  if (text.empty()) return;
  // The character right of the caret, or the last one at the end.
  int at = std::min(caret_, static_cast<int>(text.size()) - 1);
  int start = at, end = at + 1;
  // On a blank, the whole run of blanks around it is selected. On a word, the word and its
  // trailing blanks are selected: in "ab  cd", at 1 gives 0 to 4.
  if (Blank(text[static_cast<size_t>(at)])) {
    while (start > 0 && Blank(text[static_cast<size_t>(start - 1)])) --start;
    while (end < static_cast<int>(text.size()) && Blank(text[static_cast<size_t>(end)])) ++end;
  } else {
    start = WordStartBefore(text, at + 1);
    end = NextWordStart(text, at);
  }
  // Ends any drag so a following mouse move keeps the word selection.
  selecting_ = false;
  MoveCaret(start, false);
  // Two moves leave the anchor at the start and the caret at the end.
  MoveCaret(end, true);
}

void TEdit::DoEnter() {
  TCustomForm* form = ParentForm();
  // Focus by mouse does not select all, so the click can place the caret.
  if (auto_select_ && !(form && form->FocusingByMouse())) SelectAll();
  TWinControl::DoEnter();
}

void TEdit::DoExit() {
  selecting_ = false;
  TWinControl::DoExit();
}

void TEdit::Paint(TCanvas& canvas) {
  TRect r = ClientRect();
  if (r.IsEmpty()) return;
  Frame3D(canvas, r, clBtnShadow, clBtnHighlight);
  Frame3D(canvas, r, cl3DDkShadow, cl3DLight);
  FillSolid(canvas, r, Enabled() ? Color() : clBtnFace);
  if (r.IsEmpty()) return;
  // Clipping keeps text scrolled past either edge inside r.
  canvas.IntersectClipRect(r);
  TRect area = TextArea();
  int x = area.Left - scroll_, y = area.Top;
  const std::string& text = Text();
  canvas.Brush().Style = TBrushStyle::bsClear;
  canvas.Font().SetColor(Enabled() ? Font().Color() : clGrayText);
  // The whole text is drawn first. The selected part is then drawn again over a highlight block,
  // in the highlight text colour.
  canvas.TextOut(x, y, text);
  int line = canvas.TextHeight("0");
  bool focused = Focused();
  // Selection and caret are shown only while focused.
  if (focused && SelLength() > 0) {
    int x0 = x + canvas.TextWidth(text.substr(0, static_cast<size_t>(SelStart())));
    std::string selected = SelText();
    int x1 = x0 + canvas.TextWidth(selected);
    FillSolid(canvas, Rect(x0, y, x1, y + line), clHighlight);
    canvas.Font().SetColor(clHighlightText);
    canvas.TextOut(x0, y, selected);
  }
  if (focused) {
    int cx = x + canvas.TextWidth(text.substr(0, static_cast<size_t>(caret_)));
    // The caret is a 1-pixel bar one line tall.
    FillSolid(canvas, Rect(cx, y, cx + 1, y + line), clWindowText);
  }
}

void TEdit::DescribeAccessible(TAccessibleBuilder& out) {
  TAccessibleElement edit;
  edit.role = TAccessibleRole::Text;
  edit.value = Text();
  // Read-only is added to the common state bits.
  edit.state = out.CommonState(*this) | (read_only_ ? asReadOnly : 0);
  out.Add(*this, std::move(edit));
}

}  // namespace fw
