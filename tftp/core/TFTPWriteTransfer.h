#pragma once
// The packet rules of one TFTP write transfer (RFC 1350, options of RFC 2347
// and the block size of RFC 2348), free of I/O: the caller feeds received
// datagrams and time-outs in, packets to send come out through OnSend, and
// each DATA block built is reported through OnProgress.
//
// Call order: Start once; then Datagram / Oversized / Timeout until
// Finished() is true or a call raises. Calls out of order raise
// ETFTPException "Transfer not running".
//
//   client                               server
//   WRQ  name 0 mode 0 "blksize" 0 n 0 -->  port 69
//        <-- OACK "blksize" 0 v 0  (or ACK 0: 512-byte blocks)   new port
//   DATA 1 ----------------------------->
//        <-- ACK 1
//   ...  the last DATA is shorter than a full block (empty after an exact multiple)
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/Stream.h"

namespace tftp {

enum class TTransferState { Idle, Requesting, Sending, Finished, Failed };

enum class TDatagramOutcome {
  Ignored,   // keep waiting for the same packet's answer
  Advanced,  // a new packet went out: its wait starts now
  Finished,  // the final block was acknowledged
};

class TTFTPWriteTransfer {
 public:
  using TSendEvent =
      std::function<void(const std::string& address, int port, const std::vector<uint8_t>& bytes)>;
  using TProgressEvent = std::function<void(int length)>;

  static constexpr int DefaultBlockSize = 512;
  static constexpr int MinBlockSize = 8;       // RFC 2348
  static constexpr int MaxBlockSize = 65464;   // RFC 2348
  // The largest ERROR or OACK a partner may send: RFC 1350's 512-byte
  // segment plus the header (RFC 2347 keeps option packets within 512 bytes).
  static constexpr int MaxControlPacket = 516;

  TTFTPWriteTransfer(fw::TStream& source, std::string remote_name, std::string mode_text,
                     int requested_block_size, int max_retries);

  TSendEvent OnSend;
  TProgressEvent OnProgress;

  // Sends the write request to the server's address and port. The first
  // answer must come from that address, from any port (RFC 1350: the server
  // answers from a port of its own). When the request went to a broadcast
  // address no answer can come from it, so whoever answers first becomes
  // the partner.
  void Start(const std::string& address, int port, bool broadcast = false);
  // One received datagram and its sender (addresses are compared by value). Raises for an ERROR packet of the
  // partner and for an unusable block size; any other sender is told ERROR 5
  // and otherwise ignored.
  TDatagramOutcome Datagram(const uint8_t* data, size_t length, const std::string& address,
                            int port);
  // A datagram too large for the receive buffer came from this sender: true
  // when it is the partner's (the transfer has failed), false when a stranger
  // sent it (it has been told so).
  bool Oversized(const std::string& address, int port);
  // The wait for an answer ran out: the last packet goes out again, or after
  // MaxRetries resends ETFTPException "Timeout" (the partner is told so).
  void Timeout();
  // The client gives up for a reason of its own (a local error): a partner
  // that is still waiting is sent one ERROR with code 0 and the text, so it
  // stops waiting out its own retries. Nothing is sent when the partner
  // ended the transfer itself or has been told already.
  void Abandon(const std::string& text);

  // What the transfer did, for the support log.
  int BlocksSent() const { return blocks_sent_; }
  int Resends() const { return resends_; }

  TTransferState State() const { return state_; }
  bool Finished() const { return state_ == TTransferState::Finished; }
  // A full DATA packet: block size plus the 4-byte header.
  int BufferSize() const { return block_size_ + 4; }
  // Receive buffer for the answers: a small agreed block size must not make
  // the partner's ERROR text or a repeated OACK too long to read.
  int ReceiveSize() const { return std::max(BufferSize(), MaxControlPacket); }
  int BlockSize() const { return block_size_; }
  const std::vector<uint8_t>& CurrentPacket() const { return current_packet_; }
  const std::string& PartnerAddress() const { return partner_address_; }
  int PartnerPort() const { return partner_port_; }

 private:
  bool FromPartner(const std::string& address, int port) const;
  void FixPartner(const std::string& address, int port);
  void RejectStranger(const std::string& address, int port);
  void SendCourtesy(const std::string& address, int port, const std::vector<uint8_t>& bytes);
  TDatagramOutcome FirstAnswer(uint16_t opcode, const uint8_t* data, size_t length,
                               const std::string& address, int port);
  TDatagramOutcome Acknowledged(uint16_t block);
  void ApplyOptionAck(const uint8_t* data, size_t length);
  [[noreturn]] void RefuseOptions(const std::string& text);
  void SendNextBlock();
  void SendCurrent();
  void SetState(TTransferState state) { state_ = state; }
  void RequireRunning() const;

  fw::TStream& source_;
  std::string remote_name_;
  std::string mode_text_;
  int requested_block_size_;
  int max_retries_;

  TTransferState state_ = TTransferState::Idle;
  int block_size_ = DefaultBlockSize;
  int64_t bytes_left_ = 0;
  uint16_t current_block_ = 0;  // number of the last block sent, 0 for the request
  bool final_ = false;
  int retries_ = 0;
  std::vector<uint8_t> current_packet_;
  std::string server_address_;
  int server_port_ = 0;
  bool broadcast_ = false;
  bool partner_fixed_ = false;
  bool partner_told_ = false;  // the partner ended the transfer or was sent an ERROR
  int blocks_sent_ = 0;
  int resends_ = 0;
  std::string partner_address_;
  int partner_port_ = 0;
};

}  // namespace tftp
