// Implements for Windows (Socket.h): the host name look-up (getaddrinfo,
// its failure codes as the system gives them), beside the blocking hook's
// turns.
#include <string>
#include <utility>

#include "framework/platform/win32/Win32SocketLibrary.h"

namespace fw::net {

using detail::Ready;
using detail::ws2;

uint32_t GetHostByName(const std::string& name) {
  if (!Ready()) return 0;
  // An empty name is no host, as on Linux; the system would answer with
  // this computer's own addresses.
  if (name.empty()) {
    WSASetLastError(WSAHOST_NOT_FOUND);
    return 0;
  }
  // A name server that does not answer holds the look-up for seconds.
  auto [address, code] = detail::RunBesideHook([name] {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    int rc = ws2.getaddrinfo(name.c_str(), nullptr, &hints, &result);
    if (rc != 0 || !result) return std::make_pair(uint32_t{0}, rc != 0 ? rc : WSAHOST_NOT_FOUND);
    uint32_t a = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    ws2.freeaddrinfo(result);
    return std::make_pair(a, 0);
  });
  if (address == 0) WSASetLastError(code);
  return address;
}

}  // namespace fw::net
