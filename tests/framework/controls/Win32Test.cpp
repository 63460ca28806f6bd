// The win32 backend's clipboard, under the system's own clipboard: what an
// edit box copies is there as UTF-16 and comes back as the same cp1252 text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/app/Application.h"
#include "framework/controls/Edit.h"
#include "framework/controls/Form.h"
#include "framework/platform/Display.h"

namespace fw::test {
namespace {

TEST(Win32Clipboard, CopiedTextPastesBackUnchanged) {
  InitApplication();
  std::string error;
  auto backend = CreateNativeBackend(error);
  ASSERT_TRUE(backend) << error;
  Application->SetBackend(std::move(backend));
  auto* form = Create<TForm>(Application);
  form->SetBounds(0, 0, 300, 100);
  auto* from = Create<TEdit>(form);
  from->SetParent(form);
  auto* to = Create<TEdit>(form);
  to->SetParent(form);
  to->SetTop(40);
  form->Show();
  Application->ProcessMessages();
  from->SetText("caf\xe9 \x80 end");  // cp1252: e acute, the euro sign
  from->SelectAll();
  from->CopyToClipboard();
  to->PasteFromClipboard();
  EXPECT_EQ(to->Text(), "caf\xe9 \x80 end");
  from->SetSelStart(0);
  from->SetSelLength(3);
  from->CutToClipboard();
  to->SetText("");
  to->PasteFromClipboard();
  EXPECT_EQ(to->Text(), "caf");
  DoneApplication();
}

}  // namespace
}  // namespace fw::test
