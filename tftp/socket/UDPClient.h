#pragma once
// A datagram endpoint with a fixed target.
#include "tftp/socket/UDPBase.h"

namespace tftp {

class TUDPClient : public TUDPBase {
 public:
  using TUDPBase::TUDPBase;
  std::string ClassName() const override { return "TUDPClient"; }

  const std::string& Host() const { return host_; }
  void SetHost(const std::string& value) { host_ = value; }
  int Port() const { return port_; }
  void SetPort(int value) { port_ = value; }
  // Milliseconds; -2 waits without limit.
  int ReceiveTimeout() const { return receive_timeout_; }
  void SetReceiveTimeout(int value) { receive_timeout_ = value; }

  void SendToTarget(const std::string& bytes) { SendToHost(host_, port_, bytes); }
};

}  // namespace tftp
