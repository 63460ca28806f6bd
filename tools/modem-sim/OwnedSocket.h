#pragma once
// A socket handle that closes itself: every socket of the modem has one owner.
#include <cstdint>
#include <string>

#include "framework/platform/Socket.h"

namespace modemsim {

class OwnedSocket {
 public:
  OwnedSocket() = default;
  explicit OwnedSocket(fw::net::TSocket socket) : socket_(socket) {}
  ~OwnedSocket() { Reset(); }
  OwnedSocket(OwnedSocket&& other) noexcept;
  OwnedSocket& operator=(OwnedSocket&& other) noexcept;
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;

  // A non-blocking socket of the given type (SOCK_STREAM_ or SOCK_DGRAM_)
  // bound to address (network order) and port (host order; 0 = any).
  // Raises ESimSocketError naming `purpose` when a call fails.
  static OwnedSocket OpenBound(int type, uint32_t address, uint16_t port,
                               const std::string& purpose);

  fw::net::TSocket Get() const { return socket_; }
  bool Valid() const { return socket_ != fw::net::INVALID_SOCKET; }
  uint16_t LocalPort() const;  // host order; 0 when unknown
  void Reset();

 private:
  fw::net::TSocket socket_ = fw::net::INVALID_SOCKET;
};

// "what: Socket Error # code" with the last Winsock code.
std::string SocketFailureText(const std::string& what);

}  // namespace modemsim
