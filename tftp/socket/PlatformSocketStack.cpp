/*
 * Implements the socket stack over the framework's net layer. Each call first checks its library
 * entry with RequireEntry and then delegates, converting between dotted text and four-byte
 * network-order values through TIPv4Address. Construction starts the socket library at most once
 * per process, guarded by a started flag. WaitSockets copies the lists into vectors for select and
 * writes back only the sockets reported ready.
 */
#include "tftp/socket/PlatformSocketStack.h"

#include <cstring>
#include <vector>

#include "framework/core/IPv4Address.h"
#include "framework/core/SysUtils.h"
#include "tftp/core/NetExceptions.h"
#include "tftp/socket/SocketLibrary.h"

namespace tftp {

namespace net = fw::net;

namespace {

// Copies the four bytes as they stand, so the first array byte is the first byte in memory, which
// is network order on any host.
uint32_t ToNetworkOrder(const TIPv4Address& bytes) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data(), 4);
  return value;
}

TIPv4Address FromNetworkOrder(uint32_t value) {
  TIPv4Address bytes{};
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

std::vector<net::TSocket> ToVector(const TSocketList* list) {
  std::vector<net::TSocket> sockets;
  for (int i = 0; i < list->Count(); ++i) sockets.push_back(list->Items(i));
  return sockets;
}

// Replaces the list's contents with the sockets select left in the vector, so afterwards the list
// holds only the ready ones.
void KeepReported(TSocketList* list, const std::vector<net::TSocket>& reported) {
  list->Clear();
  for (net::TSocket s : reported) list->Add(s);
}

}  // namespace

TPlatformSocketStack::TPlatformSocketStack() {
  // A second stack in the same process does not start the library again.
  if (TSocketLibrary::SocketLibraryStarted()) return;
  if (TSocketLibrary::WSAStartup(TSocketLibrary::Version22) != 0)
    throw EStackInitializationFailed("Winsock Initialization Error.");
  TSocketLibrary::SetSocketLibraryStarted(true);
}

std::string TPlatformSocketStack::LookUpHost(const std::string& host) {
  TSocketLibrary::RequireEntry("gethostbyname");
  uint32_t address = net::GetHostByName(host);
  // A zero address means the lookup failed, and it is reported through CheckSocketResult as a
  // failed call.
  if (address == 0) CheckSocketResult(-1);
  return AddressToText(FromNetworkOrder(address));
}

std::string TPlatformSocketStack::LocalHostName() {
  TSocketLibrary::RequireEntry("gethostname");
  return net::GetHostName().substr(0, 250);
}

uint16_t TPlatformSocketStack::HostToNet16(uint16_t value) {
  TSocketLibrary::RequireEntry("htons");
  return net::HToNS(value);
}

uint16_t TPlatformSocketStack::NetToHost16(uint16_t value) {
  TSocketLibrary::RequireEntry("ntohs");
  return net::NToHS(value);
}

int TPlatformSocketStack::ReceiveDatagramFrom(net::TSocket socket, void* buffer, int length,
                                              int flags, std::string& address, int& port) {
  TSocketLibrary::RequireEntry("recvfrom");
  net::TSockAddrIn from;
  // Family starts at 0, so a failed receive or a non-IPv4 sender leaves address and port
  // unchanged.
  from.Family = 0;
  int result = net::RecvFrom(socket, buffer, length, flags, &from);
  if (from.Family == net::AF_INET_) {
    address = AddressToText(FromNetworkOrder(from.Address));
    port = net::NToHS(from.Port);
  }
  return result;
}

int TPlatformSocketStack::SendDatagramTo(net::TSocket socket, const void* buffer, int length,
                                         int flags, const std::string& address, int port) {
  TSocketLibrary::RequireEntry("sendto");
  return net::SendTo(socket, buffer, length, flags, MakeRecord(address, port));
}

int TPlatformSocketStack::WaitSockets(TSocketList* read, TSocketList* write, TSocketList* error,
                                      int timeout_ms) {
  TSocketLibrary::RequireEntry("select");
  std::vector<net::TSocket> r, w, e;
  if (read) r = ToVector(read);
  if (write) w = ToVector(write);
  if (error) e = ToVector(error);
  int result = net::Select(read ? &r : nullptr, write ? &w : nullptr, error ? &e : nullptr,
                           timeout_ms == -2 ? -1 : timeout_ms);
  // On failure the lists are left untouched, so callers still see the sets they passed in.
  if (result < 0) return result;
  if (read) KeepReported(read, r);
  if (write) KeepReported(write, w);
  if (error) KeepReported(error, e);
  return result;
}

