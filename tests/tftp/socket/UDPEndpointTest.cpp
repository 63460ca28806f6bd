// The network component base and the datagram endpoint, against real
// loopback sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/udp-relay/TestUdpSocket.h"
#include "tftp/core/NetExceptions.h"
#include "tftp/socket/UDPClient.h"

using namespace tftp;
using uwtest::TDatagram;
using uwtest::TestUdpSocket;

namespace {

// Records each work event as text, with the mode as a number and the count, in the order they
// fire.
struct WorkLog {
  std::vector<std::string> events;
  void Attach(TNetComponent& c) {
    c.OnWorkBegin = [this](TNetComponent*, TWorkMode m, int max) {
      events.push_back("begin " + std::to_string(m) + " " + std::to_string(max));
    };
    c.OnWork = [this](TNetComponent*, TWorkMode m, int n) {
      events.push_back("work " + std::to_string(m) + " " + std::to_string(n));
    };
    c.OnWorkEnd = [this](TNetComponent*, TWorkMode m) {
      events.push_back("end " + std::to_string(m));
    };
  }
};

// Reads SO_BROADCAST from the endpoint's open socket. A non-zero value means broadcast is on.
bool BroadcastOption(TUDPBase& endpoint) {
  int value = 0, length = sizeof(value);
  fw::net::GetSockOpt(endpoint.SocketHandle()->Handle(), fw::net::SOL_SOCKET_,
                      fw::net::SO_BROADCAST_, &value, &length);
  return value != 0;
}

}  // namespace

// Only the outermost WorkBegin fires an event, and its 250 is the maximum reported. Each
// WorkProgress adds to a running total and reports it, even for a zero step, giving 100, 100 and
// 150. Progress before WorkBegin or in an idle mode fires nothing, and end fires only when the
// level returns to 0.
TEST(NetComponentTest, WorkEventsCountLevelsAndRunningTotals) {
  TNetComponent c(nullptr);
  WorkLog log;
  log.Attach(c);
  c.WorkProgress(wmWrite, 5);  // before WorkBegin: nothing
  c.WorkBegin(wmWrite, 250);
  c.WorkBegin(wmWrite, 999);  // nested: no event
  c.WorkProgress(wmWrite, 100);
  c.WorkProgress(wmWrite, 0);
  c.WorkProgress(wmWrite, 50);
  c.WorkProgress(wmRead, 7);  // other mode is idle
  c.WorkEnd(wmWrite);
  c.WorkEnd(wmWrite);
  EXPECT_EQ(log.events, (std::vector<std::string>{"begin 1 250", "work 1 100", "work 1 100",
                                                  "work 1 150", "end 1"}));
  EXPECT_EQ(c.WorkLevel(wmWrite), 0);
}

// When nothing arrives within the time-out, ReceivePacket returns empty text and clears ip and
// port, which are out parameters.
TEST(UDPEndpointTest, ReceivePacketTimesOutWithEmptyPeer) {
  TUDPClient client(nullptr);
  client.SetReceiveTimeout(50);
  std::string ip = "x";
  int port = 9;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.ReceivePacket(ip, port), "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
  EXPECT_EQ(ip, "");
  EXPECT_EQ(port, 0);
}

// LOCALHOST resolves to 127.0.0.1. The peer replies to the port the client sent from, and
// ReceivePacket reports the sender's address and port.
TEST(UDPEndpointTest, SendToLocalhostAndReceiveReplyWithSender) {
  TestUdpSocket peer;
  TUDPClient client(nullptr);
  client.SetHost("LOCALHOST");
  client.SetPort(peer.Port());
  client.SetReceiveTimeout(-2);  // without limit: the reply comes later
  client.SendToTarget("ping");
  TDatagram got;
  ASSERT_TRUE(peer.Receive(got, 1000));
  EXPECT_EQ(std::string(got.Bytes.begin(), got.Bytes.end()), "ping");
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peer.SendTo({'p', 'o', 'n', 'g'}, got.Port);
  });
  std::string ip;
  int port = 0;
  EXPECT_EQ(client.ReceivePacket(ip, port), "pong");
  later.join();
  EXPECT_EQ(ip, "127.0.0.1");
  EXPECT_EQ(port, peer.Port());
}

