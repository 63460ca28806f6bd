// The win32 backend's windows on a real (virtual) screen: Wine draws them on
// an Xvfb of the test's own (run-windowed-wine.sh).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/app/Application.h"
#include "framework/controls/Edit.h"
#include "framework/controls/Form.h"
#include "framework/platform/Display.h"
#include "Win32User.h"

namespace fw::test {
namespace {

// The context menu's window: a frameless topmost tool window owned by the
// form, shown without taking the activation from it, holding the mouse, so
// that a click far away closes it without choosing anything.
TEST(Win32ContextMenu, ShowsWithoutActivationAndAClickElsewhereClosesIt) {
  InitApplication();
  std::string error;
  auto backend = CreateNativeBackend(error);
  ASSERT_TRUE(backend) << error;
  TDisplayBackend& display = *backend;
  Application->SetBackend(std::move(backend));
  auto* form = Create<TForm>(Application);
  form->SetBounds(100, 100, 300, 100);
  auto* edit = Create<TEdit>(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 200, 21);
  form->Show();
  Application->ProcessMessages();
  edit->SetText("alpha beta");
  edit->SetFocus();
  edit->SetSelStart(3);
  uint64_t owner = display.NativeWindowId(form->Handle());
  ASSERT_NE(owner, 0u);

  TMenuUser user;  // finds the menu, looks at it, clicks far away
  PostRightClick(owner, 40, 20);
  bool closed = false;
  for (int turn = 0; turn < 250 && !closed; ++turn) {
    Application->ProcessMessages();  // the menu's own loop runs in here
    Application->WaitMessage(20);
    closed = user.Done() && !user.PopupVisible();
  }
  user.Join();
  const TSeenMenu& seen = user.Seen();
  ASSERT_NE(seen.popup, 0u) << "no menu showed";
  EXPECT_TRUE(closed);
  EXPECT_FALSE(seen.needed_the_fallback) << "the click elsewhere did not close the menu";
  EXPECT_EQ(seen.owner, owner);
  EXPECT_TRUE(seen.frameless_popup);
  EXPECT_TRUE(seen.topmost_tool_window);
  EXPECT_EQ(seen.capture, seen.popup);
  EXPECT_EQ(seen.active, owner) << "the menu took the activation from the form";
  EXPECT_EQ(ThreadCapture(), 0u);
  EXPECT_EQ(edit->SelStart(), 3);
  EXPECT_EQ(edit->SelLength(), 0);
  DoneApplication();
}

}  // namespace
}  // namespace fw::test
