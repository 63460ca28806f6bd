#pragma once
// A datagram endpoint with one socket that opens on demand. It never binds:
// the platform picks the local port at the first send.
#include <cstdint>
#include <memory>
#include <string>

#include "tftp/socket/NetComponent.h"
#include "tftp/socket/SocketHandle.h"

namespace tftp {

class TUDPBase : public TNetComponent {
 public:
  explicit TUDPBase(fw::TComponent* owner);
  ~TUDPBase() override;
  std::string ClassName() const override { return "TUDPBase"; }

  // While loading, Active is only stored and applied when loading ends.
  virtual bool Active() const;
  void SetActive(bool value);
  int BufferSize() const { return buffer_size_; }
  void SetBufferSize(int value) { buffer_size_ = value; }
  bool BroadcastEnabled() const { return broadcast_enabled_; }
  void SetBroadcastEnabled(bool value);

  // The handle object, created if needed, with its socket open.
  virtual TSocketHandle* SocketHandle();
  virtual void CloseSocketHandle();
  // Closes the socket but keeps the handle object; Active then reads false.
  void CloseSocket();
  void ApplyBroadcastFlag(bool enabled, TSocketHandle* handle = nullptr);

  // Receives one datagram of at most size bytes. Returns 0 with an empty
  // address and port 0 when nothing arrived within timeout_ms (-1: use
  // ReceiveTimeout, -2: no limit). A failed receive raises ESocketError,
  // after address and port have been written.
  int ReceiveInto(void* buffer, int size, std::string& peer_ip, int& peer_port,
                  int timeout_ms = -1);
  // The datagram as bytes; empty when nothing arrived in time.
  std::string ReceivePacket(std::string& peer_ip, int& peer_port, int timeout_ms = -1);
  void SendToHost(const std::string& host, int port, const std::string& bytes);
  void SendToHost(const std::string& host, int port, const void* bytes, int count);

 protected:
  void Loaded() override;
  virtual void BroadcastChanged();

  // The target and wait settings that TUDPClient publishes.
  std::string host_;
  int port_ = 0;
  int receive_timeout_ = -2;

 private:
  std::unique_ptr<TSocketHandle> socket_handle_;
  int buffer_size_ = 8192;
  bool stored_active_ = false;
  bool broadcast_enabled_ = false;
};

}  // namespace tftp
