/*
 * Listens for Telnet clients and owns one TelnetConnection for each. The loop calls AddSockets,
 * NextDeadline and then Handle in turn. Handle first accepts every waiting client, each of which
 * gets its greeting segments and an immediate first send. It then feeds readable sockets and ticks
 * to each connection and drops the closed ones. Over kMaxConnections, a client is accepted and
 * closed without a greeting.
 */
#include "tools/modem-sim/TelnetService.h"

#include <algorithm>
#include <string>

#include "tools/modem-sim/Log.h"
#include "tools/modem-sim/SimErrors.h"

namespace modemsim {

using namespace fw::net;

namespace {

constexpr int kBacklog = 8;

bool Contains(const std::vector<TSocket>& list, TSocket s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

TelnetService::TelnetService(uint32_t address, uint16_t port, Greeting greeting)
    : listener_(OwnedSocket::OpenBound(SOCK_STREAM_, address, port, "telnet")),
      greeting_(greeting) {
  // The port is read after listen, so a requested port of 0 reports the port actually chosen.
  if (Listen(listener_.Get(), kBacklog) != 0)
    throw ESimSocketError(SocketFailureText("telnet: listen"));
  port_ = listener_.LocalPort();
}

void TelnetService::AddSockets(std::vector<TSocket>& read) const {
  read.push_back(listener_.Get());
  for (const auto& c : connections_) read.push_back(c->Socket());
}

Clock::time_point TelnetService::NextDeadline(Clock::time_point limit) const {
  for (const auto& c : connections_) limit = c->NextDeadline(limit);
  return limit;
}

void TelnetService::Handle(const std::vector<TSocket>& readable, Clock::time_point now) {
  // New clients are accepted first, so they are in the list before the pass.
  if (Contains(readable, listener_.Get())) AcceptAll(now);
  for (const auto& c : connections_) {
    if (!c->Closed() && Contains(readable, c->Socket())) c->OnReadable();
    // Ticks every connection; OnTick does nothing once a connection is closed.
    c->OnTick(now);
  }
  // Closed connections are removed only after the loop, so the iteration is not disturbed.
  std::erase_if(connections_, [](const auto& c) { return c->Closed(); });
}

void TelnetService::AcceptAll(Clock::time_point now) {
  // Accepts until the listener would block, taking a whole burst of clients in one pass.
  for (;;) {
    TSockAddrIn peer;
    OwnedSocket client(Accept(listener_.Get(), &peer));
    if (!client.Valid()) {
      if (WSAGetLastError() != WSAEWOULDBLOCK) LogLine(SocketFailureText("telnet: accept"));
      return;
    }
    std::string who = InetNtoA(peer.Address) + ":" + std::to_string(NToHS(peer.Port));
    // For example, the 33rd client is accepted and turned away; leaving this iteration destroys
    // client, which closes it.
    if (connections_.size() >= kMaxConnections) {
      LogLine("telnet: " + who + " turned away, too many connections");
      continue;
    }
    if (SetNonBlocking(client.Get(), true) != 0) {
      LogLine(SocketFailureText("telnet: non-blocking mode for " + who));
      continue;
    }
    LogLine("telnet: connection from " + who + ", greeting " +
            Greeting::KindText(greeting_.Kind()));
    auto connection =
        std::make_unique<TelnetConnection>(std::move(client), who, greeting_.Segments(), now);
    connection->OnTick(now);  // the option requests and banner go out at once
    connections_.push_back(std::move(connection));
  }
}

}  // namespace modemsim
