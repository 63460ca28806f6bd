#pragma once
// The receiving side of one TFTP write transfer, free of I/O: datagrams and
// time-outs go in, the datagram to answer with comes out (empty: no answer).
// Received payload leaves through OnBlock; OnComplete runs at the last block,
// before it is acknowledged, so a client that sees the last ACK finds the file.
//
// State x event (one switch per event):
//   Receiving  DATA expected  -> store, ACK; a short block -> Dallying
//              DATA previous  -> ACK again (duplicate), nothing stored
//              time-out       -> send the last ACK/OACK again, at most 5 times, then Closed
//   Dallying   DATA last      -> ACK again (our last ACK was lost)
//              time-out       -> Closed (completed)
//   Silent     anything       -> no answer; time-out -> Closed
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "tools/modem-sim/TftpFault.h"
#include "tools/modem-sim/TftpPacket.h"

namespace modemsim {

enum class TftpSessionState { Idle, Receiving, Dallying, Silent, Closed };

class TftpWriteSession {
 public:
  static constexpr int kRetransmitMs = 1000;
  static constexpr int kMaxRetransmits = 5;
  static constexpr int kSilentMs = 10000;
  // A modem's flash is small; a larger upload is refused as "disk full".
  static constexpr uint64_t kMaxFileBytes = 64ull << 20;
  static constexpr uint16_t kDefaultBlockSize = 512;

  // block_size: the negotiated payload size; acknowledge_options: the first
  // answer is an OACK carrying "blksize" rather than ACK 0. Only the
  // after-N-blocks faults are the session's business.
  TftpWriteSession(uint16_t block_size, bool acknowledge_options, TftpFault fault);

  std::function<void(const uint8_t* data, size_t length)> OnBlock;  // may raise fw::Exception
  std::function<void()> OnComplete;                                 // may raise fw::Exception

  Bytes Start();
  Bytes Receive(std::span<const uint8_t> datagram);
  Bytes Timeout();
  // How long to wait for the next datagram before calling Timeout.
  int TimeoutMs() const;

  TftpSessionState State() const { return state_; }
  bool Completed() const { return completed_; }
  uint64_t BytesStored() const { return bytes_stored_; }
  uint32_t BlocksStored() const { return blocks_stored_; }
  uint32_t Duplicates() const { return duplicates_; }
  const std::string& Outcome() const { return outcome_; }

 private:
  Bytes ReceiveData(std::span<const uint8_t> datagram);
  Bytes AcceptBlock(uint16_t block, std::span<const uint8_t> payload);
  Bytes Abort(uint16_t code, const std::string& text, const std::string& why);
  void SetState(TftpSessionState state, std::string outcome = {});
  bool FaultDue(TftpFaultKind kind) const;

  uint16_t block_size_;
  bool acknowledge_options_;
  TftpFault fault_;
  TftpSessionState state_ = TftpSessionState::Idle;
  Bytes last_reply_;
  uint16_t expected_ = 1;  // wraps 65535 -> 0
  int retransmits_ = 0;
  uint64_t bytes_stored_ = 0;
  uint32_t blocks_stored_ = 0;
  uint32_t duplicates_ = 0;
  bool completed_ = false;
  std::string outcome_;
};

}  // namespace modemsim
