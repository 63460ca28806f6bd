// Implements for Linux (Socket.h): the socket calls over the POSIX
// interface, with Winsock's option numbers translated and its codes set;
// nothing to load; the provider.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "framework/platform/linux/SocketInternals.h"

namespace fw::net {
namespace detail {

// Turns the errno left by the last failing system call into a Winsock code and hands it to Fail,
// so it must run before anything else can change errno.
int FailErrno() { return Fail(WinsockCodeFromErrno(errno)); }

sockaddr_in ToNative(const TSockAddrIn& a) { return ToNativeAddress<sockaddr_in>(a); }
TSockAddrIn FromNative(const sockaddr_in& n) { return FromNativeAddress(n); }

// True only when getpeername finds a peer. Send uses this to tell a stream that never connected
// from one whose connection broke, since Linux reports EPIPE for both.
bool PeerIsConnected(TSocket s) {
  sockaddr_in peer{};
  socklen_t len = sizeof(peer);
  return ::getpeername(static_cast<int>(s), reinterpret_cast<sockaddr*>(&peer), &len) == 0;
}

// Returns the socket's pending error as an errno value, not a Winsock code; reading SO_ERROR also
// clears it. If the query itself fails, the query's own errno comes back instead.
int SocketError(TSocket s) {
  int err = 0;
  socklen_t len = sizeof(err);
  if (::getsockopt(static_cast<int>(s), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err;
}

}  // namespace detail

namespace {

using detail::Fail;
using detail::FailErrno;
using detail::FromNative;
using detail::PeerIsConnected;
using detail::SocketError;
using detail::ToNative;

// Maps the program's level and option numbers to the native ones. Anything not listed gives false,
// which both option calls report as WSAENOPROTOOPT. The one TCP option taken is number 1.
bool TranslateOption(int level, int option, int& native_level, int& native_option) {
  if (level == SOL_SOCKET_) {
    native_level = SOL_SOCKET;
    switch (option) {
      case SO_DEBUG_: native_option = SO_DEBUG; return true;
      case SO_REUSEADDR_: native_option = SO_REUSEADDR; return true;
      case SO_KEEPALIVE_: native_option = SO_KEEPALIVE; return true;
      case SO_BROADCAST_: native_option = SO_BROADCAST; return true;
      case SO_LINGER_: native_option = SO_LINGER; return true;
      case SO_OOBINLINE_: native_option = SO_OOBINLINE; return true;
      case SO_SNDBUF_: native_option = SO_SNDBUF; return true;
      case SO_RCVBUF_: native_option = SO_RCVBUF; return true;
      case SO_RCVTIMEO_: native_option = SO_RCVTIMEO; return true;
      case SO_ERROR_: native_option = SO_ERROR; return true;
      default: return false;
    }
  }
  if (level == IPPROTO_TCP_ && option == 1) {  // TCP_NODELAY
    native_level = IPPROTO_TCP;
    native_option = TCP_NODELAY;
    return true;
  }
  return false;
}

}  // namespace

// Nothing has to be started on Linux, so this always succeeds.
int LoadSocketLibrary() { return 0; }

TSocketProvider SocketProvider() { return TSocketProvider::Posix; }

// Only IPv4 stream and datagram sockets are made. The descriptor itself serves as the TSocket, and
// SOCK_CLOEXEC keeps it from passing to programs started with exec.
TSocket Socket(int family, int type, int protocol) {
  if (family != AF_INET_) return Fail(WSAEAFNOSUPPORT);
  int native_type = type == SOCK_STREAM_ ? SOCK_STREAM : type == SOCK_DGRAM_ ? SOCK_DGRAM : -1;
  if (native_type < 0) return Fail(WSAESOCKTNOSUPPORT);
  int fd = ::socket(AF_INET, native_type | SOCK_CLOEXEC, protocol);
  if (fd < 0) return FailErrno();
  return fd;
}

// The asynchronous entry is dropped before the close, so the loop's wait never polls or reports on
// a descriptor number that a new socket may already reuse.
int CloseSocket(TSocket s) {
  detail::ForgetAsync(s);
  if (::close(static_cast<int>(s)) != 0) return FailErrno();
  return 0;
}

int Bind(TSocket s, const TSockAddrIn& address) {
  sockaddr_in n = ToNative(address);
  if (::bind(static_cast<int>(s), reinterpret_cast<sockaddr*>(&n), sizeof(n)) != 0) return FailErrno();
  return 0;
}

// EINTR retries the call. A connect that finishes at once is still noted, so in asynchronous mode
// the loop reports FD_CONNECT for it as well.
int Connect(TSocket s, const TSockAddrIn& address) {
  sockaddr_in n = ToNative(address);
  int rc;
  do {
    rc = ::connect(static_cast<int>(s), reinterpret_cast<sockaddr*>(&n), sizeof(n));
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    detail::NoteConnectStarted(s);  // reported through the loop in asynchronous mode
    return 0;
  }
  int err = errno;
  // EINPROGRESS comes back to the caller as WSAEWOULDBLOCK, and the give-up time is counted from
  // this moment.
  if (err == EINPROGRESS) detail::NoteConnectStarted(s);
  return Fail(WinsockCodeFromErrno(err));
}

int Listen(TSocket s, int backlog) {
  if (::listen(static_cast<int>(s), backlog) != 0) return FailErrno();
  return 0;
}

// The peer address is written only on success; the new descriptor gets close-on-exec in the same
// call.
TSocket Accept(TSocket s, TSockAddrIn* peer) {
  sockaddr_in n{};
  socklen_t len = sizeof(n);
  int fd = ::accept4(static_cast<int>(s), reinterpret_cast<sockaddr*>(&n), &len, SOCK_CLOEXEC);
  if (fd < 0) return FailErrno();
  if (peer) *peer = FromNative(n);
  return fd;
}

// MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE. The count
// returned may be less than `length`.
int Send(TSocket s, const void* data, int length, int flags) {
  int native_flags = MSG_NOSIGNAL | ((flags & MSG_OOB_) ? MSG_OOB : 0);
  ssize_t n;
  do {
    n = ::send(static_cast<int>(s), data, static_cast<size_t>(length), native_flags);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    int err = errno;
    // When a send would block, write notification is armed again, so the loop polls for room and
    // posts FD_WRITE once sending can go on.
    if (err == EAGAIN || err == EWOULDBLOCK) detail::RearmWrite(s);
    // A stream socket that never connected reports "not connected" with
    // Winsock, whose codes we keep; Linux reports a broken pipe.
    if (err == EPIPE && !PeerIsConnected(s)) return Fail(WSAENOTCONN);
    return Fail(WinsockCodeFromErrno(err));
  }
  return static_cast<int>(n);
}

int Recv(TSocket s, void* buffer, int length, int flags) {
  int native_flags = ((flags & MSG_OOB_) ? MSG_OOB : 0) | ((flags & MSG_PEEK_) ? MSG_PEEK : 0);
  // Read notification is armed before reading, so data arriving after this call gets a fresh
  // FD_READ. A return of 0 means the peer closed.
  detail::RearmRead(s);  // the next burst is notified again
  ssize_t n;
  do {
    n = ::recv(static_cast<int>(s), buffer, static_cast<size_t>(length), native_flags);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FailErrno();
  return static_cast<int>(n);
}

int SendTo(TSocket s, const void* data, int length, int flags, const TSockAddrIn& to) {
  sockaddr_in n = ToNative(to);
  ssize_t sent;
  do {
    sent = ::sendto(static_cast<int>(s), data, static_cast<size_t>(length),
                    MSG_NOSIGNAL | ((flags & MSG_OOB_) ? MSG_OOB : 0),
                    reinterpret_cast<sockaddr*>(&n), sizeof(n));
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return FailErrno();
  return static_cast<int>(sent);
}

int RecvFrom(TSocket s, void* buffer, int length, int flags, TSockAddrIn* from) {
  sockaddr_in n{};
  socklen_t len = sizeof(n);
  // With MSG_TRUNC, recvfrom returns the datagram's full size even when the buffer took less. For
  // example, a 1500-byte datagram read into 1024 bytes returns 1500 and fails with WSAEMSGSIZE;
  // the buffer still holds the first 1024 bytes, and `from` is still filled in.
  int native_flags = MSG_TRUNC | ((flags & MSG_PEEK_) ? MSG_PEEK : 0);
  detail::RearmRead(s);
  ssize_t got;
  do {
    got = ::recvfrom(static_cast<int>(s), buffer, static_cast<size_t>(length), native_flags,
                     reinterpret_cast<sockaddr*>(&n), &len);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return FailErrno();
  if (from) *from = FromNative(n);
  // A datagram larger than the buffer is cut and reported as too long, as
  // Winsock's datagram receive does (the codes are Winsock's).
  if (got > length) return Fail(WSAEMSGSIZE);
  return static_cast<int>(got);
}

int Shutdown(TSocket s, int how) {
  // Any value of `how` other than SD_RECEIVE or SD_SEND shuts both directions.
  int native = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : SHUT_RDWR;
  if (::shutdown(static_cast<int>(s), native) != 0) return FailErrno();
  return 0;
}

int SetSockOpt(TSocket s, int level, int option, const void* value, int length) {
  int native_level = 0, native_option = 0;
  if (!TranslateOption(level, option, native_level, native_option)) return Fail(WSAENOPROTOOPT);
  // Winsock's linger structure is copied field by field into the native one; any nonzero OnOff
  // becomes 1.
  if (native_option == SO_LINGER && native_level == SOL_SOCKET) {
    if (length < static_cast<int>(sizeof(TLinger))) return Fail(WSAEFAULT);
    TLinger l;
    std::memcpy(&l, value, sizeof(l));
    linger n{l.OnOff != 0 ? 1 : 0, l.Seconds};
    if (::setsockopt(static_cast<int>(s), SOL_SOCKET, SO_LINGER, &n, sizeof(n)) != 0) return FailErrno();
    return 0;
  }
  // The timeout arrives in milliseconds and is split into seconds and microseconds; for example,
  // 2500 becomes {2, 500000}.
  if (native_option == SO_RCVTIMEO && native_level == SOL_SOCKET) {
    int ms = 0;
    std::memcpy(&ms, value, sizeof(int));
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    if (::setsockopt(static_cast<int>(s), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) != 0) return FailErrno();
    return 0;
  }
  // A value shorter than an int is taken from its first byte and widened to an int. A length of 0
  // sets 0.
  if (length < static_cast<int>(sizeof(int))) {
    // Boolean options may come as one byte.
    int v = length > 0 ? static_cast<const unsigned char*>(value)[0] : 0;
    if (::setsockopt(static_cast<int>(s), native_level, native_option, &v, sizeof(v)) != 0) return FailErrno();
    return 0;
  }
  if (::setsockopt(static_cast<int>(s), native_level, native_option, value,
                   static_cast<socklen_t>(length)) != 0)
    return FailErrno();
  return 0;
}

int GetSockOpt(TSocket s, int level, int option, void* value, int* length) {
  int native_level = 0, native_option = 0;
  if (!TranslateOption(level, option, native_level, native_option)) return Fail(WSAENOPROTOOPT);
  // SO_ERROR is answered with a Winsock code rather than an errno. The pending error is read, and
  // so cleared, before the buffer size is checked.
  if (native_option == SO_ERROR && native_level == SOL_SOCKET) {
    int err = SocketError(s);
    int code = WinsockCodeFromErrno(err);
    if (*length < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
    std::memcpy(value, &code, sizeof(int));
    *length = sizeof(int);
    return 0;
  }
  // Every other option is copied as the system returns it, and `length` is set to the native size.
  socklen_t len = static_cast<socklen_t>(*length);
  if (::getsockopt(static_cast<int>(s), native_level, native_option, value, &len) != 0) return FailErrno();
  *length = static_cast<int>(len);
  return 0;
}

int GetSockName(TSocket s, TSockAddrIn* address) {
  sockaddr_in n{};
  socklen_t len = sizeof(n);
  // The address is written only when the call succeeds.
  if (::getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&n), &len) != 0) return FailErrno();
  *address = FromNative(n);
  return 0;
}

int GetPeerName(TSocket s, TSockAddrIn* address) {
  sockaddr_in n{};
  socklen_t len = sizeof(n);
  if (::getpeername(static_cast<int>(s), reinterpret_cast<sockaddr*>(&n), &len) != 0) return FailErrno();
  *address = FromNative(n);
  return 0;
}

int SetNonBlocking(TSocket s, bool on) {
  // The current flags are read first so that only O_NONBLOCK changes.
  int flags = ::fcntl(static_cast<int>(s), F_GETFL, 0);
  if (flags < 0) return FailErrno();
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (::fcntl(static_cast<int>(s), F_SETFL, flags) != 0) return FailErrno();
  return 0;
}

// This is the number of bytes waiting to be read. The asynchronous source uses it to tell data
// from the peer's close, which is POLLIN with nothing waiting.
int BytesAvailable(TSocket s) {
  int n = 0;
  if (::ioctl(static_cast<int>(s), FIONREAD, &n) != 0) return FailErrno();
  return n;
}

uint32_t InetAddr(const std::string& text) {
  in_addr a{};
  // The text is parsed by inet_aton, and the address is returned in network byte order.
  if (::inet_aton(text.c_str(), &a) == 0) return INADDR_NONE;
  return a.s_addr;
}

std::string GetHostName() {
  char buffer[256] = {};
  // One byte is held back so that a cut-off name still ends in the zeroed buffer. If the call
  // fails, the result is an empty string.
  if (::gethostname(buffer, sizeof(buffer) - 1) != 0) return {};
  return buffer;
}

}  // namespace fw::net
