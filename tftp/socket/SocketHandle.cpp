/*
 * Wraps one socket of the shared stack. OpenSocket closes any previous socket before taking a new
 * handle, and the destructor closes it. Datagram traffic goes through the stack with the stored
 * handle. WaitReadable cuts long waits into slices so that a usable idle hook gets a turn.
 */
#include "tftp/socket/SocketHandle.h"

#include "tftp/socket/IdleHookBase.h"
#include "tftp/socket/NetComponent.h"
#include "tftp/core/NetExceptions.h"
#include "tftp/socket/PlatformSocketList.h"

namespace tftp {

namespace net = fw::net;

TSocketHandle::TSocketHandle() { ResetFields(true); }

TSocketHandle::~TSocketHandle() { CloseSocket(); }

void TSocketHandle::Assign(const fw::TPersistent* source) {
  auto* other = dynamic_cast<const TSocketHandle*>(source);
  // Other persistent types go to the base Assign. Only the addresses are copied, never the handle.
  if (!other) return fw::TPersistent::Assign(source);
  ip_ = other->ip_;
  port_ = other->port_;
  peer_ip_ = other->peer_ip_;
  peer_port_ = other->peer_port_;
}

void TSocketHandle::ResetFields(bool reset_local) {
  handle_allocated_ = false;
  handle_ = net::INVALID_SOCKET;
  if (reset_local) {
    ip_.clear();
    port_ = 0;
  }
  peer_ip_.clear();
  peer_port_ = 0;
}

void TSocketHandle::OpenSocket(int socket_type, int protocol) {
  CloseSocket();
  if (handle_allocated_) ResetFields(true);
  handle_ = TNetComponent::GlobalStack()->NewSocketHandle(socket_type, protocol);
  handle_allocated_ = true;
}

void TSocketHandle::CloseSocket() {
  if (!handle_allocated_) return;
  handle_allocated_ = false;
  TSocketStack* stack = TNetComponent::GlobalStack();
  // Sending is shut down before the close, and neither result is checked.
  stack->ShutdownRaw(handle_, net::SD_SEND);
  stack->CloseSocketRaw(handle_);
}

void TSocketHandle::SetOption(int level, int option_name, const void* value, int length) {
  TSocketStack* stack = TNetComponent::GlobalStack();
  stack->CheckSocketResult(stack->SetSocketOption(handle_, level, option_name, value, length));
}

void TSocketHandle::SendDatagram(const std::string& address, int port, const void* buffer,
                                 int count) {
  TSocketStack* stack = TNetComponent::GlobalStack();
  int sent = stack->SendDatagramTo(handle_, buffer, count, 0, address, port);
  // A message-size error raises EPackageSizeTooBig, any other failure is left to
  // CheckSocketResult, and a short send raises ENotAllBytesSent.
  if (stack->CheckSocketResult(sent, {net::WSAEMSGSIZE}))
    throw EPackageSizeTooBig("Package Size Too Big.");
  if (sent != count) throw ENotAllBytesSent("Not all bytes sent.");
}

int TSocketHandle::ReceiveDatagram(void* buffer, int size, std::string& address, int& port) {
  return TNetComponent::GlobalStack()->ReceiveDatagramFrom(handle_, buffer, size, 0, address, port);
}

int TSocketHandle::ConnectToPeer(int /*address_family*/) {
  TSocketStack* stack = TNetComponent::GlobalStack();
  // The peer fields must be set beforehand; a successful connect refreshes the local and peer
  // fields from the socket.
  net::TSockAddrIn peer = net::MakeAddress(net::InetAddr(peer_ip_), static_cast<uint16_t>(peer_port_));
  int result = net::Connect(handle_, peer);
  if (result == 0) {
    stack->LocalAddressRaw(handle_, ip_, port_);
    net::TSockAddrIn remote;
    stack->CheckSocketResult(net::GetPeerName(handle_, &remote));
    peer_ip_ = net::InetNtoA(remote.Address);
    peer_port_ = net::NToHS(remote.Port);
  }
  return result;
}

bool TSocketHandle::WaitReadable(int timeout_ms) {
  if (!handle_allocated_) throw EConnClosedGracefully("Connection Closed Gracefully.");
  TIdleHookBase* hook = TIdleHookBase::UsableHook();
  if (hook) {
    // With a hook, -2 waits without limit, in IdleTimeOut slices.
    if (timeout_ms == -2) {
      while (!WaitReadable(hook->IdleTimeOut())) {
      }
      return true;
    }
    // The recursion splits a long wait into IdleTimeOut slices: 1000 ms with 250 becomes four 250
    // ms selects, each followed by an idle step while nothing has arrived.
    if (timeout_ms > hook->IdleTimeOut()) {
      if (WaitReadable(timeout_ms - hook->IdleTimeOut())) return true;
      timeout_ms = hook->IdleTimeOut();
    }
  }
  bool readable = SelectReadable(timeout_ms);
  // The hook is looked up again after the wait. It steps after an empty wait, or after every wait
  // when OnlyWhenIdle is off.
  hook = TIdleHookBase::UsableHook();
  if (hook && (!readable || !hook->OnlyWhenIdle())) hook->IdleStep();
  return readable;
}

bool TSocketHandle::SelectReadable(int timeout_ms) {
  TPlatformSocketList read;
  read.Add(handle_);
  // A failed select counts as not readable.
  return TNetComponent::GlobalStack()->WaitSockets(&read, nullptr, nullptr, timeout_ms) == 1;
}

}  // namespace tftp
