// A connect that is never answered, in asynchronous mode: the socket layer
// ends it after kConnectGiveUpMs with 10060 as the connect notification's
// error, on every platform (the system below would try for two minutes).
// Runs in a network namespace of its own (dropping-namespace.sh) where
// 10.1.2.1 drops connection requests without an answer; elsewhere it skips.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/app/Application.h"
#include "framework/platform/Socket.h"

using namespace fw;
using namespace fw::net;

namespace {

constexpr uint32_t kSocketMessage = WM_USER + 102;

struct Note {
  int event;
  int error;
};

TEST(ConnectGiveUp, UnansweredConnectEndsWith10060AfterTheGiveUpTime) {
  if (!std::getenv("UW_DROPPING_ADDRESS")) GTEST_SKIP() << "needs dropping-namespace.sh";
  InitApplication();
  std::vector<Note> notes;
  HWND window = Application->AllocateHWnd([&](uint32_t m, WPARAM, LPARAM l) -> LRESULT {
    if (m == kSocketMessage) notes.push_back({LoWord(l), HiWord(l)});
    return 0;
  });
  TSocket s = Socket(AF_INET_, SOCK_STREAM_, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  ASSERT_EQ(AsyncSelect(s, window, kSocketMessage, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE), 0);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Connect(s, MakeAddress(InetAddr(std::getenv("UW_DROPPING_ADDRESS")), 23)), SOCKET_ERROR);
  ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  // An unbounded wait: the layer itself must end it when the time is up.
  while (notes.empty()) {
    Application->WaitMessage(-1);
    Application->ProcessMessages();
  }
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::printf("gave up after %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_GE(took.count(), kConnectGiveUpMs - 2000);
  EXPECT_LT(took.count(), kConnectGiveUpMs + 4000);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].event, FD_CONNECT);
  EXPECT_EQ(notes[0].error, WSAETIMEDOUT);

  // Nothing follows: neither write nor close for a connect that never was.
  Application->WaitMessage(1000);
  Application->ProcessMessages();
  EXPECT_EQ(notes.size(), 1u);
  EXPECT_EQ(CloseSocket(s), 0);
  DoneApplication();
}

}  // namespace
