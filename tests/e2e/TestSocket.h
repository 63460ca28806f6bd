#pragma once
// A socket of the test on the loopback of its namespace: it stands in for a
// modem port to see whether anything arrives there.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace e2e {

constexpr uint32_t kModemAddress = 0x0A010101;  // 10.1.1.1

class TestSocket {
 public:
  TestSocket(int type, uint32_t address, uint16_t port) : fd_(::socket(AF_INET, type, 0)) {
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = Address(address, port);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~TestSocket() { ::close(fd_); }
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;
  static sockaddr_in Address(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
  }
  int Fd() const { return fd_; }
  bool Bound() const { return bound_; }
  // True when a datagram arrives within wait_ms.
  bool Receives(int wait_ms) const {
    timeval tv{wait_ms / 1000, (wait_ms % 1000) * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buffer[1024];
    return ::recv(fd_, buffer, sizeof buffer, 0) > 0;
  }

 private:
  int fd_;
  bool bound_ = false;
};

}  // namespace e2e
