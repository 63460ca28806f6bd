// Busy waits: input made while the program waits on something else is dropped,
// not replayed; a cancel request survives as the form's WM_CLOSE; paint is
// served; a modal box still takes input; the socket layer's blocking calls
// give the hook its turns.
#include <chrono>

#include "ControlsFixture.h"
#include "framework/app/BusyScope.h"
#include "framework/controls/BitBtn.h"
#include "framework/controls/Edit.h"
#include "tests/support/HeadlessInput.h"
#include "framework/controls/Label.h"
#include "framework/controls/MessageBox.h"
#include "framework/platform/Socket.h"

namespace fw::test {
namespace {

// The form is made the main form, so its close terminates the application and a kept cancel can be
// seen as Terminated; sink_ counts WM_USER as a message that is not input and must still flow.
class BusyTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Application->SetMainForm(form_);
    ok_ = MakeButton("OK", 10);
    cancel_ = MakeButton("Cancel", 100);
    cancel_->SetCancel(true);
    edit_ = Create<TEdit>(form_);
    edit_->SetParent(form_);
    edit_->SetBounds(10, 60, 120, 21);
    ShowForm();
    sink_ = Application->AllocateHWnd([this](uint32_t m, WPARAM, LPARAM) {
      if (m == WM_USER) ++posted_;
      return 0;
    });
  }
  // The sink window is freed before the fixture ends the application.
  void TearDown() override {
    Application->DeallocateHWnd(sink_);
    ControlsTest::TearDown();
  }
  TButton* MakeButton(const char* caption, int left) {
    auto* b = Create<TButton>(form_);
    b->SetParent(form_);
    b->SetBounds(left, 10, 75, 25);
    b->SetCaption(caption);
    b->OnClick = [this, b](TComponent*) { clicked_.push_back(b->Caption()); };
    return b;
  }
  // Queues a left click at the control's centre through the headless display; nothing reaches the
  // control until the loop runs.
  void QueueClick(TControl* c) {
    TPoint o = c->FormOrigin();
    display_->Click(Window(), o.X + c->Width() / 2, o.Y + c->Height() / 2);
  }

  TButton* ok_ = nullptr;
  TButton* cancel_ = nullptr;
  TEdit* edit_ = nullptr;
  HWND sink_ = 0;
  int posted_ = 0;
  std::vector<std::string> clicked_;
};

// Inside the scope the OK click, the typing and Enter are dropped, the posted WM_USER still
// arrives, and the Cancel click and Escape together become one WM_CLOSE of the main form.
TEST_F(BusyTest, InputIsDroppedButCancelBecomesCloseAndOtherMessagesFlow) {
  edit_->SetFocus();
  {
    TBusyScope busy;
    QueueClick(ok_);
    display_->TypeText(Window(), "abc");
    display_->KeyPress(Window(), VK_RETURN);
    Application->PostMessage(sink_, WM_USER, 0, 0);
    QueueClick(cancel_);
    display_->KeyPress(Window(), VK_ESCAPE);  // a second request: still one close
    Pump();
  }
  EXPECT_TRUE(clicked_.empty());
  EXPECT_EQ(edit_->Text(), "");
  EXPECT_EQ(posted_, 1);
  EXPECT_TRUE(Application->Terminated());  // the main form's close
}

// A click queued during the wait and still pending when the scope ends is dropped by the next
// Pump; afterwards Busy is false and a new click reaches OK.
TEST_F(BusyTest, InputLeftWhenTheWaitEndsIsDroppedThenInputWorksAgain) {
  {
    TBusyScope busy;
    QueueClick(ok_);
  }
  Pump();
  EXPECT_TRUE(clicked_.empty());
  EXPECT_FALSE(Application->Busy());
  Click(ok_);
  EXPECT_EQ(clicked_, std::vector<std::string>{"OK"});
}

