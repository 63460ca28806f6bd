// Socket notifications as window messages, on loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/Application.h"
#include "framework/platform/Socket.h"

using namespace fw;
using namespace fw::net;

namespace {

// Message number the socket notifications are posted with. The window procedure records only this
// one.
constexpr uint32_t kSocketMessage = WM_USER + 101;

struct Note {
  int event;
  int error;
};

// Each test gets a fresh application and a window whose procedure appends one Note per socket
// message: the event from the low word of the lparam, the error from the high word. Sockets passed
// through Track are closed in TearDown, before the application is done.
class AsyncSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    window_ = Application->AllocateHWnd([this](uint32_t m, WPARAM, LPARAM l) -> LRESULT {
      if (m == kSocketMessage) notes_.push_back({LoWord(l), HiWord(l)});
      return 0;
    });
  }
  void TearDown() override {
    for (TSocket s : sockets_) CloseSocket(s);
    DoneApplication();
  }

  TSocket Track(TSocket s) {
    sockets_.push_back(s);
    return s;
  }

  // A listening socket on a free loopback port.
  TSocket Listener(uint16_t& port) {
    TSocket l = Track(Socket(AF_INET_, SOCK_STREAM_, 0));
    EXPECT_EQ(Bind(l, MakeAddress(InetAddr("127.0.0.1"), 0)), 0);
    EXPECT_EQ(Listen(l, 4), 0);
    TSockAddrIn a;
    // Binding to port 0 lets the system pick a free port. GetSockName reads it back, and NToHS
    // puts it in host order for the caller.
    GetSockName(l, &a);
    port = NToHS(a.Port);
    return l;
  }

  TSocket AsyncClient(uint16_t port) {
    TSocket c = Track(Socket(AF_INET_, SOCK_STREAM_, 0));
    // AsyncSelect is registered before Connect, so the connect's outcome arrives as a note. A
    // nonblocking connect may return WSAEWOULDBLOCK and finish later.
    EXPECT_EQ(AsyncSelect(c, window_, kSocketMessage, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE), 0);
    int rc = Connect(c, MakeAddress(InetAddr("127.0.0.1"), port));
    EXPECT_TRUE(rc == 0 || WSAGetLastError() == WSAEWOULDBLOCK) << WSAGetLastError();
    return c;
  }

  // Pumps until a note with `event` arrives or the limit passes.
  bool PumpUntil(int event, int limit_ms = 3000) {
    uint32_t start = TApplication::GetTickCount();
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps past zero.
    while (TApplication::GetTickCount() - start < static_cast<uint32_t>(limit_ms)) {
      // The notes are checked before each wait, so an event recorded earlier returns at once.
      for (const Note& n : notes_)
        if (n.event == event) return true;
      // Waits up to 20 ms for a message, then dispatches what came, which is how notes_ grows.
      Application->WaitMessage(20);
      Application->ProcessMessages();
    }
    return false;
  }

  int Count(int event) const {
    int n = 0;
    for (const Note& note : notes_) n += note.event == event;
    return n;
  }

  HWND window_ = 0;
  std::vector<Note> notes_;
  std::vector<TSocket> sockets_;
};

TEST_F(AsyncSelectTest, RefusedConnectNotifiesConnectWith10061) {
  uint16_t port;
  TSocket l = Listener(port);
  CloseSocket(l);  // nothing listens there any more
  // Cleared so TearDown does not close l a second time.
  sockets_.clear();
  AsyncClient(port);
  ASSERT_TRUE(PumpUntil(FD_CONNECT));
  // The first note must be the connect, carrying the refusal, and no write note may follow.
  EXPECT_EQ(notes_.front().event, FD_CONNECT);
  EXPECT_EQ(notes_.front().error, WSAECONNREFUSED);
  EXPECT_EQ(Count(FD_WRITE), 0);
}

TEST_F(AsyncSelectTest, AcceptedConnectNotifiesConnectThenWrite) {
  uint16_t port;
  TSocket l = Listener(port);
  AsyncClient(port);
  ASSERT_TRUE(PumpUntil(FD_WRITE));
  ASSERT_GE(notes_.size(), 2u);
  EXPECT_EQ(notes_[0].event, FD_CONNECT);
  EXPECT_EQ(notes_[0].error, 0);
  EXPECT_EQ(notes_[1].event, FD_WRITE);
  // Taking the pending connection tracks it, so TearDown closes it too.
  Track(Accept(l, nullptr));
}

