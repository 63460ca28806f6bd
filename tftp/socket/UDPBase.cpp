/*
 * Runs a datagram endpoint whose socket handle is created and opened lazily through SocketHandle.
 * Receive, send and broadcast changes all go through it, so using any of them opens the socket.
 * Active reads the stored flag while loading or designing, and otherwise whether the handle holds
 * an open socket.
 */
#include "tftp/socket/UDPBase.h"

#include <vector>

namespace tftp {

namespace net = fw::net;

TUDPBase::TUDPBase(fw::TComponent* owner) : TNetComponent(owner) {}

TUDPBase::~TUDPBase() {
  // Clearing the stored flag first makes Active depend on the handle alone, so SetActive(false)
  // closes the socket instead of returning early on a stale stored value.
  stored_active_ = false;
  SetActive(false);
}

bool TUDPBase::Active() const {
  if (stored_active_) return true;
  return socket_handle_ && socket_handle_->HandleAllocated();
}

void TUDPBase::SetActive(bool value) {
  if (value == Active()) return;
  // In these states the value is only remembered; Loaded applies it later.
  if (IsLoading() || (ComponentState() & fw::csDesigning) != 0) {
    stored_active_ = value;
    return;
  }
  if (value)
    SocketHandle();
  else
    CloseSocketHandle();
}

void TUDPBase::Loaded() {
  TNetComponent::Loaded();
  bool value = stored_active_;
  // The stored flag is cleared before applying it. Otherwise Active would still read true and
  // SetActive(true) would return without opening a socket.
  stored_active_ = false;
  SetActive(value);
}

void TUDPBase::SetBroadcastEnabled(bool value) {
  if (value == broadcast_enabled_) return;
  broadcast_enabled_ = value;
  // An inactive endpoint gets the setting when SocketHandle next opens a socket.
  if (Active()) BroadcastChanged();
}

void TUDPBase::BroadcastChanged() { ApplyBroadcastFlag(broadcast_enabled_); }

void TUDPBase::ApplyBroadcastFlag(bool enabled, TSocketHandle* handle) {
  // Without a handle this opens the socket if needed. When called from SocketHandle, the socket is
  // already allocated, so nothing opens twice.
  if (!handle) handle = SocketHandle();
  // True is sent as the nonzero value -1, false as 0.
  int32_t value = enabled ? -1 : 0;
  handle->SetOption(net::SOL_SOCKET_, net::SO_BROADCAST_, &value, sizeof(value));
}

TSocketHandle* TUDPBase::SocketHandle() {
  if (!socket_handle_) socket_handle_ = std::make_unique<TSocketHandle>();
  if (!socket_handle_->HandleAllocated()) {
    socket_handle_->OpenSocket(net::SOCK_DGRAM_, 0);
    // Every new socket gets the current broadcast setting, also when false.
    BroadcastChanged();
  }
  return socket_handle_.get();
}

void TUDPBase::CloseSocketHandle() { socket_handle_.reset(); }

void TUDPBase::CloseSocket() {
  if (socket_handle_) socket_handle_->CloseSocket();
}

int TUDPBase::ReceiveInto(void* buffer, int size, std::string& peer_ip, int& peer_port,
                          int timeout_ms) {
  // -1 falls back to receive_timeout_, whose default -2 waits without limit.
  if (timeout_ms == -1) timeout_ms = receive_timeout_;
  TSocketHandle* handle = SocketHandle();
  if (!handle->WaitReadable(timeout_ms)) {
    peer_ip.clear();
    peer_port = 0;
    // A zero-length datagram also returns 0, but with the sender's address and port filled in.
    return 0;
  }
  int count = handle->ReceiveDatagram(buffer, size, peer_ip, peer_port);
  GlobalStack()->CheckSocketResult(count);
  return count;
}

std::string TUDPBase::ReceivePacket(std::string& peer_ip, int& peer_port, int timeout_ms) {
  // A negative BufferSize gives an empty buffer. With the default 8192, a 100-byte datagram leaves
  // a 100-byte string after the resize below.
  std::string bytes(static_cast<size_t>(buffer_size_ > 0 ? buffer_size_ : 0), '\0');
  int count = ReceiveInto(bytes.data(), static_cast<int>(bytes.size()), peer_ip, peer_port,
                          timeout_ms);
  bytes.resize(static_cast<size_t>(count));
  return bytes;
}

void TUDPBase::SendToHost(const std::string& host, int port, const std::string& bytes) {
  SendToHost(host, port, bytes.data(), static_cast<int>(bytes.size()));
}

void TUDPBase::SendToHost(const std::string& host, int port, const void* bytes, int count) {
  // The host is resolved on every send, so a name is looked up each time, while localhost or a
  // dotted quad needs no lookup.
  std::string address = GlobalStack()->ResolveHostAddress(host);
  SocketHandle()->SendDatagram(address, port, bytes, count);
}

}  // namespace tftp
