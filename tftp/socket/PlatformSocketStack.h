/*
 * Declares the concrete stack that every TNetComponent shares. Each override maps a TSocketStack
 * operation onto framework socket calls, and addresses cross this interface as dotted IPv4 text.
 */
#pragma once
// The socket stack over the framework's socket layer. Creating it starts the
// socket library once per process.
#include "tftp/socket/SocketStack.h"

namespace tftp {

class TPlatformSocketStack : public TSocketStack {
 public:
  // EStackInitializationFailed "Winsock Initialization Error." when start-up fails.
  TPlatformSocketStack();

  std::string LookUpHost(const std::string& host) override;
  std::string LocalHostName() override;
  uint16_t HostToNet16(uint16_t value) override;
  uint16_t NetToHost16(uint16_t value) override;
  // Fills address and port only when the sender is IPv4, and returns the receive result unchanged.
  int ReceiveDatagramFrom(fw::net::TSocket socket, void* buffer, int length, int flags,
                          std::string& address, int& port) override;
  int SendDatagramTo(fw::net::TSocket socket, const void* buffer, int length, int flags,
                     const std::string& address, int port) override;
  // A null list is not watched; on success, each list given is cut down to its ready sockets.
  int WaitSockets(TSocketList* read, TSocketList* write, TSocketList* error,
                  int timeout_ms) override;
  int SetSocketOption(fw::net::TSocket socket, int level, int name, const void* value,
                      int length) override;
  fw::net::TSocket NewSocket(int type, int protocol) override;
  int CloseSocketRaw(fw::net::TSocket socket) override;
  int ShutdownRaw(fw::net::TSocket socket, int how) override;
  int BindRaw(fw::net::TSocket socket, const std::string& address, int port) override;
  void LocalAddressRaw(fw::net::TSocket socket, std::string& address, int& port) override;
  int LastPlatformError() override;
  bool IsBroadcastAddress(const std::string& address) override;
  std::string AddressToText(const TIPv4Address& address) override;
  TIPv4Address AddressFromText(const std::string& text) override;

 private:
  fw::net::TSockAddrIn MakeRecord(const std::string& address, int port);
};

}  // namespace tftp
