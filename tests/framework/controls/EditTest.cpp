// The edit box's key commands, undo and word selection, driven through the
// headless display's input and clipboard.
#include <string>
#include <utility>
#include <vector>

#include "ControlsFixture.h"
#include "framework/controls/Edit.h"

namespace fw::test {
namespace {

// An edit box that tells where its characters are drawn.
struct MeasuredEdit : TEdit {
  using TEdit::TEdit;
  // The middle of character i, in the box's coordinates.
  int CharacterMiddle(int i) {
    // The middle of character i is 3 plus the average of the widths of the first i and first i + 1
    // characters. With 8-pixel characters, i = 2 gives 3 + (16 + 24) / 2 = 23.
    TCanvas& canvas = MeasureCanvas();
    auto left = [&](int n) { return canvas.TextWidth(Text().substr(0, static_cast<size_t>(n))); };
    return 3 + (left(i) + left(i + 1)) / 2;
  }
};

// The edit is the form's only focusable control. SetUp asserts that it has focus, so every key in
// a test reaches it.
struct EditBox : ControlsTest {
  MeasuredEdit* edit = nullptr;
  void SetUp() override {
    ControlsTest::SetUp();
    edit = Create<MeasuredEdit>(form_);
    edit->SetParent(form_);
    edit->SetBounds(10, 10, 200, 21);
    ShowForm();
    ASSERT_TRUE(edit->Focused());
  }
  // anchor: the fixed end of the selection; caret: the moving end.
  void Start(const std::string& text, int anchor, int caret) {
    edit->SetText(text);
    edit->SetSelStart(anchor);
    edit->SetSelLength(caret - anchor);
  }
  std::string Selection() const {
    return std::to_string(edit->SelStart()) + "+" + std::to_string(edit->SelLength());
  }
};

// Each row is one key press with its starting state and the expected result. read_only and
// max_length have defaults, so most rows leave them out.
struct KeyCase {
  const char* what;
  const char* text;
  int anchor, caret;
  uint32_t key, modifiers;
  const char* clipboard;  // before the key
  const char* expect_text;
  const char* expect_selection;  // start+length
  const char* expect_clipboard;
  bool read_only = false;
  int max_length = 0;
};

constexpr uint32_t kCtrl = MK_CONTROL, kShift = MK_SHIFT, kCtrlShift = MK_CONTROL | MK_SHIFT;
//                       0123456789012345678
constexpr const char* kWords = "alpha beta  gamma";

const std::vector<KeyCase> kKeyCases = {
    {"Ctrl+C copies the selection", kWords, 0, 5, 'C', kCtrl, "old", kWords, "0+5", "alpha"},
    {"Ctrl+Insert copies", kWords, 10, 6, VK_INSERT, kCtrl, "old", kWords, "6+4", "beta"},
    {"copy without a selection keeps the clipboard", kWords, 2, 2, 'C', kCtrl, "old", kWords, "2+0",
     "old"},
    {"a read-only box copies", kWords, 0, 5, 'C', kCtrl, "old", kWords, "0+5", "alpha", true},
    {"Ctrl+X cuts", "alpha beta", 5, 10, 'X', kCtrl, "old", "alpha", "5+0", " beta"},
    {"Shift+Delete cuts", "alpha beta", 0, 6, VK_DELETE, kShift, "old", "beta", "0+0", "alpha "},
    {"cut without a selection does nothing", "alpha beta", 3, 3, VK_DELETE, kShift, "old",
     "alpha beta", "3+0", "old"},
    {"a read-only box does not cut", "alpha beta", 0, 5, 'X', kCtrl, "old", "alpha beta", "0+5",
     "old", true},
    {"Ctrl+V replaces the selection up to the line break", "alpha beta", 0, 5, 'V', kCtrl, "x\r\ny",
     "x beta", "1+0", "x\r\ny"},
    {"Shift+Insert pastes at the caret", "alpha beta", 10, 10, VK_INSERT, kShift, "10.0",
     "alpha beta10.0", "14+0", "10.0"},
    {"paste keeps the maximum length", "alpha beta", 10, 10, 'V', kCtrl, "12345", "alpha beta12",
     "12+0", "12345", false, 12},
    {"a read-only box does not paste", "alpha", 5, 5, 'V', kCtrl, "x", "alpha", "5+0", "x", true},
    {"Ctrl+A selects all", kWords, 3, 3, 'A', kCtrl, "", kWords, "0+17", ""},
    {"Ctrl+Right to the next word", kWords, 0, 0, VK_RIGHT, kCtrl, "", kWords, "6+0", ""},
    {"Ctrl+Right over two blanks", kWords, 7, 7, VK_RIGHT, kCtrl, "", kWords, "12+0", ""},
    {"Ctrl+Right in the last word goes to the end", kWords, 14, 14, VK_RIGHT, kCtrl, "", kWords,
     "17+0", ""},
    {"Ctrl+Left to the start of the word", kWords, 15, 15, VK_LEFT, kCtrl, "", kWords, "12+0", ""},
    {"Ctrl+Left from a word start to the previous word", kWords, 12, 12, VK_LEFT, kCtrl, "", kWords,
     "6+0", ""},
    {"Ctrl+Left from blanks", kWords, 11, 11, VK_LEFT, kCtrl, "", kWords, "6+0", ""},
    {"Ctrl+Left at the start stays", kWords, 0, 0, VK_LEFT, kCtrl, "", kWords, "0+0", ""},
    {"Ctrl+Shift+Right selects a word", kWords, 0, 0, VK_RIGHT, kCtrlShift, "", kWords, "0+6", ""},
    {"Ctrl+Shift+Left extends from the caret", kWords, 6, 17, VK_LEFT, kCtrlShift, "", kWords,
     "6+6", ""},
    {"Ctrl+Shift+Left turns the selection round", kWords, 8, 8, VK_LEFT, kCtrlShift, "", kWords,
     "6+2", ""},
    {"Shift+Home", kWords, 8, 8, VK_HOME, kShift, "", kWords, "0+8", ""},
    {"Shift+End", kWords, 8, 8, VK_END, kShift, "", kWords, "8+9", ""},
    {"Ctrl+Backspace deletes to the word start", kWords, 8, 8, VK_BACK, kCtrl, "",
     "alpha ta  gamma", "6+0", ""},
    {"Ctrl+Backspace after blanks takes the word too", kWords, 12, 12, VK_BACK, kCtrl, "",
     "alpha gamma", "6+0", ""},
    {"Ctrl+Delete deletes to the next word", kWords, 6, 6, VK_DELETE, kCtrl, "", "alpha gamma",
     "6+0", ""},
    {"Ctrl+Delete inside a word", kWords, 3, 3, VK_DELETE, kCtrl, "", "alpbeta  gamma", "3+0", ""},
    {"Ctrl+Delete with a selection deletes only it", kWords, 1, 3, VK_DELETE, kCtrl, "",
     "aha beta  gamma", "1+0", ""},
    {"Ctrl+Delete at the end", kWords, 17, 17, VK_DELETE, kCtrl, "", kWords, "17+0", ""},
    {"a read-only box keeps its words", kWords, 8, 8, VK_BACK, kCtrl, "", kWords, "8+0", "", true},
};

TEST_F(EditBox, KeyCommands) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    // Read-only and the maximum length are set again for every row, so one case cannot carry over
    // into the next.
    edit->SetReadOnly(c.read_only);
    edit->SetMaxLength(c.max_length);
    Start(c.text, c.anchor, c.caret);
    display_->SetClipboardText(c.clipboard);
    Key(c.key, c.modifiers);
    EXPECT_EQ(edit->Text(), c.expect_text);
    EXPECT_EQ(Selection(), c.expect_selection);
    EXPECT_EQ(display_->ClipboardText(), c.expect_clipboard);
  }
}

