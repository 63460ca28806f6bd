#include "tftp/core/TFTPWriteTransfer.h"

#include <algorithm>

#include "framework/core/IPv4Address.h"
#include "framework/core/SysUtils.h"
#include "tftp/core/TFTPExceptions.h"
#include "tftp/core/TFTPPacket.h"

namespace tftp {

using TBytes = std::vector<uint8_t>;

using packet::Append16;
using packet::BuildError;
using packet::BuildRequest;
using packet::Read16;
using packet::ReadText;
using packet::RaiseTftpError;
using packet::opACK;
using packet::opDATA;
using packet::opERROR;
using packet::opOACK;
using packet::errOptionNegotiation;
using packet::errUnknownTransferID;

TTFTPWriteTransfer::TTFTPWriteTransfer(fw::TStream& source, std::string remote_name,
                                       std::string mode_text, int requested_block_size,
                                       int max_retries)
    : source_(source),
      remote_name_(std::move(remote_name)),
      mode_text_(std::move(mode_text)),
      requested_block_size_(requested_block_size),
      max_retries_(max_retries) {}

void TTFTPWriteTransfer::Start(const std::string& address, int port, bool broadcast) {
  if (state_ != TTransferState::Idle) throw ETFTPException("Transfer already started");
  server_address_ = address;
  server_port_ = port;
  broadcast_ = broadcast;
  bytes_left_ = std::max<int64_t>(0, source_.Size() - source_.Position());
  current_block_ = 0;
  final_ = false;
  retries_ = 0;
  current_packet_ = BuildRequest(remote_name_, mode_text_, requested_block_size_);
  SetState(TTransferState::Requesting);
  SendCurrent();
}

TDatagramOutcome TTFTPWriteTransfer::Datagram(const uint8_t* data, size_t length,
                                              const std::string& address, int port) {
  RequireRunning();
  // Too short to hold an opcode and a block number or error code.
  if (length < 4) return TDatagramOutcome::Ignored;
  uint16_t opcode = Read16(data);
  if (!FromPartner(address, port)) {
    // RFC 1350: tell a stranger, but never answer an ERROR with an ERROR.
    if (opcode != opERROR) RejectStranger(address, port);
    return TDatagramOutcome::Ignored;
  }
  if (opcode == opERROR) {
    SetState(TTransferState::Failed);
    partner_told_ = true;
    RaiseTftpError(data, length);
  }
  switch (state_) {
    case TTransferState::Requesting:
      return FirstAnswer(opcode, data, length, address, port);
    case TTransferState::Sending:
      return opcode == opACK ? Acknowledged(Read16(data + 2)) : TDatagramOutcome::Ignored;
    default:
      return TDatagramOutcome::Ignored;
  }
}

TDatagramOutcome TTFTPWriteTransfer::FirstAnswer(uint16_t opcode, const uint8_t* data,
                                                 size_t length, const std::string& address,
                                                 int port) {
  // Only an OACK or an ACK of the request starts the data flow; the sender
  // of that answer is the partner for the rest of the transfer.
  if (opcode == opOACK) {
    FixPartner(address, port);
    ApplyOptionAck(data, length);
  } else if (opcode == opACK && Read16(data + 2) == 0) {
    FixPartner(address, port);
    block_size_ = DefaultBlockSize;
  } else {
    return TDatagramOutcome::Ignored;
  }
  SetState(TTransferState::Sending);
  SendNextBlock();
  return TDatagramOutcome::Advanced;
}

TDatagramOutcome TTFTPWriteTransfer::Acknowledged(uint16_t block) {
  // Only the acknowledgement of the block in flight moves on; a repeated one
  // of an earlier block is dropped, so duplicates cannot multiply
  // (RFC 1123 4.2.3.1).
  if (block != current_block_) return TDatagramOutcome::Ignored;
  if (final_) {
    SetState(TTransferState::Finished);
    return TDatagramOutcome::Finished;
  }
  SendNextBlock();
  return TDatagramOutcome::Advanced;
}

void TTFTPWriteTransfer::ApplyOptionAck(const uint8_t* data, size_t length) {
  block_size_ = DefaultBlockSize;
  size_t pos = 2;
  while (pos < length) {
    std::string name = ReadText(data, length, pos);
    std::string value = ReadText(data, length, pos);
    if (!fw::SameText(name, "blksize")) continue;  // options we did not ask for
    int32_t size = 0;
    if (!fw::TryStrToInt(value, size) || size < MinBlockSize || size > requested_block_size_ ||
        size > MaxBlockSize)
      RefuseOptions(fw::Format("Unacceptable block size '%s'", {value}));
    block_size_ = size;
  }
}

void TTFTPWriteTransfer::RefuseOptions(const std::string& text) {
  SetState(TTransferState::Failed);
  partner_told_ = true;
  SendCourtesy(partner_address_, partner_port_, BuildError(errOptionNegotiation, text));
  throw ETFTPOptionNegotiationFailed(text);
}

void TTFTPWriteTransfer::SendCourtesy(const std::string& address, int port, const TBytes& bytes) {
  // An ERROR we send is a courtesy: failing to deliver it must neither end
  // the transfer nor hide the reason it ends.
  try {
    if (OnSend) OnSend(address, port, bytes);
  } catch (const fw::Exception&) {
  }
}

bool TTFTPWriteTransfer::Oversized(const std::string& address, int port) {
  RequireRunning();
  if (!FromPartner(address, port)) {
    RejectStranger(address, port);
    return false;
  }
  SetState(TTransferState::Failed);
  partner_told_ = true;  // its datagram was unreadable: nothing sensible to answer
  return true;
}

void TTFTPWriteTransfer::Timeout() {
  RequireRunning();
  if (retries_ >= max_retries_) {
    Abandon("Timeout");
    throw ETFTPException("Timeout");
  }
  ++retries_;
  ++resends_;
  SendCurrent();
}

void TTFTPWriteTransfer::Abandon(const std::string& text) {
  bool waiting = partner_fixed_ && !partner_told_ && state_ != TTransferState::Finished;
  SetState(TTransferState::Failed);
  if (!waiting) return;
  partner_told_ = true;
  SendCourtesy(partner_address_, partner_port_, BuildError(0, text));
}

bool TTFTPWriteTransfer::FromPartner(const std::string& address, int port) const {
  // By value: the same host may be written in more than one way.
  if (partner_fixed_) return port == partner_port_ && fw::SameAddress(address, partner_address_);
  // Before the first answer only the host the request went to may speak, so
  // a third host cannot take the transfer over by answering sooner.
  return broadcast_ || fw::SameAddress(address, server_address_);
}

void TTFTPWriteTransfer::FixPartner(const std::string& address, int port) {
  partner_fixed_ = true;
  partner_address_ = address;
  partner_port_ = port;
}

void TTFTPWriteTransfer::RejectStranger(const std::string& address, int port) {
  SendCourtesy(address, port, BuildError(errUnknownTransferID, "Unknown transfer ID"));
}

void TTFTPWriteTransfer::SendNextBlock() {
  int length = static_cast<int>(std::min<int64_t>(block_size_, bytes_left_));
  uint16_t block = static_cast<uint16_t>(current_block_ + 1);  // 65535 is followed by 0
  std::vector<uint8_t> packet;
  packet.reserve(static_cast<size_t>(length) + 4);
  Append16(packet, opDATA);
  Append16(packet, block);
  packet.resize(static_cast<size_t>(length) + 4);
  if (length > 0) source_.ReadBuffer(packet.data() + 4, length);
  bytes_left_ -= length;
  if (OnProgress) OnProgress(length);
  final_ = length < block_size_;
  current_block_ = block;
  current_packet_ = std::move(packet);
  retries_ = 0;
  ++blocks_sent_;
  SendCurrent();
}

void TTFTPWriteTransfer::SendCurrent() {
  if (!OnSend) return;
  if (state_ == TTransferState::Requesting)
    OnSend(server_address_, server_port_, current_packet_);
  else
    OnSend(partner_address_, partner_port_, current_packet_);
}

void TTFTPWriteTransfer::RequireRunning() const {
  if (state_ != TTransferState::Requesting && state_ != TTransferState::Sending)
    throw ETFTPException("Transfer not running");
}

}  // namespace tftp
