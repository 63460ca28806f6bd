#pragma once
// One write transfer on the wire: its own UDP socket (the server's transfer
// ID, RFC 1350 section 4), the client's address, the session and the file.
#include <chrono>
#include <memory>
#include <string>

#include "framework/platform/Socket.h"
#include "tools/modem-sim/OwnedSocket.h"
#include "tools/modem-sim/StoredFile.h"
#include "tools/modem-sim/TftpWriteSession.h"

namespace modemsim {

using Clock = std::chrono::steady_clock;

class TftpTransfer {
 public:
  TftpTransfer(OwnedSocket socket, const fw::net::TSockAddrIn& peer, std::string name,
               std::unique_ptr<StoredFile> file, uint16_t block_size, bool acknowledge_options,
               const TftpFault& fault);
  TftpTransfer(const TftpTransfer&) = delete;
  TftpTransfer& operator=(const TftpTransfer&) = delete;

  void Start(Clock::time_point now);
  void OnReadable(Clock::time_point now);
  void OnTick(Clock::time_point now);  // runs the time-out once the deadline has passed

  fw::net::TSocket Socket() const { return socket_.Get(); }
  uint16_t LocalPort() const { return socket_.LocalPort(); }
  // True once per transfer, when its file has been stored.
  bool TakeCompletion();
  Clock::time_point Deadline() const { return deadline_; }
  bool Finished() const { return session_.State() == TftpSessionState::Closed; }
  const TftpWriteSession& Session() const { return session_; }
  const std::string& Name() const { return name_; }
  const fw::net::TSockAddrIn& Peer() const { return peer_; }
  std::string PeerText() const;

 private:
  void Answer(const Bytes& packet, Clock::time_point now);
  void SendTo(const Bytes& packet, const fw::net::TSockAddrIn& to);

  OwnedSocket socket_;
  fw::net::TSockAddrIn peer_;
  std::string name_;
  std::unique_ptr<StoredFile> file_;
  TftpWriteSession session_;
  Clock::time_point deadline_;
  bool completion_reported_ = false;
};

}  // namespace modemsim
