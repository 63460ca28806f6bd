// Implements for Linux (Socket.h): the host name look-up (getaddrinfo, its
// failures as Winsock's 11001..11004), beside the blocking hook's turns.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <utility>

#include "framework/platform/linux/SocketInternals.h"

namespace fw::net {
namespace {

// The look-up itself: the address, or 0 with the Winsock code in `code`.
uint32_t LookUpHost(const std::string& name, int& code) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &result);
  if (rc != 0 || !result) {
    code = rc == EAI_AGAIN ? WSATRY_AGAIN
           : rc == EAI_FAIL ? WSANO_RECOVERY
#ifdef EAI_NODATA
           : rc == EAI_NODATA ? WSANO_DATA
#endif
                              : WSAHOST_NOT_FOUND;
    return 0;
  }
  uint32_t address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(result);
  code = 0;
  return address;
}

}  // namespace

uint32_t GetHostByName(const std::string& name) {
  // A name server that does not answer holds the look-up for seconds.
  auto [address, code] = detail::RunBesideHook([name] {
    int c = 0;
    uint32_t a = LookUpHost(name, c);
    return std::make_pair(a, c);
  });
  if (address == 0) WSASetLastError(code);
  return address;
}

}  // namespace fw::net
