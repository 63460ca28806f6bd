#pragma once
// The client side of the proxy handshakes: an HTTP CONNECT tunnel (optionally
// with Basic authorisation), SOCKS 4 and SOCKS 5 (no authentication or
// user/password, RFC 1928/1929). Free of I/O: Start gives the first request,
// Received takes each block the proxy sends and says what to send next and
// whether the handshake is over. Bytes that follow the proxy's final reply
// belong to the Telnet stream and are handed back in Rest.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tn {

struct TProxySettings {
  int FirewallType = 0;    // 1 tunnel, 2 SOCKS 4, 3 SOCKS 5
  std::string RemoteHost;  // as written; "*name" asks a SOCKS 5 proxy to resolve "name"
  int RemotePort = 23;
  std::string User;
  std::string Password;
};

enum class THandshakeOutcome { Pending, Succeeded, Failed };

struct THandshakeResult {
  THandshakeOutcome Outcome = THandshakeOutcome::Pending;
  std::string Send;     // bytes to send to the proxy now (may be empty)
  std::string Rest;     // after success: bytes that belong to the Telnet stream
  std::string Failure;  // after failure: the text reported with code 118
};

class TProxyHandshake {
 public:
  // Name to IPv4 address in network order; 0 and a Winsock code on failure.
  using TResolver = std::function<uint32_t(const std::string& host, int& error)>;

  // A proxy reply longer than this without an end is refused; it bounds the
  // memory a misbehaving proxy can make us hold.
  static constexpr size_t kMaxReply = 16384;

  enum class TStep { Idle, TunnelReply, Socks4Reply, MethodReply, AuthReply, RequestReply, Done };

  THandshakeResult Start(const TProxySettings& settings, const TResolver& resolve);
  THandshakeResult Received(const uint8_t* data, size_t length);
  // The proxy closed the connection before its reply was complete.
  THandshakeResult Closed();

  TStep Step() const { return step_; }
  const std::string& Reply() const { return reply_; }

  static std::string Base64(const std::string& text);

 private:
  THandshakeResult TunnelReply();
  THandshakeResult Socks4Reply();
  THandshakeResult MethodReply();
  THandshakeResult AuthReply();
  THandshakeResult RequestReply();
  THandshakeResult Socks5Request();
  THandshakeResult Succeed(size_t used);
  THandshakeResult Fail(std::string text);
  void SetStep(TStep step) { step_ = step; }
  size_t RequestReplyLength() const;

  TStep step_ = TStep::Idle;
  TProxySettings settings_;
  TResolver resolve_;
  std::string reply_;  // what the proxy sent and this step has not used yet
};

}  // namespace tn
