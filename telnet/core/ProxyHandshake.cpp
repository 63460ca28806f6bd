/*
 * Runs the client side of a proxy handshake: HTTP CONNECT for type 1, SOCKS 4 for type 2 and SOCKS
 * 5 for type 3. Start must come first: it stores the settings and resolver, builds the first
 * request and sets the step. Received appends bytes to reply_ and hands them to the current step's
 * parser. A parser returns a default result while bytes are missing, sends the next request, or
 * ends through Succeed or Fail, which set Done. After Done, and before Start, Received and Closed
 * do nothing. SOCKS 5 moves through MethodReply, then AuthReply when a password is required, then
 * Socks5Request and RequestReply.
 */
#include "telnet/core/ProxyHandshake.h"

#include "telnet/core/ResultText.h"

namespace tn {
namespace {

// Big-endian: port 1080 gives the bytes 0x04 0x38.
std::string PortBytes(int port) {
  return {static_cast<char>((port >> 8) & 0xFF), static_cast<char>(port & 0xFF)};
}

// The address is already in network order, so its four bytes are copied as they lie in memory.
std::string AddressBytes(uint32_t address_network_order) {
  const auto* b = reinterpret_cast<const char*>(&address_network_order);
  return std::string(b, 4);
}

// RFC 1929 carries each field with a one-byte length.
std::string ShortField(const std::string& text) {
  // Text longer than 255 bytes is cut to 255; "bob" becomes the byte 3 followed by "bob".
  std::string field = text.substr(0, 255);
  return static_cast<char>(field.size()) + field;
}

uint8_t At(const std::string& s, size_t i) {
  return static_cast<uint8_t>(s[i]);
}

const char* Socks5ReplyText(int code) {
  static const char* const kTexts[] = {
      "general SOCKS server failure", "connection not allowed by ruleset",
      "network unreachable",          "host unreachable",
      "connection refused",           "TTL expired",
      "command not supported",        "address type not supported"};
  // Codes 1 to 8 have texts; any other code gives null.
  return code >= 1 && code <= 8 ? kTexts[code - 1] : nullptr;
}

}  // namespace

// Each 3 bytes become 4 characters; 1 leftover byte gives 2 characters and "==", and 2 give 3
// characters and "=". For example, "ab" becomes "YWI=".
std::string TProxyHandshake::Base64(const std::string& text) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < text.size(); i += 3) {
    uint32_t v = (At(text, i) << 16) | (At(text, i + 1) << 8) | At(text, i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  size_t left = text.size() - i;
  if (left > 0) {
    uint32_t v = At(text, i) << 16;
    if (left == 2) v |= At(text, i + 1) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

THandshakeResult TProxyHandshake::Start(const TProxySettings& settings, const TResolver& resolve) {
  settings_ = settings;
  resolve_ = resolve;
  // A new handshake starts with no reply bytes.
  reply_.clear();
  THandshakeResult result;
  // For example, host "host" and port 23 give "host:23".
  std::string target = settings.RemoteHost + ":" + std::to_string(settings.RemotePort);
  switch (settings.FirewallType) {
    case 1:
      // Basic authorization is added when either the user or the password is given.
      if (settings.User.empty() && settings.Password.empty()) {
        result.Send = "CONNECT " + target + " HTTP/1.0\r\n\r\n";
      } else {
        result.Send = "CONNECT " + target + " HTTP/1.0\r\nProxy-authorization: Basic " +
                      Base64(settings.User + ":" + settings.Password) + "\r\n\r\n";
      }
      SetStep(TStep::TunnelReply);
      return result;
    case 2: {
      // SOCKS 4 carries only an IPv4 address, so the name is resolved here.
      int error = 0;
      uint32_t address = resolve_(settings.RemoteHost, error);
      // The resolver returns 0 on failure; an error of 0 is replaced by 11001 before ResultText.
      if (address == 0) return Fail(ResultText(error != 0 ? error : 11001));
      // Version 4, command 1, the port, the IPv4 address, the user id, then a NUL terminator.
      result.Send = std::string("\x04\x01", 2) + PortBytes(settings.RemotePort) +
                    AddressBytes(address) + settings.User + std::string(1, '\0');
      SetStep(TStep::Socks4Reply);
      return result;
    }
    case 3:
      // Offer user/password only when both are given (RFC 1928 method 2).
      if (settings.User.empty() || settings.Password.empty())
        result.Send = std::string("\x05\x01\x00", 3);
      else
        result.Send = std::string("\x05\x02\x00\x02", 4);
      SetStep(TStep::MethodReply);
      return result;
    default:
      // An unknown type fails at once and sends nothing.
      return Fail("unknown firewall type: " + std::to_string(settings.FirewallType));
  }
}

THandshakeResult TProxyHandshake::Received(const uint8_t* data, size_t length) {
  // Data that arrives before Start or after the end is ignored.
  if (step_ == TStep::Idle || step_ == TStep::Done) return {};
  reply_.append(reinterpret_cast<const char*>(data), length);
  THandshakeResult result;
  switch (step_) {
    case TStep::TunnelReply:
      result = TunnelReply();
      break;
    case TStep::Socks4Reply:
      result = Socks4Reply();
      break;
    case TStep::MethodReply:
      result = MethodReply();
      break;
    case TStep::AuthReply:
      result = AuthReply();
      break;
    case TStep::RequestReply:
      result = RequestReply();
      break;
    case TStep::Idle:
    case TStep::Done:
      break;
  }
  // A reply still incomplete beyond kMaxReply bytes fails, which bounds reply_.
  if (result.Outcome == THandshakeOutcome::Pending && reply_.size() > kMaxReply)
    return Fail("firewall reply too long");
  return result;
}

THandshakeResult TProxyHandshake::Closed() {
  if (step_ == TStep::Idle || step_ == TStep::Done) return {};
  // A close before the handshake ends is a failure; a close at any other time is ignored.
  return Fail("firewall closed the connection during the handshake");
}

// HTTP/1.0 200 Connection established\r\n ... \r\n\r\n
THandshakeResult TProxyHandshake::TunnelReply() {
  size_t crlf = reply_.find("\r\n\r\n");
  size_t lf = reply_.find("\n\n");
  size_t end = std::string::npos;
  if (crlf != std::string::npos) end = crlf + 4;
  // The header ends at whichever blank line comes first: "HTTP/1.0 200 OK\n\n" ends at 17.
  if (lf != std::string::npos && (end == std::string::npos || lf + 2 < end)) end = lf + 2;
  // The status is judged once there are 10 bytes or the header is complete. A status not starting
  // with '2', a complete header with no status, or 10 bytes with no blank fails, and the failure
  // text is the reply itself. For example, "HTTP/1.0 407" fails.
  if (reply_.size() >= 10 || end != std::string::npos) {
    size_t blank = reply_.find(' ');
    size_t status = blank == std::string::npos ? blank : reply_.find_first_not_of(' ', blank);
    bool known = status != std::string::npos;
    if ((known && reply_[status] != '2') || (!known && end != std::string::npos) ||
        (blank == std::string::npos && reply_.size() >= 10))
      return Fail(reply_);
  }
  if (end == std::string::npos) return {};
  return Succeed(end);
}

// VN CD DSTPORT DSTIP: 8 bytes, CD 90 granted.
THandshakeResult TProxyHandshake::Socks4Reply() {
  // The reply is exactly 8 bytes, and byte 1 is the result code.
  if (reply_.size() < 8) return {};
  switch (At(reply_, 1)) {
    case 90:
      return Succeed(8);
    case 91:
      return Fail("firewall request rejected or failed");
    case 92:
      return Fail("firewall request rejected because identd is not available");
    case 93:
      return Fail("firewall request rejected because identd reports different user");
    default:
      return Fail("unknown firewall error: " + std::to_string(At(reply_, 1)));
  }
}

// VER METHOD
THandshakeResult TProxyHandshake::MethodReply() {
  if (reply_.size() < 2) return {};
  uint8_t method = At(reply_, 1);
  // The two method bytes are consumed; any bytes after them belong to the next step.
  reply_.erase(0, 2);
  if (method == 0) return Socks5Request();
  if (method == 255) return Fail("no acceptable firewall authentication methods");
  if (method != 2) return Fail("unknown firewall authentication method");
  THandshakeResult result;
  result.Send =
      std::string(1, '\x01') + ShortField(settings_.User) + ShortField(settings_.Password);
  SetStep(TStep::AuthReply);
  // A proxy may have sent more already; it is the next step's.
  if (!reply_.empty()) {
    THandshakeResult next = AuthReply();
    // Both requests are returned in one Send, in order.
    next.Send = result.Send + next.Send;
    return next;
  }
  return result;
}

// VER STATUS, status 0 accepted.
THandshakeResult TProxyHandshake::AuthReply() {
  if (reply_.size() < 2) return {};
  uint8_t status = At(reply_, 1);
  reply_.erase(0, 2);
  if (status != 0) return Fail("firewall authentication failed: " + std::to_string(status));
  return Socks5Request();
}

// VER CMD RSV ATYP DST.ADDR DST.PORT
THandshakeResult TProxyHandshake::Socks5Request() {
  THandshakeResult result;
  result.Send = std::string("\x05\x01\x00", 3);
  const std::string& host = settings_.RemoteHost;
  // A leading '*' sends the rest of the host to the proxy as a name (address type 3) without
  // resolving it locally: "*example" sends "example". An empty name or one over 255 bytes fails.
  if (!host.empty() && host[0] == '*') {
    std::string name = host.substr(1);
    if (name.empty() || name.size() > 255) return Fail("invalid firewall target host name");
    result.Send += '\x03';
    result.Send += static_cast<char>(name.size());
    result.Send += name;
  } else {
    int error = 0;
    // Otherwise the host is resolved locally and sent as IPv4 (address type 1).
    uint32_t address = resolve_(host, error);
    if (address == 0) return Fail(ResultText(error != 0 ? error : 11001));
    result.Send += '\x01';
    result.Send += AddressBytes(address);
  }
  result.Send += PortBytes(settings_.RemotePort);
  SetStep(TStep::RequestReply);
  if (!reply_.empty()) {
    THandshakeResult next = RequestReply();
    next.Send = result.Send + next.Send;
    return next;
  }
  return result;
}

// The bound address in the reply has the length its type gives (RFC 1928
// section 6); proxies answer IPv4 requests with an IPv4 address, 10 bytes.
size_t TProxyHandshake::RequestReplyLength() const {
  // Until byte 3 arrives, 10 is assumed so the caller keeps waiting. A name needs 4 header bytes,
  // 1 length byte, the name and 2 port bytes, so a 9-byte name gives 16. IPv6 gives 4 + 16 + 2 =
  // 22.
  if (reply_.size() < 4) return 10;
  switch (At(reply_, 3)) {
    case 3:
      return reply_.size() < 5 ? 10 : 7 + At(reply_, 4);
    case 4:
      return 22;
    default:
      return 10;
  }
}

THandshakeResult TProxyHandshake::RequestReply() {
  size_t needed = RequestReplyLength();
  if (reply_.size() < needed) return {};
  int code = At(reply_, 1);
  // Success consumes needed bytes; anything after them is returned in Rest.
  if (code == 0) return Succeed(needed);
  if (const char* text = Socks5ReplyText(code)) return Fail(text);
  return Fail("unknown firewall error: " + std::to_string(code));
}

THandshakeResult TProxyHandshake::Succeed(size_t used) {
  THandshakeResult result;
  result.Outcome = THandshakeOutcome::Succeeded;
  // Bytes past the handshake, such as data the server sent right after it, go back to the caller.
  result.Rest = reply_.substr(used);
  reply_.clear();
  SetStep(TStep::Done);
  return result;
}

THandshakeResult TProxyHandshake::Fail(std::string text) {
  THandshakeResult result;
  result.Outcome = THandshakeOutcome::Failed;
  result.Failure = std::move(text);
  // Done makes later Received and Closed calls return a default result.
  SetStep(TStep::Done);
  return result;
}

}  // namespace tn
