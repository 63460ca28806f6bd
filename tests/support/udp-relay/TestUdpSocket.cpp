#include "tests/support/udp-relay/TestUdpSocket.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace uwtest {

namespace net = fw::net;

namespace {

// Without a default route nothing sent can leave the host's own networks:
// the namespaces of scripts/lib/netns.sh have none, a machine on a real
// network has one.
bool WithoutDefaultRoute() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  if (!std::getline(routes, line)) return false;  // unreadable: assume the worst
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string device, destination;
    fields >> device >> destination;
    if (destination == "00000000") return false;
  }
  return true;
}

// Test traffic never leaves the machine: loopback, or the simulated modem's
// network 10.1.1.0/24 inside a namespace with no way out, where that network
// is only a veth pair between two namespaces of the test's own.
void RequireTestAddress(const std::string& address) {
  if (address.rfind("127.", 0) == 0) return;
  // Looked at once: a relay sends thousands of datagrams.
  static const bool closed_in = WithoutDefaultRoute();
  if (address.rfind("10.1.1.", 0) == 0 && closed_in) return;
  throw std::runtime_error("not a loopback or private test address: " + address);
}

}  // namespace

TestUdpSocket::TestUdpSocket(int port, const std::string& address) {
  RequireTestAddress(address);
  socket_ = net::Socket(net::AF_INET_, net::SOCK_DGRAM_, 0);
  if (socket_ == net::INVALID_SOCKET) throw std::runtime_error("socket");
  int size = 4 << 20;
  net::SetSockOpt(socket_, net::SOL_SOCKET_, net::SO_RCVBUF_, &size, sizeof(size));
  if (net::Bind(socket_, net::MakeAddress(net::InetAddr(address), static_cast<uint16_t>(port))) != 0) {
    net::CloseSocket(socket_);
    throw std::runtime_error("bind");
  }
  net::TSockAddrIn local;
  net::GetSockName(socket_, &local);
  port_ = net::NToHS(local.Port);
}

TestUdpSocket::~TestUdpSocket() { net::CloseSocket(socket_); }

void TestUdpSocket::SendTo(const TBytes& bytes, const std::string& address, int port) {
  RequireTestAddress(address);
  net::SendTo(socket_, bytes.data(), static_cast<int>(bytes.size()), 0,
              net::MakeAddress(net::InetAddr(address), static_cast<uint16_t>(port)));
}

bool TestUdpSocket::Receive(TDatagram& datagram, int timeout_ms) {
  std::vector<net::TSocket> read{socket_};
  if (net::Select(&read, nullptr, nullptr, timeout_ms) <= 0) return false;
  datagram.Bytes.resize(65536);
  net::TSockAddrIn from;
  int n = net::RecvFrom(socket_, datagram.Bytes.data(), 65536, 0, &from);
  if (n < 0) return false;
  datagram.Bytes.resize(static_cast<size_t>(n));
  datagram.Address = net::InetNtoA(from.Address);
  datagram.Port = net::NToHS(from.Port);
  return true;
}

int FreeUdpPort() {
  TestUdpSocket probe;
  return probe.Port();
}

}  // namespace uwtest