// A 100-byte datagram into a 16-byte buffer raises the "Message too long." error. The sender's
// port is still written to port before the throw.
TEST(UDPEndpointTest, OversizedDatagramRaisesMessageTooLongWithSender) {
  TestUdpSocket peer;
  TUDPClient client(nullptr);
  client.SetBufferSize(16);
  client.SetReceiveTimeout(1000);
  client.SendToHost("127.0.0.1", peer.Port(), "hello");
  TDatagram got;
  ASSERT_TRUE(peer.Receive(got, 1000));
  peer.SendTo(uwtest::TBytes(100, 'x'), got.Port);
  std::string ip;
  int port = 0;
  try {
    client.ReceivePacket(ip, port);
    FAIL();
  } catch (const ESocketError& e) {
    EXPECT_EQ(e.ErrorCode(), 10040);
    EXPECT_EQ(e.Message(), "Socket Error # 10040\r\nMessage too long.");
  }
  EXPECT_EQ(port, peer.Port());
  EXPECT_TRUE(client.Active());  // an exception leaves the socket open
}

// 70000 bytes is more than one datagram can carry, so SendToHost throws EPackageSizeTooBig.
TEST(UDPEndpointTest, DatagramTooLargeToSend) {
  TUDPClient client(nullptr);
  std::string huge(70000, 'x');
  EXPECT_THROW(client.SendToHost("127.0.0.1", 9, huge), EPackageSizeTooBig);
}

TEST(UDPEndpointTest, ActiveAndBroadcastFollowTheStoredSettingsOrder) {
  TUDPClient client(nullptr);
  client.BeginLoading();
  client.SetActive(true);  // kept only
  EXPECT_TRUE(client.Active());
  client.SetBroadcastEnabled(true);  // Active reads true: the socket opens now
  fw::net::TSocket opened = client.SocketHandle()->Handle();
  client.EndLoading();
  EXPECT_TRUE(client.Active());
  // EndLoading keeps the socket already opened instead of opening another.
  EXPECT_EQ(client.SocketHandle()->Handle(), opened);
  EXPECT_TRUE(BroadcastOption(client));
  client.SetActive(false);
  EXPECT_FALSE(client.Active());
}

// Broadcast set on an inactive endpoint is applied when the socket opens, and on an active one it
// changes the open socket at once.
TEST(UDPEndpointTest, BroadcastOnInactiveEndpointAppliesAtNextOpen) {
  TUDPClient client(nullptr);
  client.SetBroadcastEnabled(true);
  EXPECT_FALSE(client.Active());
  client.SetActive(true);
  EXPECT_TRUE(BroadcastOption(client));
  client.SetBroadcastEnabled(false);
  EXPECT_FALSE(BroadcastOption(client));
}

// Sending on a closed endpoint opens a new socket and delivers the datagram.
TEST(UDPEndpointTest, SendOnClosedSocketOpensANewOne) {
  TestUdpSocket peer;
  TUDPClient client(nullptr);
  client.SetActive(true);
  client.CloseSocket();
  EXPECT_FALSE(client.Active());
  client.SendToHost("127.0.0.1", peer.Port(), "again");
  EXPECT_TRUE(client.Active());
  TDatagram got;
  EXPECT_TRUE(peer.Receive(got, 1000));
}

// A default TSocketHandle has no socket, and waiting on it throws EConnClosedGracefully.
TEST(UDPEndpointTest, WaitOnClosedSocketIsClosedGracefully) {
  TSocketHandle handle;
  try {
    handle.WaitReadable(10);
    FAIL();
  } catch (const EConnClosedGracefully& e) {
    EXPECT_EQ(e.Message(), "Connection Closed Gracefully.");
  }
}
