#pragma once
// The modem's TFTP server: requests arrive on the well-known port, each write
// transfer then runs on a fresh UDP socket of its own (RFC 1350 section 4).
// Only writes are served; read requests are refused.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/platform/Socket.h"
#include "tools/modem-sim/OwnedSocket.h"
#include "tools/modem-sim/TftpFault.h"
#include "tools/modem-sim/TftpRequest.h"
#include "tools/modem-sim/TftpTransfer.h"

namespace modemsim {

class TftpWriteService {
 public:
  // Simultaneous transfers beyond this are turned away.
  static constexpr size_t kMaxTransfers = 8;

  // Binds address:port (network-order address); raises ESimSocketError.
  TftpWriteService(uint32_t address, uint16_t port, std::filesystem::path store, TftpFault fault);

  // Fired once per transfer whose file was stored.
  std::function<void(const std::string& name, uint64_t bytes)> OnUploadDone;

  uint16_t Port() const { return port_; }
  void AddSockets(std::vector<fw::net::TSocket>& read) const;
  Clock::time_point NextDeadline(Clock::time_point limit) const;
  // Serves the readable sockets among `readable`, then the expired time-outs.
  void Handle(const std::vector<fw::net::TSocket>& readable, Clock::time_point now);
  size_t ActiveTransfers() const { return transfers_.size(); }

 private:
  void ServeRequests(Clock::time_point now);
  void ServeRequest(std::span<const uint8_t> datagram, const fw::net::TSockAddrIn& from,
                    Clock::time_point now);
  bool AwaitingFirstBlock(const fw::net::TSockAddrIn& peer) const;
  void StartTransfer(const TftpRequest& request, const fw::net::TSockAddrIn& from,
                     Clock::time_point now);
  // An answer to a request that opens no transfer still comes from a fresh
  // port, as every answer of a real server does.
  void Refuse(const fw::net::TSockAddrIn& to, uint16_t code, const std::string& text,
              const std::string& why);
  void ReportCompletion(const TftpTransfer& transfer);
  void RemoveFinished();

  uint32_t address_;
  OwnedSocket socket_;
  uint16_t port_ = 0;
  std::filesystem::path store_;
  TftpFault fault_;
  std::vector<std::unique_ptr<TftpTransfer>> transfers_;
};

}  // namespace modemsim
