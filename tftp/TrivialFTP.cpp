#include "tftp/TrivialFTP.h"

#include <chrono>
#include <vector>

#include "framework/platform/FileRoutines.h"
#include "tftp/core/NetExceptions.h"
#include "tftp/core/TFTPWriteTransfer.h"

namespace tftp {

namespace {

using TClock = std::chrono::steady_clock;

// Each packet sent gets ReceiveTimeout for its answer; datagrams that do not
// move the transfer on do not extend that wait. A negative timeout waits
// without limit.
class TAnswerDeadline {
 public:
  explicit TAnswerDeadline(int timeout_ms) : timeout_ms_(timeout_ms) { Restart(); }
  void Restart() { deadline_ = TClock::now() + std::chrono::milliseconds(timeout_ms_); }
  // Milliseconds left, rounded up; 0 once the wait is over; -2 without limit.
  int Remaining() const {
    if (timeout_ms_ < 0) return -2;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }

 private:
  int timeout_ms_;
  TClock::time_point deadline_;
};

}  // namespace

TTrivialFTP::TTrivialFTP(fw::TComponent* owner) : TUDPClient(owner) {
  SetPort(69);
  SetReceiveTimeout(4000);
}

std::string TTrivialFTP::TransferModeText() const {
  return transfer_mode_ == tfNetAscii ? "netascii" : "octet";
}

void TTrivialFTP::UploadFile(const std::string& local_name, const std::string& remote_name) {
  fw::TFileStream file(fw::ExpandFileName(local_name), fw::fmOpenRead);
  UploadStream(file, remote_name);
}

void TTrivialFTP::UploadStream(fw::TStream& source, const std::string& remote_name) {
  int64_t size = source.Size() - source.Position();
  WorkBegin(wmWrite, static_cast<int>(size));
  SetBufferSize(516);
  try {
    Transfer(source, remote_name);
  } catch (...) {
    WorkEnd(wmWrite);
    CloseSocket();
    throw;
  }
  WorkEnd(wmWrite);
  CloseSocket();
}

void TTrivialFTP::Transfer(fw::TStream& source, const std::string& remote_name) {
  last_transfer_ = {};
  std::string address = GlobalStack()->ResolveHostAddress(Host());
  last_transfer_.Address = address;
  TTFTPWriteTransfer transfer(source, remote_name, TransferModeText(), requested_block_size_,
                              max_retries_);
  transfer.OnSend = [this](const std::string& to, int port, const std::vector<uint8_t>& bytes) {
    SocketHandle()->SendDatagram(to, port, bytes.data(), static_cast<int>(bytes.size()));
  };
  transfer.OnProgress = [this](int length) { WorkProgress(wmWrite, length); };

  TClock::time_point started = TClock::now();
  auto report = [&] {
    last_transfer_.BlockSize = transfer.PartnerPort() != 0 ? transfer.BlockSize() : 0;
    last_transfer_.BlocksSent = transfer.BlocksSent();
    last_transfer_.Resends = transfer.Resends();
    last_transfer_.Milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - started).count();
  };
  // A request sent to a broadcast address is answered from the server's own
  // address, so then any host may answer first.
  bool broadcast = BroadcastEnabled() && GlobalStack()->IsBroadcastAddress(address);
  try {
    transfer.Start(address, Port(), broadcast);
    RunTransfer(transfer);
  } catch (const std::exception& e) {
    report();
    // Our own reason to stop (a local error, the source failing): the
    // server must not wait out its retries for a packet that never comes.
    std::string text = e.what();
    transfer.Abandon(text.substr(0, 100));
    throw;
  }
  report();
}

void TTrivialFTP::RunTransfer(TTFTPWriteTransfer& transfer) {
  TAnswerDeadline deadline(ReceiveTimeout());
  std::vector<uint8_t> buffer;
  while (!transfer.Finished()) {
    SetBufferSize(transfer.BufferSize());
    buffer.resize(static_cast<size_t>(transfer.ReceiveSize()));
    int wait = deadline.Remaining();
    int count = 0;
    if (wait == 0) {
      peer_ip_.clear();
      peer_port_ = 0;
    } else {
      try {
        count = ReceiveInto(buffer.data(), transfer.ReceiveSize(), peer_ip_, peer_port_, wait);
      } catch (const ESocketError& e) {
        // Too long for the buffer: fatal from the partner, a stranger is told off.
        if (e.ErrorCode() != fw::net::WSAEMSGSIZE || transfer.Oversized(peer_ip_, peer_port_)) throw;
        continue;
      }
    }
    if (count == 0 && peer_ip_.empty()) {
      transfer.Timeout();
      deadline.Restart();
      continue;
    }
    TDatagramOutcome outcome =
        transfer.Datagram(buffer.data(), static_cast<size_t>(count), peer_ip_, peer_port_);
    if (outcome == TDatagramOutcome::Advanced) deadline.Restart();
  }
}

}  // namespace tftp
