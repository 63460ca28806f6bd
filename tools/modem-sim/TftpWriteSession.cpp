/*
 * Each public entry point switches on state_ and returns the datagram to send. last_reply_ keeps
 * the latest ACK or OACK, so retransmissions and answers to duplicates resend it unchanged. Stored
 * blocks move expected_, blocks_stored_ and bytes_stored_ only after OnBlock succeeds, and Abort
 * and SetState record the outcome text that the service logs.
 */
#include "tools/modem-sim/TftpWriteSession.h"

#include "framework/core/Exception.h"

namespace modemsim {
namespace {

constexpr uint16_t kIllegalOperation = 4;
constexpr uint16_t kDiskFull = 3;
const char kIllegalOperationText[] = "Illegal TFTP operation.";
const char kDiskFullText[] = "Disk full or allocation exceeded.";

}  // namespace

TftpWriteSession::TftpWriteSession(uint16_t block_size, bool acknowledge_options, TftpFault fault)
    : block_size_(block_size),
      acknowledge_options_(acknowledge_options),
      fault_(std::move(fault)) {}

Bytes TftpWriteSession::Start() {
  // Start acts once; a later call sends nothing and leaves the state as it is.
  if (state_ != TftpSessionState::Idle) return {};
  // The OACK echoes the negotiated size, such as "1428"; without options the client starts on ACK
  // 0.
  last_reply_ = acknowledge_options_ ? TftpPacket::OptionAck("blksize", std::to_string(block_size_))
                                     : TftpPacket::Ack(0);
  SetState(TftpSessionState::Receiving);
  return last_reply_;
}

Bytes TftpWriteSession::Receive(std::span<const uint8_t> datagram) {
  switch (state_) {
    case TftpSessionState::Receiving:
      return ReceiveData(datagram);
    case TftpSessionState::Dallying: {
      // In Dallying, expected_ is one past the final block, so only a resend of that block gets
      // the final ACK again; anything else is ignored.
      bool repeat = TftpPacket::Opcode(datagram) == static_cast<uint16_t>(TftpOpcode::Data) &&
                    datagram.size() >= 4 && TftpPacket::Number(datagram) == uint16_t(expected_ - 1);
      if (repeat) ++duplicates_;
      return repeat ? last_reply_ : Bytes{};
    }
    case TftpSessionState::Idle:
    case TftpSessionState::Silent:
    case TftpSessionState::Closed:
      return {};
  }
  return {};
}

Bytes TftpWriteSession::ReceiveData(std::span<const uint8_t> datagram) {
  uint16_t opcode = TftpPacket::Opcode(datagram);
  if (opcode == static_cast<uint16_t>(TftpOpcode::Error)) {
    // Never answer an ERROR (RFC 1350): the client has given up.
    SetState(TftpSessionState::Closed, "client aborted: " + TftpPacket::ErrorText(datagram));
    return {};
  }
  // Any other opcode, or a DATA too short for its block number, ends the transfer with ERROR 4.
  if (opcode != static_cast<uint16_t>(TftpOpcode::Data) || datagram.size() < 4)
    return Abort(kIllegalOperation, kIllegalOperationText, "unexpected packet");
  std::span<const uint8_t> payload = datagram.subspan(4);
  // With blksize 512, a 513-byte payload aborts, while exactly 512 is a full block.
  if (payload.size() > block_size_)
    return Abort(kIllegalOperation, kIllegalOperationText, "block larger than blksize");
  uint16_t block = TftpPacket::Number(datagram);
  if (block == expected_) return AcceptBlock(block, payload);
  // blocks_stored_ > 0 keeps block 0 from counting as a duplicate before anything is stored, when
  // expected_ - 1 is 0. After a wrap, expected_ 0 makes 65535 the previous block.
  if (blocks_stored_ > 0 && block == uint16_t(expected_ - 1)) {
    // Our ACK was lost or late: acknowledge again, store nothing.
    ++duplicates_;
    return last_reply_;
  }
  return {};  // an older stray block: lock-step means the client resends the right one
}

Bytes TftpWriteSession::AcceptBlock(uint16_t block, std::span<const uint8_t> payload) {
  // blocks_stored_ counts blocks already accepted: with Blocks = 3, blocks 1 to 3 are stored and
  // the fourth trips the fault.
  if (FaultDue(TftpFaultKind::SilentAfter)) {
    SetState(TftpSessionState::Silent,
             "stopped answering after " + std::to_string(blocks_stored_) + " blocks (fault)");
    return {};
  }
  if (FaultDue(TftpFaultKind::ErrorAfter))
    return Abort(kDiskFull, kDiskFullText,
                 "disk full after " + std::to_string(blocks_stored_) + " blocks (fault)");
  // An upload of exactly kMaxFileBytes is still accepted.
  if (bytes_stored_ + payload.size() > kMaxFileBytes)
    return Abort(kDiskFull, kDiskFullText, "file larger than the modem's flash");
  // Any payload shorter than block_size_, an empty one included, is the last block, so a file that
  // is an exact multiple ends with a 0-byte block.
  bool last = payload.size() < block_size_;
  // Counters and expected_ move only after the callbacks succeed, so a failed write leaves them at
  // the last stored block and the client gets ERROR 3.
  try {
    if (OnBlock) OnBlock(payload.data(), payload.size());
    if (last && OnComplete) OnComplete();
  } catch (const fw::Exception& e) {
    return Abort(kDiskFull, kDiskFullText, e.Message());
  }
  ++blocks_stored_;
  bytes_stored_ += payload.size();
  // The cast wraps: block 65535 makes expected_ 0.
  expected_ = static_cast<uint16_t>(block + 1);
  // Progress resets the retransmission count, so the limit counts time-outs in a row.
  retransmits_ = 0;
  last_reply_ = TftpPacket::Ack(block);
  if (last) {
    completed_ = true;
    SetState(TftpSessionState::Dallying, "stored " + std::to_string(bytes_stored_) + " bytes");
  }
  return last_reply_;
}

Bytes TftpWriteSession::Timeout() {
  switch (state_) {
    case TftpSessionState::Receiving:
      // With kMaxRetransmits 5, the sixth time-out without progress closes the session.
      if (retransmits_ < kMaxRetransmits) {
        ++retransmits_;
        return last_reply_;
      }
      SetState(TftpSessionState::Closed,
               "gave up after " + std::to_string(kMaxRetransmits) + " retransmissions");
      return {};
    case TftpSessionState::Dallying:
    case TftpSessionState::Silent:
      // Closing keeps the outcome already recorded, such as "stored N bytes".
      SetState(TftpSessionState::Closed, outcome_);
      return {};
    case TftpSessionState::Idle:
    case TftpSessionState::Closed:
      return {};
  }
  return {};
}

int TftpWriteSession::TimeoutMs() const {
  // Silent waits 10 s before closing; every other state uses the 1 s retransmit interval.
  return state_ == TftpSessionState::Silent ? kSilentMs : kRetransmitMs;
}

Bytes TftpWriteSession::Abort(uint16_t code, const std::string& text, const std::string& why) {
  SetState(TftpSessionState::Closed, why);
  return TftpPacket::Error(code, text);
}

void TftpWriteSession::SetState(TftpSessionState state, std::string outcome) {
  state_ = state;
  // An empty outcome keeps the previous text, so a later plain state change never erases the
  // reason.
  if (!outcome.empty()) outcome_ = std::move(outcome);
}

bool TftpWriteSession::FaultDue(TftpFaultKind kind) const {
  return fault_.Kind == kind && blocks_stored_ >= fault_.Blocks;
}

}  // namespace modemsim