TEST_F(EditBox, UndoTogglesBetweenTheLastTwoTexts) {
  Start("10.1.1.1", 8, 8);
  EXPECT_FALSE(edit->CanUndo());  // a text the program set
  // Typing "23" after a text set by the program creates the first undo step.
  Type("23");                     // typing in a row is one step
  EXPECT_EQ(edit->Text(), "10.1.1.123");
  Key('Z', MK_CONTROL);
  EXPECT_EQ(edit->Text(), "10.1.1.1");
  EXPECT_EQ(Selection(), "8+0");
  Key('Z', MK_CONTROL);  // undoing the undo
  EXPECT_EQ(edit->Text(), "10.1.1.123");
  // Alt+Backspace undoes just as Ctrl+Z does and toggles the same two texts.
  Key(VK_BACK, MK_ALT);
  EXPECT_EQ(edit->Text(), "10.1.1.1");
  Key(VK_BACK, MK_ALT);
  EXPECT_EQ(edit->Text(), "10.1.1.123");

  // A caret move ends the typing step; only the last step comes back.
  Key(VK_HOME);
  Type("x");
  Key(VK_END);
  Type("y");
  Key('Z', MK_CONTROL);
  // End ended the "x" step, so only the "y" is taken back.
  EXPECT_EQ(edit->Text(), "x10.1.1.123");

  // A cut is undone with its text selected again.
  Start("alpha beta", 0, 6);
  Key('X', MK_CONTROL);
  EXPECT_EQ(edit->Text(), "beta");
  Key('Z', MK_CONTROL);
  EXPECT_EQ(edit->Text(), "alpha beta");
  EXPECT_EQ(edit->SelText(), "alpha ");

  // A read-only box does not undo; a key that changed nothing leaves the step.
  edit->SetReadOnly(true);
  Key('Z', MK_CONTROL);
  EXPECT_EQ(edit->Text(), "alpha beta");
  edit->SetReadOnly(false);
  // Backspace at Home deletes nothing, so the last step is still the undo of the cut. Undoing that
  // step brings back "beta".
  Key(VK_HOME);
  Key(VK_BACK);
  Key('Z', MK_CONTROL);
  EXPECT_EQ(edit->Text(), "beta");
}