TEST_F(AsyncSelectTest, ReadIsNotifiedOncePerBurstAndAgainAfterTheNextReceive) {
  uint16_t port;
  TSocket l = Listener(port);
  TSocket c = AsyncClient(port);
  ASSERT_TRUE(PumpUntil(FD_CONNECT));
  TSocket server = Track(Accept(l, nullptr));
  ASSERT_EQ(Send(server, "hello", 5, 0), 5);
  ASSERT_TRUE(PumpUntil(FD_READ));
  // A second burst before any read must not add a read note. Only a receive re-arms the
  // notification.
  ASSERT_EQ(Send(server, "world", 5, 0), 5);  // more data before anything was read
  Application->WaitMessage(100);
  Application->ProcessMessages();
  EXPECT_EQ(Count(FD_READ), 1);
  char buffer[4];
  ASSERT_EQ(Recv(c, buffer, sizeof buffer, 0), 4);  // data is left: notified again
  notes_.clear();
  ASSERT_TRUE(PumpUntil(FD_READ));
  char rest[16];
  // 10 bytes were sent and 4 read, so 6 remain.
  EXPECT_EQ(Recv(c, rest, sizeof rest, 0), 6);
  notes_.clear();
  Application->WaitMessage(100);
  Application->ProcessMessages();
  // After a read that empties the socket, no further read note is posted.
  EXPECT_EQ(Count(FD_READ), 0);  // nothing left, nothing notified
}

TEST_F(AsyncSelectTest, CloseIsNotifiedAfterThePeerClosesWithTheDataStillReadable) {
  uint16_t port;
  TSocket l = Listener(port);
  TSocket c = AsyncClient(port);
  ASSERT_TRUE(PumpUntil(FD_CONNECT));
  // Not tracked, because the test closes it itself below.
  TSocket server = Accept(l, nullptr);
  ASSERT_EQ(Send(server, "bye", 3, 0), 3);
  CloseSocket(server);
  char buffer[16];
  auto expect_bye = [&] {
    EXPECT_EQ(Recv(c, buffer, sizeof buffer, 0), 3);
    EXPECT_EQ(std::string(buffer, 3), "bye");
  };
  // Wine posts the close only once the data is read (whether Windows does
  // the same cannot be checked here): the data is never lost.
  const bool close_after_read = SocketProvider() == TSocketProvider::Wine;
  if (close_after_read) {
    ASSERT_TRUE(PumpUntil(FD_READ));
    expect_bye();
  }
  ASSERT_TRUE(PumpUntil(FD_CLOSE));
  EXPECT_EQ(Count(FD_CLOSE), 1);
  for (const Note& n : notes_)
    if (n.event == FD_CLOSE) {
      EXPECT_EQ(n.error, 0);
    }
  // Elsewhere the close may be noted first, and the data is read only after it.
  if (!close_after_read) expect_bye();
  // Once the data is gone, Recv returns 0 for the peer's orderly end.
  EXPECT_EQ(Recv(c, buffer, sizeof buffer, 0), 0);
}

TEST_F(AsyncSelectTest, ResetByPeerIsNotifiedAsCloseWith10054) {
  uint16_t port;
  TSocket l = Listener(port);
  TSocket c = AsyncClient(port);
  ASSERT_TRUE(PumpUntil(FD_CONNECT));
  TSocket server = Accept(l, nullptr);
  ASSERT_EQ(Send(c, "x", 1, 0), 1);
  TLinger abortive{1, 0};
  // Linger on with a zero timeout makes the close abortive, a reset instead of an orderly
  // shutdown.
  ASSERT_EQ(SetSockOpt(server, SOL_SOCKET_, SO_LINGER_, &abortive, sizeof abortive), 0);
  CloseSocket(server);
  ASSERT_TRUE(PumpUntil(FD_CLOSE));
  // Wine reports an abortive close by the peer as an orderly one (error 0).
  const int reset = SocketProvider() == TSocketProvider::Wine ? 0 : WSAECONNRESET;
  for (const Note& n : notes_)
    if (n.event == FD_CLOSE) {
      EXPECT_EQ(n.error, reset);
    }
}

TEST_F(AsyncSelectTest, ErrorsCarryWinsockCodes) {
  TSocket s = Track(Socket(AF_INET_, SOCK_STREAM_, 0));
  char b;
  // s was never connected, so the send must fail.
  EXPECT_EQ(Send(s, "x", 1, 0), SOCKET_ERROR);
  // Wine answers a send on a never-connected stream socket with 10054.
  EXPECT_EQ(WSAGetLastError(), SocketProvider() == TSocketProvider::Wine ? WSAECONNRESET : WSAENOTCONN);
  // -5 is not a socket handle.
  EXPECT_EQ(Recv(-5, &b, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  // The address family 99 is not supported, so no socket is made.
  EXPECT_EQ(Socket(99, SOCK_STREAM_, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
}

TEST_F(AsyncSelectTest, OversizedDatagramIsCutAndReportedTooLong) {
  TSocket rx = Track(Socket(AF_INET_, SOCK_DGRAM_, 0));
  ASSERT_EQ(Bind(rx, MakeAddress(InetAddr("127.0.0.1"), 0)), 0);
  TSockAddrIn a;
  GetSockName(rx, &a);
  TSocket tx = Track(Socket(AF_INET_, SOCK_DGRAM_, 0));
  std::string big(100, 'z');
  ASSERT_EQ(SendTo(tx, big.data(), 100, 0, a), 100);
  char small[10];
  TSockAddrIn from;
  // A 100-byte datagram into a 10-byte buffer fails with WSAEMSGSIZE, yet the sender's address is
  // still filled in.
  EXPECT_EQ(RecvFrom(rx, small, sizeof small, 0, &from), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  EXPECT_EQ(InetNtoA(from.Address), "127.0.0.1");
}

}  // namespace
