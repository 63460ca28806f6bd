// Implements for Windows (Socket.h): the socket calls over Winsock 2, loaded
// at run time from "WS2_32.DLL" (every entry looked up once, after a
// successful load; until then every call fails with 10093). Our
// Winsock-valued enums equal the system's, so options and flags pass
// through unchanged.
#include <mutex>
#include <string>

#include "framework/platform/win32/Win32SocketLibrary.h"

namespace fw::net {
namespace detail {

// The one table of Winsock entries that the whole Windows socket layer uses. LoadOnce fills it
// while load_lock is held. Every call reaches it only after Ready has returned true.
TWs2 ws2;

namespace {

std::mutex load_lock;
// Once set, it holds 0 or the error code of the step that failed, and LoadSocketLibrary never runs
// LoadOnce again.
int load_result = -1;  // -1: not tried yet

template <class T>
bool Entry(T& slot, const char* name) {
  // GetProcAddress returns a generic FARPROC, so the result goes through void* into the slot's own
  // function-pointer type.
  slot = reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(ws2.module, name)));
  return slot != nullptr;
}

int LoadOnce() {
  ws2.module = ::LoadLibraryA("WS2_32.DLL");
  if (!ws2.module) return static_cast<int>(::GetLastError());
  // The && chain stops at the first name that is missing. GetLastError then still holds the code
  // from that lookup.
  bool all = Entry(ws2.startup, "WSAStartup") && Entry(ws2.get_last_error, "WSAGetLastError") &&
             Entry(ws2.socket, "socket") && Entry(ws2.closesocket, "closesocket") && Entry(ws2.bind, "bind") &&
             Entry(ws2.connect, "connect") && Entry(ws2.listen, "listen") && Entry(ws2.accept, "accept") &&
             Entry(ws2.send, "send") && Entry(ws2.recv, "recv") && Entry(ws2.sendto, "sendto") &&
             Entry(ws2.recvfrom, "recvfrom") && Entry(ws2.shutdown, "shutdown") &&
             Entry(ws2.setsockopt, "setsockopt") && Entry(ws2.getsockopt, "getsockopt") &&
             Entry(ws2.getsockname, "getsockname") && Entry(ws2.getpeername, "getpeername") &&
             Entry(ws2.ioctlsocket, "ioctlsocket") && Entry(ws2.select, "select") &&
             Entry(ws2.getaddrinfo, "getaddrinfo") && Entry(ws2.freeaddrinfo, "freeaddrinfo") &&
             Entry(ws2.gethostname, "gethostname") && Entry(ws2.inet_addr, "inet_addr") &&
             Entry(ws2.async_select, "WSAAsyncSelect");
  if (!all) {
    int code = static_cast<int>(::GetLastError());
    ::FreeLibrary(ws2.module);
    // Clears every slot so that no pointer into the freed module remains.
    ws2 = TWs2{};
    // If GetLastError gave 0, ERROR_PROC_NOT_FOUND is returned instead, so that the failure can
    // never be stored as success.
    return code != 0 ? code : ERROR_PROC_NOT_FOUND;
  }
  WSADATA data{};
  // Asks for Winsock 2.2. WSAStartup's result, 0 on success, becomes load_result.
  return ws2.startup(MAKEWORD(2, 2), &data);
}

}  // namespace

bool Ready() {
  // On any stored failure code, the caller sees the same last error, 10093, whatever the real
  // cause was.
  if (LoadSocketLibrary() == 0) return true;
  WSASetLastError(WSANOTINITIALISED);
  return false;
}

// The code comes from the loaded library's WSAGetLastError and is passed on to Fail.
int FailNative() { return Fail(ws2.get_last_error()); }

sockaddr_in ToNative(const TSockAddrIn& a) { return ToNativeAddress<sockaddr_in>(a); }
TSockAddrIn FromNative(const sockaddr_in& n) { return FromNativeAddress(n); }

}  // namespace detail

