#pragma once
// The process-wide socket stack: thin wrappers over the socket calls, the
// result check that turns a failed call into ESocketError with a readable
// message, host resolution and dotted-address conversion. Abstract: the
// platform's stack supplies the calls.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "framework/platform/Socket.h"
#include "tftp/socket/SocketList.h"

namespace tftp {

using TIPv4Address = std::array<uint8_t, 4>;

class TSocketStack {
 public:
  TSocketStack() = default;
  virtual ~TSocketStack() = default;
  TSocketStack(const TSocketStack&) = delete;
  TSocketStack& operator=(const TSocketStack&) = delete;

  // The platform code of the last failed call seen by CheckSocketResult.
  int LastError() const { return last_error_; }

  virtual std::string LookUpHost(const std::string& host) = 0;
  virtual std::string LocalHostName() = 0;
  virtual uint16_t HostToNet16(uint16_t value) = 0;
  virtual uint16_t NetToHost16(uint16_t value) = 0;
  // Both return the byte count or -1; the receive also gives the sender.
  virtual int ReceiveDatagramFrom(fw::net::TSocket socket, void* buffer, int length, int flags,
                                  std::string& address, int& port) = 0;
  virtual int SendDatagramTo(fw::net::TSocket socket, const void* buffer, int length, int flags,
                             const std::string& address, int port) = 0;
  // Each given list keeps only the sockets reported ready; -2 waits without limit.
  virtual int WaitSockets(TSocketList* read, TSocketList* write, TSocketList* error,
                          int timeout_ms) = 0;
  virtual int SetSocketOption(fw::net::TSocket socket, int level, int name, const void* value,
                              int length) = 0;
  virtual fw::net::TSocket NewSocket(int type, int protocol) = 0;
  virtual int CloseSocketRaw(fw::net::TSocket socket) = 0;
  virtual int ShutdownRaw(fw::net::TSocket socket, int how) = 0;
  virtual int BindRaw(fw::net::TSocket socket, const std::string& address, int port) = 0;
  virtual void LocalAddressRaw(fw::net::TSocket socket, std::string& address, int& port) = 0;
  // "Socket Error # %d\r\n%s" with the code and its text.
  virtual std::string SocketErrorText(int code);
  virtual int LastPlatformError() = 0;
  // Whether a datagram to this dotted address reaches every host of a
  // network: the limited broadcast or a local network's directed broadcast.
  virtual bool IsBroadcastAddress(const std::string& address) = 0;
  virtual std::string AddressToText(const TIPv4Address& address) = 0;
  virtual TIPv4Address AddressFromText(const std::string& text) = 0;

  // False when result is not -1. Otherwise stores the platform's code in
  // LastError and returns true when it is tolerated, or raises ESocketError.
  bool CheckSocketResult(int result, std::initializer_list<int> tolerated = {});
  [[noreturn]] void RaiseSocketError(int code);
  // A new IPv4 socket; EInvalidSocket "Cannot allocate socket." on failure.
  fw::net::TSocket NewSocketHandle(int type, int protocol);
  // "localhost" in any case is 127.0.0.1, a dotted quad is written in the one
  // form replies are compared with (so "010.1.1.1" reads as 10.1.1.1), any
  // other text is looked up.
  std::string ResolveHostAddress(const std::string& host);
  // Four parts that each read as an integer 0-255 (decimal with leading
  // zeros, or hexadecimal): wider than fw::ParseDottedDecimal on purpose, so
  // that "010.1.1.1" is written as 10.1.1.1 here instead of reaching a name
  // lookup that may read it as octal.
  static bool IsDottedQuad(const std::string& text);

 private:
  int last_error_ = 0;
};

}  // namespace tftp
