// Implements for every platform (Socket.h): the thread's last error, the
// byte order and the address texts and records, the same on every system.
#include <bit>
#include <string>

#include "framework/platform/common/SocketCommon.h"

namespace fw::net {
namespace {

thread_local int last_error = 0;

}  // namespace

namespace detail {

int Fail(int code) {
  last_error = code;
  return SOCKET_ERROR;
}

}  // namespace detail

int WSAGetLastError() { return last_error; }
void WSASetLastError(int code) { last_error = code; }

uint16_t HToNS(uint16_t v) {
  if constexpr (std::endian::native == std::endian::big) return v;
  return static_cast<uint16_t>((v >> 8) | (v << 8));
}
uint16_t NToHS(uint16_t v) { return HToNS(v); }
uint32_t HToNL(uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) return v;
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
uint32_t NToHL(uint32_t v) { return HToNL(v); }

std::string InetNtoA(uint32_t address_network_order) {
  uint32_t a = NToHL(address_network_order);
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
         "." + std::to_string(a & 0xFF);
}

TSockAddrIn MakeAddress(uint32_t address_network_order, uint16_t port_host_order) {
  TSockAddrIn a;
  a.Address = address_network_order;
  a.Port = HToNS(port_host_order);
  return a;
}

}  // namespace fw::net
