// The application's message queue: order, quit, paint requests, exceptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/Application.h"
#include "framework/core/Exception.h"

using namespace fw;

namespace {

// Each test starts from a fresh application and ends it, so windows and queued messages never
// carry over between tests.
class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { InitApplication(); }
  void TearDown() override { DoneApplication(); }
};

// Messages for different windows share one queue: the handlers see them in posting order, not
// grouped by window.
TEST_F(MessageLoopTest, PostedMessagesComeOutInOrderForAnyWindow) {
  std::vector<std::pair<int, uint32_t>> seen;
  HWND a = Application->AllocateHWnd([&](uint32_t m, WPARAM, LPARAM) { seen.push_back({1, m}); return 0; });
  HWND b = Application->AllocateHWnd([&](uint32_t m, WPARAM, LPARAM) { seen.push_back({2, m}); return 0; });
  Application->PostMessage(a, WM_USER + 1, 0, 0);
  Application->PostMessage(b, WM_USER + 2, 0, 0);
  Application->PostMessage(a, WM_USER + 3, 0, 0);
  TMsg msg;
  ASSERT_TRUE(Application->PeekMessage(msg, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);  // looking does not take it
  Application->ProcessMessages();
  EXPECT_EQ(seen, (std::vector<std::pair<int, uint32_t>>{{1, WM_USER + 1}, {2, WM_USER + 2}, {1, WM_USER + 3}}));
  // ProcessMessages empties the queue, so a removing peek afterwards finds nothing.
  EXPECT_FALSE(Application->PeekMessage(msg, PM_REMOVE));
}

TEST_F(MessageLoopTest, DestroyedWindowLosesItsPendingMessages) {
  int calls = 0;
  HWND a = Application->AllocateHWnd([&](uint32_t, WPARAM, LPARAM) { ++calls; return 0; });
  Application->PostMessage(a, WM_USER, 0, 0);
  // The message posted before deallocation is never delivered, and posting to the freed handle
  // returns false.
  Application->DeallocateHWnd(a);
  EXPECT_FALSE(Application->IsWindow(a));
  EXPECT_FALSE(Application->PostMessage(a, WM_USER, 0, 0));
  Application->ProcessMessages();
  EXPECT_EQ(calls, 0);
}

// Terminate from inside a handler does not drop what is already queued behind it; Run still
// delivers WM_USER + 1 and then returns.
TEST_F(MessageLoopTest, QuitComesAfterPostedMessagesAndEndsRun) {
  std::vector<uint32_t> seen;
  HWND a = Application->AllocateHWnd([&](uint32_t m, WPARAM, LPARAM) {
    seen.push_back(m);
    if (m == WM_USER) Application->Terminate();
    return 0;
  });
  Application->PostMessage(a, WM_USER, 0, 0);
  Application->PostMessage(a, WM_USER + 1, 0, 0);  // already queued: still delivered
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(seen, (std::vector<uint32_t>{WM_USER, WM_USER + 1}));
}

// Two invalidations give a single WM_PAINT, and it comes after the posted message although both
// invalidations came first.
TEST_F(MessageLoopTest, PaintRequestWaitsForAnEmptyQueueAndCoalesces) {
  std::vector<uint32_t> seen;
  HWND a = Application->AllocateHWnd([&](uint32_t m, WPARAM, LPARAM) { seen.push_back(m); return 0; });
  Application->InvalidateWindow(a);
  Application->InvalidateWindow(a);
  Application->PostMessage(a, WM_USER, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(seen, (std::vector<uint32_t>{WM_USER, WM_PAINT}));
}

// The first message throws; the loop hands the exception to OnException and still delivers the
// second message, so later ends at 1.
TEST_F(MessageLoopTest, ExceptionInAHandlerGoesToTheApplicationAndTheLoopGoesOn) {
  std::vector<std::string> reported;
  Application->OnException = [&](const std::exception& e) { reported.push_back(e.what()); };
  int later = 0;
  HWND a = Application->AllocateHWnd([&](uint32_t m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_USER) throw EConvertError("bad value");
    ++later;
    return 0;
  });
  Application->PostMessage(a, WM_USER, 0, 0);
  Application->PostMessage(a, WM_USER + 1, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(reported, std::vector<std::string>{"bad value"});
  EXPECT_EQ(later, 1);
}

TEST_F(MessageLoopTest, WaitMessageHonoursItsTimeout) {
  uint32_t start = TApplication::GetTickCount();
  // With nothing queued, WaitMessage returns false once the timeout passes; the check allows 5 ms
  // less than the 30 asked for.
  EXPECT_FALSE(Application->WaitMessage(30));
  EXPECT_GE(TApplication::GetTickCount() - start, 25u);
}

// Worked cases: empty stays empty; "abc" gains a full stop; text already ending in "." or "!" is
// kept; "?" still gains one; text ending in a line break is left as it is.
TEST(ErrorBoxText, FullStopRule) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""}, {"abc", "abc."}, {"abc.", "abc."}, {"abc!", "abc!"}, {"abc?", "abc?."}, {"a b\r\n", "a b\r\n"},
      {"10061: [10061] Connection refused", "10061: [10061] Connection refused."},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.in), c.out) << c.in;
}

}  // namespace