// ServePaint presents the changed label but leaves the posted message and the Cancel click queued;
// the later Pump delivers the message and the close kept from the click, never the click itself.
TEST_F(BusyTest, ServePaintPaintsAndRunsNothingElse) {
  auto* label = Create<TLabel>(form_);
  label->SetParent(form_);
  label->SetBounds(10, 100, 200, 20);
  Pump();
  TBusyScope busy;
  int presents = display_->PresentCount(Window());
  label->SetCaption("Please wait");
  Application->PostMessage(sink_, WM_USER, 0, 0);
  QueueClick(cancel_);
  Application->ServePaint();
  EXPECT_GT(display_->PresentCount(Window()), presents);
  EXPECT_GT(CountOther(Bounds(10, 100, 200, 20), Background()), 0);
  EXPECT_EQ(posted_, 0);
  EXPECT_TRUE(clicked_.empty());
  EXPECT_FALSE(Application->Terminated());
  Pump();  // the close that was kept, and the posted message
  EXPECT_EQ(posted_, 1);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(clicked_.empty());
}

// A window uncovered during a wait is shown again from the form's bitmap
// then, not when the wait ends.
TEST_F(BusyTest, ServePaintPresentsWhatTheSystemLost) {
  Pump();
  TBusyScope busy;
  int presents = display_->PresentCount(Window());
  Application->PostMessage(sink_, WM_USER, 0, 0);
  Application->PostMessage(Window(), CM_EXPOSE, static_cast<WPARAM>(MakeLParam(0, 0)), MakeLParam(50, 40));
  Application->ServePaint();
  // Exactly one present during ServePaint, and the Pump after it presents nothing more.
  EXPECT_EQ(display_->PresentCount(Window()), presents + 1);
  EXPECT_EQ(posted_, 0);
  Pump();
  EXPECT_EQ(posted_, 1);
  EXPECT_EQ(display_->PresentCount(Window()), presents + 1);
}

TEST_F(BusyTest, MessageBoxInsideABusyWaitTakesItsClick) {
  TBusyScope busy;
  // The modal hook clicks OK in the box, so MessageBox returns IDOK while the scope is still
  // active; a click queued on the form afterwards is still dropped.
  display_->OnModalLoop = [this](HWND modal) { ClickButtonByCaption(*display_, modal, "OK"); };
  EXPECT_EQ(MessageBox("Upload failed", "Title", MB_OK), IDOK);
  EXPECT_TRUE(Application->Busy());
  QueueClick(ok_);
  Pump();
  EXPECT_TRUE(clicked_.empty());
}

// The pause and the socket layer's waits give the hook its turns.
TEST_F(BusyTest, BlockingCallsGiveTheHookTurns) {
  // A bound datagram socket that nothing sends to, so Select can only time out after its 200 ms.
  net::TSocket s = net::Socket(net::AF_INET_, net::SOCK_DGRAM_, 0);
  ASSERT_NE(s, net::INVALID_SOCKET);
  ASSERT_EQ(net::Bind(s, net::MakeAddress(net::InetAddr("127.0.0.1"), 0)), 0);
  int turns = 0;
  // SetBlockingHook returns the hook it replaces, which is put back at the end of the test.
  net::TBlockingHook outer = net::SetBlockingHook([&turns] { ++turns; });
  std::vector<net::TSocket> read{s};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(net::Select(&read, nullptr, nullptr, 200), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  // Over the 200 ms wait the hook must have run at least five times.
  EXPECT_GE(turns, 5);
  net::CloseSocket(s);
  turns = 0;
  EXPECT_EQ(net::GetHostByName("localhost"), net::HToNL(0x7F000001));
  // An empty host name resolves to 0.
  EXPECT_EQ(net::GetHostByName(""), 0u);
  net::SetBlockingHook(std::move(outer));
}

// PauseServingPaint presents the changed caption during its 60 ms pause, while the busy scope is
// active.
TEST_F(BusyTest, PauseServesPaint) {
  auto* label = Create<TLabel>(form_);
  label->SetParent(form_);
  label->SetBounds(10, 100, 200, 20);
  Pump();
  TBusyScope busy;
  label->SetCaption("Please wait");
  int presents = display_->PresentCount(Window());
  Application->PauseServingPaint(60);
  EXPECT_GT(display_->PresentCount(Window()), presents);
}

}  // namespace
}  // namespace fw::test