using detail::Fail;
using detail::FailNative;
using detail::FromNative;
using detail::kInvalidSocket;
using detail::Native;
using detail::Ready;
using detail::ToNative;
using detail::ws2;

int LoadSocketLibrary() {
  std::lock_guard<std::mutex> hold(detail::load_lock);
  // Concurrent first callers wait on the lock, so only one of them does the load.
  if (detail::load_result < 0) detail::load_result = detail::LoadOnce();
  return detail::load_result;
}

TSocket Socket(int family, int type, int protocol) {
  if (!Ready()) return kInvalidSocket;
  // Only IPv4 is accepted, and only stream or datagram sockets. Anything else fails here, before
  // the system is called.
  if (family != AF_INET_) return Fail(WSAEAFNOSUPPORT);
  if (type != SOCK_STREAM_ && type != SOCK_DGRAM_) return Fail(WSAESOCKTNOSUPPORT);
  // Our type value equals the system's and is passed unchanged. The family is given as the
  // system's AF_INET.
  SOCKET s = ws2.socket(AF_INET, type, protocol);
  if (s == INVALID_SOCKET) return FailNative();
  // Not inherited by restart.exe.
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return static_cast<TSocket>(s);
}

int CloseSocket(TSocket s) {
  if (!Ready()) return SOCKET_ERROR;
  // The socket's asynchronous-mode state is dropped before the handle is closed.
  detail::ForgetAsync(s);
  if (ws2.closesocket(Native(s)) != 0) return FailNative();
  return 0;
}

int Bind(TSocket s, const TSockAddrIn& address) {
  if (!Ready()) return SOCKET_ERROR;
  sockaddr_in n = ToNative(address);
  if (ws2.bind(Native(s), reinterpret_cast<sockaddr*>(&n), sizeof(n)) != 0) return FailNative();
  return 0;
}

int Connect(TSocket s, const TSockAddrIn& address) {
  if (!Ready()) return SOCKET_ERROR;
  sockaddr_in n = ToNative(address);
  if (ws2.connect(Native(s), reinterpret_cast<sockaddr*>(&n), sizeof(n)) == 0) return 0;
  int code = ws2.get_last_error();
  // A non-blocking connect that is under way answers WSAEWOULDBLOCK (10035). It is recorded so
  // that the asynchronous layer can give it up later, and the caller still gets the failure with
  // that code.
  if (code == WSAEWOULDBLOCK) detail::NoteConnectStarted(s);
  return Fail(code);
}

int Listen(TSocket s, int backlog) {
  if (!Ready()) return SOCKET_ERROR;
  if (ws2.listen(Native(s), backlog) != 0) return FailNative();
  return 0;
}

TSocket Accept(TSocket s, TSockAddrIn* peer) {
  if (!Ready()) return kInvalidSocket;
  sockaddr_in n{};
  // In and out: the system may write back a shorter address length.
  int length = sizeof(n);
  SOCKET a = ws2.accept(Native(s), reinterpret_cast<sockaddr*>(&n), &length);
  if (a == INVALID_SOCKET) return FailNative();
  if (peer) *peer = FromNative(n);
  return static_cast<TSocket>(a);
}

int Send(TSocket s, const void* data, int length, int flags) {
  if (!Ready()) return SOCKET_ERROR;
  int n = ws2.send(Native(s), static_cast<const char*>(data), length, flags);
  // The count that is returned may be smaller than length.
  return n == SOCKET_ERROR ? FailNative() : n;
}

int Recv(TSocket s, void* buffer, int length, int flags) {
  if (!Ready()) return SOCKET_ERROR;
  int n = ws2.recv(Native(s), static_cast<char*>(buffer), length, flags);
  // A return of 0 from recv is passed through unchanged.
  return n == SOCKET_ERROR ? FailNative() : n;
}

