#pragma once
// Inside the Windows socket layer only: WS2_32.DLL, loaded at run time
// (Win32SocketCalls.cpp), its entries, and what every file of the layer
// does with them.
#include "framework/platform/Socket.h"
#include "framework/platform/common/SocketCommon.h"

namespace fw::net {
namespace detail {
constexpr TSocket kInvalidSocket = INVALID_SOCKET;
}  // namespace detail
}  // namespace fw::net

// The system's headers after ours: many of our names are macros there.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace fw::net::detail {

// The entries of WS2_32.DLL the layer uses.
struct TWs2 {
  HMODULE module = nullptr;
  decltype(&::WSAStartup) startup = nullptr;
  decltype(&::WSAGetLastError) get_last_error = nullptr;
  decltype(&::socket) socket = nullptr;
  decltype(&::closesocket) closesocket = nullptr;
  decltype(&::bind) bind = nullptr;
  decltype(&::connect) connect = nullptr;
  decltype(&::listen) listen = nullptr;
  decltype(&::accept) accept = nullptr;
  decltype(&::send) send = nullptr;
  decltype(&::recv) recv = nullptr;
  decltype(&::sendto) sendto = nullptr;
  decltype(&::recvfrom) recvfrom = nullptr;
  decltype(&::shutdown) shutdown = nullptr;
  decltype(&::setsockopt) setsockopt = nullptr;
  decltype(&::getsockopt) getsockopt = nullptr;
  decltype(&::getsockname) getsockname = nullptr;
  decltype(&::getpeername) getpeername = nullptr;
  decltype(&::ioctlsocket) ioctlsocket = nullptr;
  decltype(&::select) select = nullptr;
  decltype(&::getaddrinfo) getaddrinfo = nullptr;
  decltype(&::freeaddrinfo) freeaddrinfo = nullptr;
  decltype(&::gethostname) gethostname = nullptr;
  decltype(&::inet_addr) inet_addr = nullptr;
  decltype(&::WSAAsyncSelect) async_select = nullptr;
};

extern TWs2 ws2;

// The library is loaded and started; otherwise the last error is 10093.
bool Ready();
// Sets the last error from the system's; returns SOCKET_ERROR.
int FailNative();
inline SOCKET Native(TSocket s) { return static_cast<SOCKET>(s); }
sockaddr_in ToNative(const TSockAddrIn& a);
TSockAddrIn FromNative(const sockaddr_in& n);

// Asynchronous mode (Win32AsyncSelect.cpp): a connect the system said 10035
// to; the socket is closed.
void NoteConnectStarted(TSocket s);
void ForgetAsync(TSocket s);

}  // namespace fw::net::detail