TEST_F(EditBox, UndoFiresOnChangeAndTheProgramsTextClearsIt) {
  int changes = 0;
  edit->OnChange = [&](TComponent*) { ++changes; };
  Start("abc", 3, 3);
  Type("d");
  Key('Z', MK_CONTROL);
  // OnChange fires for SetText, for the typed "d" and for the undo.
  EXPECT_EQ(changes, 3);  // SetText, typing, undo
  edit->SetText("new");
  // A text set by the program clears the undo step, so Ctrl+Z leaves "new" in place.
  EXPECT_FALSE(edit->CanUndo());
  Key('Z', MK_CONTROL);
  EXPECT_EQ(edit->Text(), "new");
}

TEST_F(EditBox, MenuCommandsAreEnabledAsTheBoxAllows) {
  using C = TEditCommand;
  struct Case {
    const char* what;
    const char* text;
    int anchor, caret;
    bool read_only, undoable;
    const char* clipboard;
    const char* enabled;  // U C O P D A for Undo, Cut, cOpy, Paste, Delete, select All
  };
  // In "all selected" the caret is at 0 and the anchor at 3. With the whole text already selected,
  // select All is not offered, and the empty clipboard offers no Paste.
  const Case cases[] = {
      {"caret only, empty clipboard", "abc", 1, 1, false, false, "", "A"},
      {"a selection", "abc", 0, 2, false, false, "x", "COPDA"},
      {"all selected", "abc", 3, 0, false, false, "", "COD"},
      {"empty box with clipboard text", "", 0, 0, false, false, "x", "P"},
      {"after an edit", "abc", 3, 3, false, true, "", "UA"},
      {"read-only with a selection", "abc", 0, 2, true, true, "x", "OA"},
  };
  const std::pair<C, char> letters[] = {{C::Undo, 'U'},  {C::Cut, 'C'},    {C::Copy, 'O'},
                                        {C::Paste, 'P'}, {C::Delete, 'D'}, {C::SelectAll, 'A'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit->SetReadOnly(false);
    // An undoable case starts empty and types its text, which creates an undo step. The other
    // cases set the text directly, which leaves nothing to undo.
    Start(c.undoable ? "" : c.text, 0, 0);
    if (c.undoable) Type(c.text);
    edit->SetSelStart(c.anchor);
    edit->SetSelLength(c.caret - c.anchor);
    // Read-only is applied only after the text and selection are in place, because a read-only box
    // refuses the typing.
    edit->SetReadOnly(c.read_only);
    display_->SetClipboardText(c.clipboard);
    std::string enabled;
    for (auto [command, letter] : letters)
      if (edit->CommandEnabled(command)) enabled += letter;
    EXPECT_EQ(enabled, c.enabled);
  }
}

TEST_F(EditBox, MenuCommandsActOnTheSelection) {
  Start("alpha beta", 0, 6);
  display_->SetClipboardText("old");
  edit->DoCommand(TEditCommand::Copy);
  EXPECT_EQ(display_->ClipboardText(), "alpha ");
  edit->DoCommand(TEditCommand::Delete);  // leaves the clipboard
  EXPECT_EQ(edit->Text(), "beta");
  EXPECT_EQ(display_->ClipboardText(), "alpha ");
  edit->DoCommand(TEditCommand::Undo);
  EXPECT_EQ(edit->Text(), "alpha beta");
  edit->DoCommand(TEditCommand::SelectAll);
  edit->DoCommand(TEditCommand::Cut);
  EXPECT_EQ(edit->Text(), "");
  EXPECT_EQ(display_->ClipboardText(), "alpha beta");
  // The first paste fills the empty box. The second inserts at the caret, which ends up after the
  // first paste.
  edit->DoCommand(TEditCommand::Paste);
  edit->DoCommand(TEditCommand::Paste);
  EXPECT_EQ(edit->Text(), "alpha betaalpha beta");
  edit->SetReadOnly(true);
  edit->SelectAll();
  edit->DoCommand(TEditCommand::Cut);  // not offered: nothing happens
  EXPECT_EQ(edit->Text(), "alpha betaalpha beta");
}

TEST_F(EditBox, DoubleClickSelectsAWordWithTheBlanksAfterIt) {
  struct Case {
    int character;  // -1: right of the text
    const char* selection;
  };
  // Character 7 is in "beta", giving "beta" plus its two blanks (6+6). Character 10 is a blank and
  // selects only the blanks (10+2). A point right of the text selects the last word, "gamma"
  // (12+5).
  const Case cases[] = {{7, "6+6"}, {0, "0+6"}, {14, "12+5"}, {10, "10+2"}, {-1, "12+5"}};
  TPoint o = edit->FormOrigin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    Start(kWords, 0, 0);
    int x = c.character < 0 ? edit->Width() - 10 : edit->CharacterMiddle(c.character);
    display_->DoubleClick(Window(), o.X + x, o.Y + 10);
    // The move comes after the double click with no button held, so it must not extend the
    // selection.
    display_->MouseMove(Window(), o.X + x + 1, o.Y + 10);  // the button is up: no drag
    Pump();
    EXPECT_EQ(Selection(), c.selection);
  }
  // A double click in an empty box leaves an empty selection at 0.
  Start("", 0, 0);
  display_->DoubleClick(Window(), o.X + 20, o.Y + 10);
  Pump();
  EXPECT_EQ(Selection(), "0+0");
}

}  // namespace
}  // namespace fw::test
