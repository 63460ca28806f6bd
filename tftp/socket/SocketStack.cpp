/*
 * Builds the shared part of the socket stack on the platform calls a subclass supplies. A failed
 * call (result -1) becomes ESocketError, whose message joins the code with a fixed English
 * description. Sockets are allocated with a failure check, and host text is normalized before use.
 * CheckSocketResult reads LastPlatformError, so it is given the result of the call just made.
 */
#include "tftp/socket/SocketStack.h"

#include "framework/core/SysUtils.h"
#include "tftp/core/NetExceptions.h"

namespace tftp {

namespace {

// Codes outside the table give an empty text, so SocketErrorText(1) yields "Socket Error # 1\r\n"
// with nothing after the line break.
const char* SocketErrorDescription(int code) {
  switch (code) {
    case 10004: return "Interrupted system call.";
    case 10009: return "Bad file number.";
    case 10013: return "Access denied.";
    case 10014: return "Bad address.";
    case 10022: return "Invalid argument.";
    case 10024: return "Too many open files.";
    case 10035: return "Operation would block. ";
    case 10036: return "Operation now in progress.";
    case 10037: return "Operation already in progress.";
    case 10038: return "Socket operation on non-socket.";
    case 10039: return "Destination address required.";
    case 10040: return "Message too long.";
    case 10041: return "Protocol wrong type for socket.";
    case 10042: return "Bad protocol option.";
    case 10043: return "Protocol not supported.";
    case 10044: return "Socket type not supported.";
    case 10045: return "Operation not supported on socket.";
    case 10046: return "Protocol family not supported.";
    case 10047: return "Address family not supported by protocol family.";
    case 10048: return "Address already in use.";
    case 10049: return "Cannot assign requested address.";
    case 10050: return "Network is down.";
    case 10051: return "Network is unreachable.";
    case 10052: return "Net dropped connection or reset.";
    case 10053: return "Software caused connection abort.";
    case 10054: return "Connection reset by peer.";
    case 10055: return "No buffer space available.";
    case 10056: return "Socket is already connected.";
    case 10057: return "Socket is not connected.";
    case 10058: return "Cannot send or receive after socket is closed.";
    case 10059: return "Too many references, cannot splice.";
    case 10060: return "Connection timed out.";
    case 10061: return "Connection refused.";
    case 10062: return "Too many levels of symbolic links.";
    case 10063: return "File name too long.";
    case 10064: return "Host is down.";
    case 10065: return "No route to host.";
    case 10066: return "Directory not empty";
    case 11001: return "Host not found.";
    default: return "";
  }
}

// Takes the text before the next "." off rest; all of rest when it has none.
std::string SplitOff(std::string& rest) {
  size_t dot = rest.find('.');
  std::string part = rest.substr(0, dot);
  rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
  return part;
}

}  // namespace

std::string TSocketStack::SocketErrorText(int code) {
  return fw::Format("Socket Error # %d\r\n%s", {code, SocketErrorDescription(code)});
}

bool TSocketStack::CheckSocketResult(int result, std::initializer_list<int> tolerated) {
  // Only exactly -1 counts as failure; any other value, negative or not, returns false without
  // touching LastError.
  if (result != -1) return false;
  // The code is stored before the tolerance check, so LastError also reflects tolerated failures.
  // CheckSocketResult(-1, {10035}) with the platform reporting 10035 records it and returns true.
  last_error_ = LastPlatformError();
  for (int code : tolerated)
    if (code == last_error_) return true;
  RaiseSocketError(last_error_);
}

void TSocketStack::RaiseSocketError(int code) { throw ESocketError(code, SocketErrorText(code)); }

fw::net::TSocket TSocketStack::NewSocketHandle(int type, int protocol) {
  fw::net::TSocket s = NewSocket(type, protocol);
  // Only INVALID_SOCKET is treated as failure; the platform's error code is not read here.
  if (s == fw::net::INVALID_SOCKET) throw EInvalidSocket("Cannot allocate socket.");
  return s;
}

std::string TSocketStack::ResolveHostAddress(const std::string& host) {
  // The comparison ignores case, so "LocalHost" also maps here without a lookup.
  if (fw::SameText(host, "LOCALHOST")) return "127.0.0.1";
  // One spelling per address: replies are compared with what this returns.
  if (IsDottedQuad(host)) return AddressToText(AddressFromText(host));
  // Anything that is not four numeric parts, such as "1.2.3" or a name, goes to the subclass's
  // lookup.
  return LookUpHost(host);
}

bool TSocketStack::IsDottedQuad(const std::string& text) {
  std::string rest = text;
  std::string parts[4];
  // The first three parts are split off at dots and the fourth takes whatever remains. So
  // "1.2.3.4.5" leaves "4.5" as the fourth part, which must still read as one integer. "1.2.3"
  // leaves it empty, which fails below.
  for (int i = 0; i < 3; ++i) parts[i] = SplitOff(rest);
  parts[3] = rest;
  for (const std::string& part : parts) {
    int32_t value = 0;
    // An empty part is rejected before parsing, as is any parsed value outside 0..255.
    if (part.empty() || !fw::TryStrToInt(part, value) || value < 0 || value > 255) return false;
  }
  return true;
}

}  // namespace tftp
