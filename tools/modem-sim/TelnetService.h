#pragma once
// The modem's Telnet side: a listener whose every client gets the greeting.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/platform/Socket.h"
#include "tools/modem-sim/Greeting.h"
#include "tools/modem-sim/OwnedSocket.h"
#include "tools/modem-sim/TelnetConnection.h"

namespace modemsim {

class TelnetService {
 public:
  // Clients beyond this are accepted and closed at once.
  static constexpr size_t kMaxConnections = 32;

  // Listens on address:port (network-order address); raises ESimSocketError.
  TelnetService(uint32_t address, uint16_t port, Greeting greeting);

  uint16_t Port() const { return port_; }
  void AddSockets(std::vector<fw::net::TSocket>& read) const;
  Clock::time_point NextDeadline(Clock::time_point limit) const;
  void Handle(const std::vector<fw::net::TSocket>& readable, Clock::time_point now);

 private:
  void AcceptAll(Clock::time_point now);

  OwnedSocket listener_;
  uint16_t port_ = 0;
  Greeting greeting_;
  std::vector<std::unique_ptr<TelnetConnection>> connections_;
};

}  // namespace modemsim
