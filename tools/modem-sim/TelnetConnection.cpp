/*
 * Sends one client its greeting on schedule and ignores anything the client sends. The constructor
 * turns the segments into pending sends with absolute due times. OnTick sends the due segments in
 * order and keeps a cursor for partial sends. It ends with an abortive close when a segment asks
 * for one. The connection counts as closed once its socket is released, whether by the client, an
 * error or a reset.
 */
#include "tools/modem-sim/TelnetConnection.h"

#include <algorithm>

#include "tools/modem-sim/Log.h"

namespace modemsim {

using namespace fw::net;

namespace {
// A send that would block is tried again after this pause.
constexpr auto kSendRetry = std::chrono::milliseconds(20);
}  // namespace

TelnetConnection::TelnetConnection(OwnedSocket socket, std::string peer,
                                   std::vector<Greeting::Segment> segments,
                                   Clock::time_point accepted)
    : socket_(std::move(socket)), peer_(std::move(peer)) {
  // Each delay counts from acceptance, not from the previous segment.
  for (Greeting::Segment& s : segments)
    pending_.push_back(
        Pending{std::move(s.Bytes), accepted + std::chrono::milliseconds(s.DelayMs), 0, s.ResetAfter});
}

void TelnetConnection::OnReadable() {
  char buffer[1024];
  // The loop drains the non-blocking socket until it would block.
  for (;;) {
    int got = Recv(socket_.Get(), buffer, sizeof(buffer), 0);
    if (got > 0) continue;  // the modem ignores what the client types
    if (got == 0) return Close("closed by the client");
    if (WSAGetLastError() == WSAEWOULDBLOCK) return;
    return Close(SocketFailureText("receive"));
  }
}

void TelnetConnection::OnTick(Clock::time_point now) {
  // Segments go out strictly in order; one that is only partly sent holds back the ones after it.
  while (!Closed() && next_ < pending_.size() && pending_[next_].Due <= now) {
    Pending& p = pending_[next_];
    // Reached only with empty Bytes, so a reset-only segment resets without sending anything.
    if (p.Sent == p.Bytes.size() && p.ResetAfter) return Reset();
    int sent =
        Send(socket_.Get(), p.Bytes.data() + p.Sent, static_cast<int>(p.Bytes.size() - p.Sent), 0);
    if (sent < 0) {
      if (WSAGetLastError() != WSAEWOULDBLOCK) return Close(SocketFailureText("send"));
      // Moving Due 20 ms ahead makes NextDeadline wake the loop for the retry.
      p.Due = now + kSendRetry;
      return;
    }
    p.Sent += static_cast<size_t>(sent);
    if (p.Sent == p.Bytes.size() && p.ResetAfter) return Reset();
    // After a partial send next_ stays put and the loop sends the rest at once.
    if (p.Sent == p.Bytes.size()) ++next_;
  }
}

Clock::time_point TelnetConnection::NextDeadline(Clock::time_point limit) const {
  if (Closed() || next_ >= pending_.size()) return limit;
  return std::min(limit, pending_[next_].Due);
}

void TelnetConnection::Reset() {
  // Linger on with a zero timeout makes the close send a reset.
  TLinger abort_on_close{1, 0};
  SetSockOpt(socket_.Get(), SOL_SOCKET_, SO_LINGER_, &abort_on_close, sizeof abort_on_close);
  Close("reset on purpose");
}

void TelnetConnection::Close(const std::string& why) {
  LogLine("telnet: " + peer_ + " " + why);
  socket_.Reset();
}

}  // namespace modemsim
