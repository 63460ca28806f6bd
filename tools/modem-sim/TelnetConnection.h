#pragma once
// One accepted Telnet client: it gets the greeting, segment by segment on its
// schedule; whatever it sends is read and dropped; it ends when the client
// closes.
#include <chrono>
#include <string>
#include <vector>

#include "framework/platform/Socket.h"
#include "tools/modem-sim/Greeting.h"
#include "tools/modem-sim/OwnedSocket.h"

namespace modemsim {

using Clock = std::chrono::steady_clock;

class TelnetConnection {
 public:
  TelnetConnection(OwnedSocket socket, std::string peer, std::vector<Greeting::Segment> segments,
                   Clock::time_point accepted);

  void OnReadable();
  void OnTick(Clock::time_point now);  // sends the segments that are due
  bool Closed() const { return !socket_.Valid(); }
  fw::net::TSocket Socket() const { return socket_.Get(); }
  // When the next segment is due; `limit` when nothing is pending.
  Clock::time_point NextDeadline(Clock::time_point limit) const;

 private:
  struct Pending {
    std::string Bytes;
    Clock::time_point Due;
    size_t Sent = 0;  // cursor: a send may take only part of it
    bool ResetAfter = false;
  };
  void Close(const std::string& why);
  // An abortive close: the client sees a reset, not an orderly end.
  void Reset();

  OwnedSocket socket_;
  std::string peer_;
  std::vector<Pending> pending_;
  size_t next_ = 0;
};

}  // namespace modemsim
