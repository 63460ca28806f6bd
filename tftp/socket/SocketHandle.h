#pragma once
// One socket with the local and peer address that belong to it, and the
// socket-level operations the datagram endpoint needs.
#include <string>

#include "framework/core/Component.h"
#include "framework/platform/Socket.h"

namespace tftp {

class TSocketHandle : public fw::TPersistent {
 public:
  TSocketHandle();
  ~TSocketHandle() override;
  TSocketHandle(const TSocketHandle&) = delete;
  TSocketHandle& operator=(const TSocketHandle&) = delete;
  std::string ClassName() const override { return "TSocketHandle"; }

  // From another handle copies IP, Port, PeerIP and PeerPort.
  void Assign(const fw::TPersistent* source) override;

  void ResetFields(bool reset_local);
  // Closes any open socket first; EInvalidSocket when none can be made.
  void OpenSocket(int socket_type, int protocol);
  // Shuts down for sending and closes; results are not examined.
  virtual void CloseSocket();
  void SetOption(int level, int option_name, const void* value, int length);
  // EPackageSizeTooBig for a datagram the platform refuses as too long,
  // ENotAllBytesSent when fewer bytes went out, ESocketError otherwise.
  void SendDatagram(const std::string& address, int port, const void* buffer, int count);
  // The platform's result (byte count or -1), unexamined; the sender's
  // address and port (host order) are written out.
  virtual int ReceiveDatagram(void* buffer, int size, std::string& address, int& port);
  virtual int ConnectToPeer(int address_family);
  // True when a datagram can be read within timeout_ms (-2: no limit).
  // EConnClosedGracefully when the socket is not open.
  bool WaitReadable(int timeout_ms);

  fw::net::TSocket Handle() const { return handle_; }
  bool HandleAllocated() const { return handle_allocated_; }
  const std::string& IP() const { return ip_; }
  void SetIP(const std::string& v) { ip_ = v; }
  int Port() const { return port_; }
  void SetPort(int v) { port_ = v; }
  const std::string& PeerIP() const { return peer_ip_; }
  void SetPeerIP(const std::string& v) { peer_ip_ = v; }
  int PeerPort() const { return peer_port_; }
  void SetPeerPort(int v) { peer_port_ = v; }
  int ClientPortMin() const { return client_port_min_; }
  void SetClientPortMin(int v) { client_port_min_ = v; }
  int ClientPortMax() const { return client_port_max_; }
  void SetClientPortMax(int v) { client_port_max_ = v; }

 private:
  bool SelectReadable(int timeout_ms);

  fw::net::TSocket handle_ = fw::net::INVALID_SOCKET;
  bool handle_allocated_ = false;
  std::string ip_;
  std::string peer_ip_;
  int port_ = 0;
  int peer_port_ = 0;
  int client_port_min_ = 0;
  int client_port_max_ = 0;
};

}  // namespace tftp
