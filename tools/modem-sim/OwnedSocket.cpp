/*
 * Gives each socket handle exactly one owner. Moves hand the handle over and leave the source
 * invalid, and copies are deleted, so only one object ever closes a handle. OpenBound creates,
 * configures and binds a non-blocking socket and raises errors that name the purpose. If any step
 * throws, the local owner closes the half-built socket.
 */
#include "tools/modem-sim/OwnedSocket.h"

#include <utility>

#include "tools/modem-sim/SimErrors.h"

namespace modemsim {

using namespace fw::net;

OwnedSocket::OwnedSocket(OwnedSocket&& other) noexcept
    : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}

// The self-check keeps a self-move from closing the socket it is about to keep.
OwnedSocket& OwnedSocket::operator=(OwnedSocket&& other) noexcept {
  if (this != &other) {
    Reset();
    socket_ = std::exchange(other.socket_, INVALID_SOCKET);
  }
  return *this;
}

void OwnedSocket::Reset() {
  if (Valid()) CloseSocket(socket_);
  socket_ = INVALID_SOCKET;
}

// Reports the port the system actually chose after binding to port 0, or 0 if the query fails.
uint16_t OwnedSocket::LocalPort() const {
  TSockAddrIn bound;
  if (GetSockName(socket_, &bound) != 0) return 0;
  return NToHS(bound.Port);
}

OwnedSocket OwnedSocket::OpenBound(int type, uint32_t address, uint16_t port,
                                   const std::string& purpose) {
  // If a later step throws, the destructor of s closes the handle.
  OwnedSocket s(Socket(AF_INET_, type, 0));
  if (!s.Valid()) throw ESimSocketError(SocketFailureText(purpose + ": socket"));
  if (type == SOCK_STREAM_) {
    // A restarted modem must get its port back at once, not after TIME_WAIT.
    int on = 1;
    SetSockOpt(s.Get(), SOL_SOCKET_, SO_REUSEADDR_, &on, sizeof(on));
  }
  if (Bind(s.Get(), MakeAddress(address, port)) != 0)
    throw ESimSocketError(
        SocketFailureText(purpose + ": bind " + InetNtoA(address) + ":" + std::to_string(port)));
  if (SetNonBlocking(s.Get(), true) != 0)
    throw ESimSocketError(SocketFailureText(purpose + ": non-blocking mode"));
  return s;
}

std::string SocketFailureText(const std::string& what) {
  return what + ": Socket Error # " + std::to_string(WSAGetLastError());
}

}  // namespace modemsim
