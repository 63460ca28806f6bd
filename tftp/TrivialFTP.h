#pragma once
// A write-only TFTP client: sends a local file or stream to a TFTP server,
// one packet in flight, and reports progress through the work events.
#include <string>

#include "framework/core/Stream.h"
#include "tftp/socket/UDPClient.h"

namespace tftp {

enum TTFTPMode { tfNetAscii = 0, tfOctet = 1 };

class TTrivialFTP : public TUDPClient {
 public:
  explicit TTrivialFTP(fw::TComponent* owner);
  std::string ClassName() const override { return "TTrivialFTP"; }

  TTFTPMode TransferMode() const { return transfer_mode_; }
  void SetTransferMode(TTFTPMode value) { transfer_mode_ = value; }
  // Payload bytes asked for in the request's "blksize" option.
  int RequestedBlockSize() const { return requested_block_size_; }
  void SetRequestedBlockSize(int value) { requested_block_size_ = value; }
  // How often the last packet is sent again when its answer does not come.
  int MaxRetries() const { return max_retries_; }
  void SetMaxRetries(int value) { max_retries_ = value; }

  // "netascii" or "octet"; the data goes out unconverted in both modes.
  std::string TransferModeText() const;

  // Opens the file for reading (EFOpenError when it cannot be opened, before
  // any packet is sent), uploads it and closes it.
  void UploadFile(const std::string& local_name, const std::string& remote_name);
  // Sends the bytes from the stream's position to its end. Returns once the
  // server has acknowledged the final block; raises otherwise. Either way the
  // socket is closed afterwards and Active reads false.
  void UploadStream(fw::TStream& source, const std::string& remote_name);

  // What the last upload did, for a log: the block size agreed, DATA
  // packets sent (resends not counted), resends of any packet, its duration.
  struct TTransferReport {
    std::string Address;
    int BlockSize = 0;
    int BlocksSent = 0;
    int Resends = 0;
    int64_t Milliseconds = 0;
  };
  const TTransferReport& LastTransfer() const { return last_transfer_; }

  // Sender of the last datagram received; empty and 0 after a receive timed out.
  const std::string& PeerIP() const { return peer_ip_; }
  int PeerPort() const { return peer_port_; }

 private:
  void Transfer(fw::TStream& source, const std::string& remote_name);
  void RunTransfer(class TTFTPWriteTransfer& transfer);

  TTFTPMode transfer_mode_ = tfOctet;
  int requested_block_size_ = 1500;
  int max_retries_ = 5;
  int peer_port_ = 0;
  std::string peer_ip_;
  TTransferReport last_transfer_;
};

}  // namespace tftp
