/*
 * Ties one TftpWriteSession to one UDP socket and one client address. The constructor routes the
 * session's stored blocks and its completion into the StoredFile. OnReadable drains the socket and
 * feeds each datagram from the client to the session, and OnTick runs the session's time-out once
 * the deadline passes. Every answer goes through Answer, which sends it and re-arms the deadline
 * from the session's current time-out length.
 */
#include "tools/modem-sim/TftpTransfer.h"

#include <vector>

#include "tools/modem-sim/Log.h"

namespace modemsim {

using namespace fw::net;

namespace {

// Larger than any legal datagram (blksize 65464 + 4), so nothing is cut.
constexpr int kReceiveBuffer = 65536;

// The transfer ID check: both address and port must match the client that sent the request.
bool SamePeer(const TSockAddrIn& a, const TSockAddrIn& b) {
  return a.Address == b.Address && a.Port == b.Port;
}

std::string AddressText(const TSockAddrIn& a) {
  return InetNtoA(a.Address) + ":" + std::to_string(NToHS(a.Port));
}

}  // namespace

TftpTransfer::TftpTransfer(OwnedSocket socket, const TSockAddrIn& peer, std::string name,
                           std::unique_ptr<StoredFile> file, uint16_t block_size,
                           bool acknowledge_options, const TftpFault& fault)
    : socket_(std::move(socket)),
      peer_(peer),
      name_(std::move(name)),
      file_(std::move(file)),
      session_(block_size, acknowledge_options, fault) {
  // session_ is declared after file_, so it is destroyed first and its callbacks never outlive the
  // file they point at.
  StoredFile* f = file_.get();
  session_.OnBlock = [f](const uint8_t* data, size_t length) { f->Write(data, length); };
  session_.OnComplete = [f] { f->Commit(); };
}

std::string TftpTransfer::PeerText() const {
  return AddressText(peer_);
}

// Handle asks on every pass; the flag makes this true in only one of them.
bool TftpTransfer::TakeCompletion() {
  if (!session_.Completed() || completion_reported_) return false;
  completion_reported_ = true;
  return true;
}

void TftpTransfer::Start(Clock::time_point now) {
  Answer(session_.Start(), now);
}

void TftpTransfer::OnReadable(Clock::time_point now) {
  std::vector<uint8_t> buffer(kReceiveBuffer);
  // Reads until the socket would block or the session has closed; datagrams still queued after
  // Closed are not read.
  while (!Finished()) {
    TSockAddrIn from;
    int got = RecvFrom(socket_.Get(), buffer.data(), kReceiveBuffer, 0, &from);
    if (got < 0) {
      // Would-block means the queue is empty for now.
      if (WSAGetLastError() == WSAEWOULDBLOCK) return;
      LogLine(SocketFailureText("tftp " + name_ + ": receive"));
      return;
    }
    std::span<const uint8_t> datagram(buffer.data(), static_cast<size_t>(got));
    if (!SamePeer(from, peer_)) {
      // Someone else's packet on this transfer's port (RFC 1350 section 4):
      // tell them, and carry on with our client.
      SendTo(TftpPacket::Error(5, "Unknown transfer ID."), from);
      continue;
    }
    TftpSessionState before = session_.State();
    Bytes reply = session_.Receive(datagram);
    // A state change without a reply, such as entering Silent or closing on a client ERROR, still
    // re-arms the deadline with the new state's TimeoutMs; a stray datagram that changes nothing
    // leaves the deadline running.
    if (!reply.empty() || session_.State() != before) Answer(reply, now);
  }
}

void TftpTransfer::OnTick(Clock::time_point now) {
  // Only Answer moves the deadline, so a quiet client gets one Timeout per TimeoutMs.
  if (now < deadline_ || Finished()) return;
  Answer(session_.Timeout(), now);
}

void TftpTransfer::Answer(const Bytes& packet, Clock::time_point now) {
  if (!packet.empty()) SendTo(packet, peer_);
  // In Receiving the next time-out is now + 1000 ms; in Silent it is now + 10000 ms.
  deadline_ = now + std::chrono::milliseconds(session_.TimeoutMs());
}

void TftpTransfer::SendTo(const Bytes& packet, const TSockAddrIn& to) {
  // A failed send is only logged; in Receiving the retransmission time-out resends the reply.
  if (fw::net::SendTo(socket_.Get(), packet.data(), static_cast<int>(packet.size()), 0, to) < 0)
    LogLine(SocketFailureText("tftp " + name_ + ": send to " + AddressText(to)));
}

}  // namespace modemsim
