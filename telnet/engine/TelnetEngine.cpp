/*
 * TTelnetEngine maps the host's generic Set, Get and Do entry points onto the connection,
 * dispatching by property or method id. Set and Do give a failing call the generic ResultText only
 * when the call left no text of its own, which they tell from a change in error_serial_. Get hands
 * back numbers directly and text as a pointer into get_text_. Settings arrive as "name" to read or
 * "name=value" to write. RemoteHost (when not behind a proxy), RemotePort, LocalPort and
 * MaxLineLength refuse changes once a socket exists.
 */
#include "telnet/engine/TelnetEngine.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "framework/app/Application.h"
#include "telnet/core/ResultText.h"
#include "telnet/engine/WinsockBinding.h"

namespace tn {
namespace net = fw::net;

namespace {

// The cast to unsigned char keeps tolower defined for bytes above 127; setting names are compared
// in lower case, so "MaxLineLength" and "maxlinelength" match.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Text arguments arrive as integers holding a pointer; a null pointer reads as empty text.
const char* TextArg(intptr_t value) {
  const char* text = reinterpret_cast<const char*>(value);
  return text ? text : "";
}

// Accepts only when strtol consumed the whole string: "42" gives true and 42, while "42x" and ""
// give false.
bool ParseInt(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// Inclusive range, so port 0 passes.
bool ValidPort(intptr_t port) {
  return port >= 0 && port <= 65535;
}

}  // namespace

TTelnetEngine::TTelnetEngine(TEngineCallback callback, void* context)
    : TTelnetConnection(callback, context) {}

// ---- entry points ----------------------------------------------------------

int TTelnetEngine::Set(int id, int /*index*/, intptr_t value, int length) {
  // The serial taken here shows later whether the call set its own error text.
  unsigned serial = error_serial_;
  int code = SetProperty(id, value, length);
  // An unknown id gets no text, so the previous error text stays; Out of memory and Interrupted
  // set their own text, which changes the serial and skips the generic text.
  bool outside_table = code == rcUnknownSetting;  // no text for those
  if (code == rcOutOfMemory) SetError("Out of memory.");
  if (code == rcInterrupted) SetError("Interrupted.");
  if (code != 0 && !outside_table && serial == error_serial_) SetError(ResultText(code));
  return code;
}

intptr_t TTelnetEngine::Get(int id, int /*index*/, int* length) {
  // Get clears the last result and always reports length 0, even for text values.
  last_result_ = 0;
  intptr_t value = GetProperty(id);
  if (length) *length = 0;
  return value;
}

int TTelnetEngine::Do(int method, int argc, intptr_t* argv, int* lengths) {
  unsigned serial = error_serial_;
  // Missing arguments read as 0: with argc 1, arg(1) is 0, and a null argv gives 0 for every
  // index.
  auto arg = [&](int i) -> intptr_t { return argv && i < argc ? argv[i] : 0; };
  auto len = [&](int i) -> int { return lengths && i < argc ? lengths[i] : 0; };
  int code = 0;
  switch (method) {
    case miApplySetting: {
      code = ApplySetting(TextArg(arg(0)), setting_reply_);
      // The reply goes back through argv[1] as a pointer into setting_reply_, valid until the next
      // ApplySetting.
      if (argv && argc > 1) {
        argv[1] = reinterpret_cast<intptr_t>(setting_reply_.c_str());
        if (lengths) lengths[1] = static_cast<int>(setting_reply_.size());
      }
      break;
    }
    case miConnect:
      code = Connect(reinterpret_cast<const char*>(arg(0)));
      break;
    case miDisconnect:
      code = Disconnect();
      break;
    case miProcessEvents:
      // One wait step of up to 20 ms that dispatches the thread's messages; the result is always
      // 0.
      WaitStep(20);
      code = 0;
      break;
    case miSend:
      code = SendData(reinterpret_cast<const uint8_t*>(arg(0)), len(0));
      break;
    default:
      // Unlike Set, Do gives an unknown method the generic ResultText.
      code = rcUnknownSetting;
      break;
  }
  if (code == rcOutOfMemory) SetError("Out of memory.");
  if (code == rcInterrupted) SetError("Interrupted.");
  if (code != 0 && serial == error_serial_) SetError(ResultText(code));
  last_result_ = code;
  return code;
}

// ---- properties ------------------------------------------------------------

int TTelnetEngine::SetProperty(int id, intptr_t value, int length) {
  const auto* data = reinterpret_cast<const uint8_t*>(value);
  switch (id) {
    case piReceiveEnabled:
      SetReceiveEnabled(value != 0);
      return 0;
    case piCommandToSend:
      // The low byte of value follows IAC; a value of 241 sends IAC 241.
      return SendSequence({tnIAC, static_cast<uint8_t>(value)});
    case piConnectionActive:
      return SetConnectionActive(value != 0);
    case piOutgoingData:
      return SendData(data, length);
    case piRequestDont:
      return SendSequence({tnIAC, tnDONT, static_cast<uint8_t>(value)});
    case piRequestDo:
      return SendSequence({tnIAC, tnDO, static_cast<uint8_t>(value)});
    case piOutgoingSubOption:
      return SendSubOption(data, length);
    case piFirewallHost:
      return SetFirewallHost(TextArg(value));
    case piFirewallPassword:
      firewall_password_ = TextArg(value);
      return 0;
    case piFirewallPort:
      if (!ValidPort(value)) return net::WSAEINVAL;
      firewall_port_ = static_cast<int>(value);
      return 0;
    case piFirewallType:
      // Choosing a type also resets the port (1080 for SOCKS4 and SOCKS5, else 80), so
      // FirewallPort must be set after FirewallType.
      if (value < fwNone || value > fwSOCKS5) return net::WSAEINVAL;
      firewall_type_ = static_cast<int>(value);
      firewall_port_ = (value == fwSOCKS4 || value == fwSOCKS5) ? 1080 : 80;
      return 0;
    case piFirewallUser:
      firewall_user_ = TextArg(value);
      return 0;
    case piKeepAlive:
      keep_alive_ = value != 0;
      // The flag is stored before it is applied, so it is kept even when ApplySocketOption returns
      // an error.
      return ApplySocketOption(net::SO_KEEPALIVE_, keep_alive_);
    case piLinger:
      linger_ = value != 0;
      return ApplySocketOption(net::SO_LINGER_, linger_);
    case piLocalHost:
      return SetLocalHost(TextArg(value));
    case piLocalPort:
      return SetLocalPort(value);
    case piRemoteHost:
      return SetRemoteHost(TextArg(value));
    case piRemotePort:
      return SetRemotePort(value);
    case piTimeout:
      SetTimeout(value);
      return 0;
    case piTransparent:
      parser_.SetTransparent(value != 0);
      return 0;
    case piOutgoingUrgentData:
      return SendUrgent(data, length);
    case piRequestWill:
      return SendSequence({tnIAC, tnWILL, static_cast<uint8_t>(value)});
    case piRequestWont:
      return SendSequence({tnIAC, tnWONT, static_cast<uint8_t>(value)});
    default:
      return rcUnknownSetting;  // outside the table, or read-only (LastSendCount)
  }
}

// The returned pointer stays valid only until the next Get that returns text.
intptr_t TTelnetEngine::ReturnText(const std::string& text) {
  get_text_ = text;
  return reinterpret_cast<intptr_t>(get_text_.c_str());
}

intptr_t TTelnetEngine::GetProperty(int id) {
  switch (id) {
    case piReceiveEnabled:
      return receive_enabled_;
    case piLastSendCount:
      return last_send_count_;
    case piConnectionActive:
      // Reads true only in Connected; Connecting and Handshaking read false.
      return state_ == TState::Connected;
    case piFirewallHost:
      return ReturnText(firewall_address_ ? net::InetNtoA(firewall_address_) : "");
    case piFirewallPassword:
      return ReturnText(firewall_password_);
    case piFirewallPort:
      return firewall_port_;
    case piFirewallType:
      return firewall_type_;
    case piFirewallUser:
      return ReturnText(firewall_user_);
    case piKeepAlive:
      return keep_alive_;
    case piLinger:
      return linger_;
    case piLocalHost: {
      net::TSockAddrIn bound;
      // While connected, the address the socket was bound to; otherwise the configured address or,
      // when none is set, the host name.
      if (IsConnected() && net::GetSockName(socket_, &bound) == 0)
        return ReturnText(net::InetNtoA(bound.Address));
      return ReturnText(local_address_ ? net::InetNtoA(local_address_) : net::GetHostName());
    }
    case piLocalPort: {
      net::TSockAddrIn bound;
      // As soon as a socket exists its bound port is reported, converted from network byte order.
      if (socket_ != net::INVALID_SOCKET && net::GetSockName(socket_, &bound) == 0)
        return net::NToHS(bound.Port);
      return local_port_;
    }
    case piRemoteHost:
      // Behind a proxy the name is never resolved, so it is returned as given.
      if (Firewalled()) return ReturnText(remote_host_);
      return ReturnText(remote_address_ ? net::InetNtoA(remote_address_) : "");
    case piRemotePort:
      return remote_port_;
    case piTimeout:
      // Stored in milliseconds: a 30 s timeout is kept as 30000 and read back as 30.
      return timeout_ms_ / 1000;
    case piTransparent:
      return parser_.Transparent();
    default:
      return 0;  // write-only ids and ids outside the table
  }
}

int TTelnetEngine::SetRemoteHost(const std::string& text) {
  if (Firewalled()) {
    // Only text behind a proxy: the handshake reads it when it starts, so a
    // change meanwhile harms nothing (Connect then stops at RemotePort).
    remote_host_ = text;
    return 0;
  }
  // Refused while only connecting too, since the socket exists from SocketOpened on.
  if (socket_ != net::INVALID_SOCKET)
    return Fail(rcRemoteHostBusy,
                "You cannot change the RemoteHost at this time. A connection is in progress.");
  remote_host_ = text;
  // The text is kept even when Resolve fails.
  return Resolve(text, remote_address_);
}

int TTelnetEngine::SetRemotePort(intptr_t port) {
  if (socket_ != net::INVALID_SOCKET)
    return Fail(rcRemotePortBusy,
                "You cannot change the RemotePort at this time. A connection is in progress.");
  if (!ValidPort(port)) return net::WSAEINVAL;
  remote_port_ = static_cast<int>(port);
  return 0;
}

int TTelnetEngine::SetFirewallHost(const std::string& text) {
  return Resolve(text, firewall_address_);
}

int TTelnetEngine::SetLocalHost(const std::string& text) {
  return Resolve(text, local_address_);
}

int TTelnetEngine::SetLocalPort(intptr_t port) {
  if (socket_ != net::INVALID_SOCKET)
    return Fail(rcLocalPortBusy,
                "You cannot change the LocalPort at this time. A connection is in progress.");
  if (!ValidPort(port)) return net::WSAEINVAL;
  local_port_ = static_cast<int>(port);
  return 0;
}

int TTelnetEngine::SetConnectionActive(bool active) {
  // Activating with a timeout takes the blocking ConnectSequence; without one, StartConnection.
  if (!active) return CloseConnection(0);
  if (timeout_ms_ > 0) return ConnectSequence();
  return StartConnection();
}

void TTelnetEngine::SetTimeout(intptr_t seconds) {
  // The cap of 2000000 s keeps the product in int range (2000000000 ms); zero or negative disables
  // it, and clearing deadline_set_ lets the next wait arm a fresh deadline.
  timeout_ms_ = seconds > 0 ? static_cast<int>(std::min<intptr_t>(seconds, 2000000)) * 1000 : 0;
  deadline_set_ = false;
}

// ---- settings --------------------------------------------------------------

int TTelnetEngine::ApplySetting(const std::string& setting, std::string& reply) {
  // Only the name is lowercased; the value keeps its case.
  reply.clear();
  size_t eq = setting.find('=');
  if (eq == std::string::npos) return ReadSetting(Lower(setting), reply);
  return WriteSetting(Lower(setting.substr(0, eq)), setting.substr(eq + 1));
}

int TTelnetEngine::ReadSetting(const std::string& name, std::string& reply) {
  // The buffer holds one spare byte, so a 2048-byte capacity is a vector of 2049 and reads back
  // 2048.
  if (name == "maxlinelength")
    reply = std::to_string(receive_buffer_.size() - 1);
  else if (name == "inbuffersize")
    reply = std::to_string(in_buffer_size_);
  else if (name == "outbuffersize")
    reply = std::to_string(out_buffer_size_);
  else if (name == "sockethandle")
    reply = std::to_string(socket_);
  else if (name == "firewalldata")
    reply.clear();
  else if (name == "absolutetimeout")
    reply = absolute_timeout_ ? "True" : "False";
  else if (name == "codepage")
    reply = std::to_string(code_page_);
  else if (!TWinsockBinding::Instance().ReadSetting(name, reply))
    return Fail(rcUnknownSetting, "Unknown config setting.");
  return 0;
}

int TTelnetEngine::WriteSetting(const std::string& name, const std::string& value) {
  long number = 0;
  bool numeric = ParseInt(value, number);
  // MaxLineLength parses its own value and checks the socket first.
  if (name == "maxlinelength") return SetLineLength(value);
  if (name == "inbuffersize" || name == "outbuffersize") {
    // Values from 0 to 16777216 are stored, but applied to an open socket only above 2048, and the
    // SetSockOpt result is ignored.
    if (!numeric || number < 0 || number > (1 << 24)) return net::WSAEINVAL;
    bool in = name == "inbuffersize";
    (in ? in_buffer_size_ : out_buffer_size_) = static_cast<int>(number);
    if (socket_ != net::INVALID_SOCKET && number > 2048) {
      int v = static_cast<int>(number);
      net::SetSockOpt(socket_, net::SOL_SOCKET_, in ? net::SO_RCVBUF_ : net::SO_SNDBUF_, &v,
                      sizeof(v));
    }
    return 0;
  }
  if (name == "firewalldata") {
    firewall_data_ = value;
    return 0;
  }
  if (name == "absolutetimeout") {
    std::string v = Lower(value);
    // Any other text, such as "on", sets false.
    absolute_timeout_ = v == "true" || v == "yes" || v == "1";
    return 0;
  }
  if (name == "codepage") {
    if (!numeric) return net::WSAEINVAL;
    code_page_ = static_cast<int>(number);
    return 0;
  }
  return Fail(rcUnknownSetting, "Unknown config setting.");
}

int TTelnetEngine::SetLineLength(const std::string& value) {
  if (socket_ != net::INVALID_SOCKET)
    return Fail(rcMaxLineBusy,
                "You cannot change MaxLineSize at this time. A connection is in progress.");
  long number = 0;
  if (!ParseInt(value, number) || number < 1) return net::WSAEINVAL;
  // Capped at kMaxLineLength: 100000 gives a 65537-byte vector; the swap runs only after
  // allocation succeeds, so a failure keeps the old buffer.
  size_t capacity = std::min<size_t>(static_cast<size_t>(number), kMaxLineLength);
  try {
    std::vector<uint8_t> buffer(capacity + 1);
    receive_buffer_.swap(buffer);
  } catch (const std::bad_alloc&) {
    return rcOutOfMemory;
  }
  // Starts with an empty buffer at the new size.
  receive_size_ = 0;
  return 0;
}

// ---- connecting ------------------------------------------------------------

int TTelnetEngine::Connect(const char* host) {
  // A null host reads as empty; setting the current port again makes Connect fail while a socket
  // exists, which SetRemoteHost does not check behind a proxy.
  int code = SetRemoteHost(host ? host : "");
  if (code == 0) code = SetRemotePort(remote_port_);
  if (code != 0) return code;
  return ConnectSequence();
}

}  // namespace tn