int TPlatformSocketStack::SetSocketOption(net::TSocket socket, int level, int name,
                                          const void* value, int length) {
  TSocketLibrary::RequireEntry("setsockopt");
  return net::SetSockOpt(socket, level, name, value, length);
}

net::TSocket TPlatformSocketStack::NewSocket(int type, int protocol) {
  TSocketLibrary::RequireEntry("socket");
  return net::Socket(net::AF_INET_, type, protocol);
}

int TPlatformSocketStack::CloseSocketRaw(net::TSocket socket) {
  TSocketLibrary::RequireEntry("closesocket");
  return net::CloseSocket(socket);
}

int TPlatformSocketStack::ShutdownRaw(net::TSocket socket, int how) {
  TSocketLibrary::RequireEntry("shutdown");
  return net::Shutdown(socket, how);
}

int TPlatformSocketStack::BindRaw(net::TSocket socket, const std::string& address, int port) {
  TSocketLibrary::RequireEntry("bind");
  // An empty address binds to any local interface (address 0) on the given port.
  return net::Bind(socket, address.empty() ? net::MakeAddress(0, static_cast<uint16_t>(port))
                                           : MakeRecord(address, port));
}

void TPlatformSocketStack::LocalAddressRaw(net::TSocket socket, std::string& address, int& port) {
  TSocketLibrary::RequireEntry("getsockname");
  net::TSockAddrIn local;
  CheckSocketResult(net::GetSockName(socket, &local));
  address = AddressToText(FromNetworkOrder(local.Address));
  port = net::NToHS(local.Port);
}

int TPlatformSocketStack::LastPlatformError() {
  TSocketLibrary::RequireEntry("WSAGetLastError");
  return net::WSAGetLastError();
}

bool TPlatformSocketStack::IsBroadcastAddress(const std::string& address) {
  if (address == "255.255.255.255") return true;
  // Directed broadcasts are whatever the routing table says they are for the
  // local networks. A datagram socket without broadcast permission may not
  // be connected to one (10013, on every platform); a connect sends nothing.
  TSocketLibrary::RequireEntry("connect");
  // A fresh datagram socket without broadcast permission serves as the probe; if it cannot be
  // created, the address counts as not broadcast.
  net::TSocket probe = NewSocket(net::SOCK_DGRAM_, 0);
  if (probe == net::INVALID_SOCKET) return false;
  // Only an access-denied connect counts as broadcast; a success or any other error means an
  // ordinary address. The probe is closed either way.
  bool refused = net::Connect(probe, MakeRecord(address, 69)) != 0 &&
                 net::WSAGetLastError() == net::WSAEACCES;
  net::CloseSocket(probe);
  return refused;
}

std::string TPlatformSocketStack::AddressToText(const TIPv4Address& address) {
  // Puts the first byte in the most significant place: bytes 192, 168, 1, 10 give 0xC0A8010A for
  // DottedDecimal.
  return fw::DottedDecimal(fw::TIPv4{address[0]} << 24 | fw::TIPv4{address[1]} << 16 |
                          fw::TIPv4{address[2]} << 8 | fw::TIPv4{address[3]});
}

TIPv4Address TPlatformSocketStack::AddressFromText(const std::string& text) {
  TIPv4Address bytes{};
  std::string rest = text;
  for (uint8_t& byte : bytes) {
    size_t dot = rest.find('.');
    std::string part = rest.substr(0, dot);
    rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    byte = static_cast<uint8_t>(fw::StrToInt(part) & 0xFF);
  }
  return bytes;
}

net::TSockAddrIn TPlatformSocketStack::MakeRecord(const std::string& address, int port) {
  net::TSockAddrIn record;
  // Only the port needs converting here; ToNetworkOrder already leaves the address bytes in
  // network order.
  record.Port = net::HToNS(static_cast<uint16_t>(port));
  record.Address = ToNetworkOrder(AddressFromText(address));
  return record;
}

}  // namespace tftp

