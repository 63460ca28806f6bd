#pragma once
// A UDP socket on loopback for tests (127.0.0.1 unless another address of
// 127.0.0.0/8 is given, or one of 10.1.1.0/24 inside a network namespace
// without a default route): bound at once, closed with the object.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/platform/Socket.h"

namespace uwtest {

using TBytes = std::vector<uint8_t>;

struct TDatagram {
  TBytes Bytes;
  std::string Address;
  int Port = 0;
};

class TestUdpSocket {
 public:
  explicit TestUdpSocket(int port = 0, const std::string& address = "127.0.0.1");
  ~TestUdpSocket();
  TestUdpSocket(const TestUdpSocket&) = delete;
  TestUdpSocket& operator=(const TestUdpSocket&) = delete;

  int Port() const { return port_; }
  fw::net::TSocket Handle() const { return socket_; }
  void SendTo(const TBytes& bytes, const std::string& address, int port);
  void SendTo(const TBytes& bytes, int port) { SendTo(bytes, "127.0.0.1", port); }
  // False when nothing arrived within timeout_ms.
  bool Receive(TDatagram& datagram, int timeout_ms);

 private:
  fw::net::TSocket socket_;
  int port_ = 0;
};

// A port that was free a moment ago.
int FreeUdpPort();

}  // namespace uwtest