int SendTo(TSocket s, const void* data, int length, int flags, const TSockAddrIn& to) {
  if (!Ready()) return SOCKET_ERROR;
  sockaddr_in n = ToNative(to);
  int sent = ws2.sendto(Native(s), static_cast<const char*>(data), length, flags, reinterpret_cast<sockaddr*>(&n),
                        sizeof(n));
  return sent == SOCKET_ERROR ? FailNative() : sent;
}

int RecvFrom(TSocket s, void* buffer, int length, int flags, TSockAddrIn* from) {
  if (!Ready()) return SOCKET_ERROR;
  sockaddr_in n{};
  int size = sizeof(n);
  int got = ws2.recvfrom(Native(s), static_cast<char*>(buffer), length, flags, reinterpret_cast<sockaddr*>(&n), &size);
  if (got == SOCKET_ERROR) {
    // The code is read at once, before any other call can overwrite it.
    int code = ws2.get_last_error();
    // The datagram was cut to the buffer; its sender is known all the same.
    if (code == WSAEMSGSIZE && from) *from = FromNative(n);
    return Fail(code);
  }
  // The sender is filled in only when the caller asked for it.
  if (from) *from = FromNative(n);
  return got;
}

int Shutdown(TSocket s, int how) {
  if (!Ready()) return SOCKET_ERROR;
  if (ws2.shutdown(Native(s), how) != 0) return FailNative();
  return 0;
}

int SetSockOpt(TSocket s, int level, int option, const void* value, int length) {
  if (!Ready()) return SOCKET_ERROR;
  if (ws2.setsockopt(Native(s), level, option, static_cast<const char*>(value), length) != 0) return FailNative();
  return 0;
}

int GetSockOpt(TSocket s, int level, int option, void* value, int* length) {
  if (!Ready()) return SOCKET_ERROR;
  if (ws2.getsockopt(Native(s), level, option, static_cast<char*>(value), length) != 0) return FailNative();
  return 0;
}

int GetSockName(TSocket s, TSockAddrIn* address) {
  if (!Ready()) return SOCKET_ERROR;
  sockaddr_in n{};
  int length = sizeof(n);
  if (ws2.getsockname(Native(s), reinterpret_cast<sockaddr*>(&n), &length) != 0) return FailNative();
  *address = FromNative(n);
  return 0;
}

int GetPeerName(TSocket s, TSockAddrIn* address) {
  if (!Ready()) return SOCKET_ERROR;
  sockaddr_in n{};
  int length = sizeof(n);
  if (ws2.getpeername(Native(s), reinterpret_cast<sockaddr*>(&n), &length) != 0) return FailNative();
  *address = FromNative(n);
  return 0;
}

int SetNonBlocking(TSocket s, bool on) {
  if (!Ready()) return SOCKET_ERROR;
  u_long value = on ? 1 : 0;
  // A nonzero value turns non-blocking mode on, and 0 turns it off.
  if (ws2.ioctlsocket(Native(s), FIONBIO, &value) != 0) return FailNative();
  return 0;
}

int BytesAvailable(TSocket s) {
  if (!Ready()) return SOCKET_ERROR;
  u_long n = 0;
  // FIONREAD reports how many bytes can be read now. That count is returned as an int.
  if (ws2.ioctlsocket(Native(s), FIONREAD, &n) != 0) return FailNative();
  return static_cast<int>(n);
}

uint32_t InetAddr(const std::string& text) {
  // When the library is not loaded, this returns INADDR_NONE, the same value that inet_addr gives
  // for malformed text.
  if (!Ready()) return INADDR_NONE;
  return ws2.inet_addr(text.c_str());
}

std::string GetHostName() {
  if (!Ready()) return {};
  char buffer[256] = {};
  // Passing one byte less than the buffer leaves its zeroed last byte in place, so the text is
  // always terminated. On failure an empty string is returned.
  if (ws2.gethostname(buffer, sizeof(buffer) - 1) != 0) return {};
  return buffer;
}

}  // namespace fw::net
