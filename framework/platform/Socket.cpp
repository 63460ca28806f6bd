/*
 * A Winsock-style socket API built on POSIX sockets. Each call returns SOCKET_ERROR on failure and
 * leaves a Winsock error code in a per-thread slot that WSAGetLastError reads; addresses, option
 * numbers and flags are translated to native ones. AsyncSelect enters a socket in a table that the
 * message loop's wait polls through PollAsyncSockets, which turns poll results into FD_*
 * notifications posted to the socket's window. FD_READ and FD_WRITE fire once per burst: they are
 * armed again by Recv/RecvFrom and by a Send that would block. Non-blocking connects are timed and
 * reported as WSAETIMEDOUT after kConnectGiveUpMs; Select and GetHostByName let a blocking hook
 * keep turning while they wait.
 */
#include "framework/platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "framework/platform/BlockingHookTurns.h"

namespace fw::net {
namespace {

// Per thread, like Winsock's own last error. Fail sets it and returns SOCKET_ERROR, so callers can
// write `return Fail(code)`.
thread_local int last_error = 0;

using TClock = std::chrono::steady_clock;
using detail::HookActive;
using detail::HookTurn;

int Fail(int code) {
  last_error = code;
  return SOCKET_ERROR;
}

int FailErrno() { return Fail(WinsockCodeFromErrno(errno)); }

// TSockAddrIn already holds its port and address in network order, so both are copied without
// swapping; MakeAddress does the byte swap.
sockaddr_in ToNative(const TSockAddrIn& a) {
  sockaddr_in n{};
  n.sin_family = AF_INET;
  n.sin_port = a.Port;
  n.sin_addr.s_addr = a.Address;
  return n;
}

TSockAddrIn FromNative(const sockaddr_in& n) {
  TSockAddrIn a;
  a.Port = n.sin_port;
  a.Address = n.sin_addr.s_addr;
  return a;
}

// Only the options listed here are known; for any other the callers fail with WSAENOPROTOOPT.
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

// Asynchronous notification state of one socket.
struct AsyncEntry {
  uintptr_t window = 0;
  uint32_t message = 0;
  int events = 0;
  bool connecting = false;  // a non-blocking connect is under way
  bool connected = false;   // connect reported (or socket was connected already)
  // Cleared when FD_READ is posted and set again by Recv/RecvFrom, so unread data is not reported
  // on every turn.
  bool read_armed = true;
  // Set when a connect succeeds, when the socket is already connected at AsyncSelect, and after a
  // Send that would block; cleared when FD_WRITE is posted.
  bool write_armed = false;
  // FD_CLOSE is posted at most once; after it the socket is no longer polled and only leftover
  // data is reported.
  bool close_sent = false;
};

// The tables below are the loop thread's, but a socket call on any thread
// may touch them (a test's server thread closes its own sockets): each use
// holds this lock. Never held across a wait.
std::mutex& TableLock() {
  // A function-local static is built on first use, whichever thread calls first.
  static std::mutex lock;
  return lock;
}
using TTableHold = std::lock_guard<std::mutex>;

std::map<TSocket, AsyncEntry>& AsyncTable() {
  static std::map<TSocket, AsyncEntry> table;
  return table;
}

// Sockets that started a non-blocking connect, whether or not they are in
// asynchronous mode yet.
// The value is when the connect started.
std::map<TSocket, TClock::time_point>& ConnectingSockets() {
  static std::map<TSocket, TClock::time_point> sockets;
  return sockets;
}

// Milliseconds until the oldest connect under way gives up; -1: none is.
int MsUntilConnectGiveUp() {
  int soonest = -1;
  TClock::time_point now = TClock::now();
  for (const auto& [s, started] : ConnectingSockets()) {
    const AsyncEntry* e = nullptr;
    auto it = AsyncTable().find(s);
    if (it != AsyncTable().end()) e = &it->second;
    if (!e || !e->connecting) continue;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(started + std::chrono::milliseconds(kConnectGiveUpMs) -
                                                             now)
                    .count();
    int ms = static_cast<int>(std::max<long long>(left, 0));
    if (soonest < 0 || ms < soonest) soonest = ms;
  }
  return soonest;
}

// True once the connect has run for kConnectGiveUpMs; a socket with no recorded connect never
// gives up.
bool ConnectGaveUp(TSocket s) {
  auto it = ConnectingSockets().find(s);
  return it != ConnectingSockets().end() &&
         TClock::now() - it->second >= std::chrono::milliseconds(kConnectGiveUpMs);
}

// The time-out that ends first; -1 is no limit.
int SoonerTimeout(int a, int b) {
  // SoonerTimeout(-1, 200) is 200; SoonerTimeout(100, 200) is 100.
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

// The caller holds TableLock; the pointer is good only while the lock is held and the entry is not
// erased.
AsyncEntry* FindAsync(TSocket s) {
  auto it = AsyncTable().find(s);
  return it == AsyncTable().end() ? nullptr : &it->second;
}

// The next burst of data (or room to write) is notified again.
void RearmRead(TSocket s) {
  TTableHold hold(TableLock());
  if (AsyncEntry* e = FindAsync(s)) e->read_armed = true;
}
void RearmWrite(TSocket s) {
  TTableHold hold(TableLock());
  if (AsyncEntry* e = FindAsync(s)) e->write_armed = true;
}

bool PeerIsConnected(TSocket s) {
  sockaddr_in peer{};
  socklen_t len = sizeof(peer);
  return ::getpeername(static_cast<int>(s), reinterpret_cast<sockaddr*>(&peer), &len) == 0;
}

// Reading SO_ERROR clears the socket's pending error. If getsockopt itself fails, its errno is
// returned instead.
int SocketError(TSocket s) {
  int err = 0;
  socklen_t len = sizeof(err);
  if (::getsockopt(static_cast<int>(s), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err;
}

}  // namespace

// POSIX sockets need no library loaded; 0 means success, as in WSAStartup.
int LoadSocketLibrary() { return 0; }

std::string SystemErrorMessage(int code) { return "System error " + std::to_string(code); }

TSocketProvider SocketProvider() { return TSocketProvider::Posix; }

int WSAGetLastError() { return last_error; }
void WSASetLastError(int code) { last_error = code; }

// Any errno not listed here becomes WSAEINVAL.
int WinsockCodeFromErrno(int error) {
  switch (error) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;  // a connect under way, as the platform reports it
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: case EPIPE: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ELOOP: return WSAELOOP;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case ENOTEMPTY: return 10066;
    default: return WSAEINVAL;
  }
}

// Only IPv4 stream and datagram sockets are made; the descriptor number is the socket.
TSocket Socket(int family, int type, int protocol) {
  if (family != AF_INET_) return Fail(WSAEAFNOSUPPORT);
  int native_type = type == SOCK_STREAM_ ? SOCK_STREAM : type == SOCK_DGRAM_ ? SOCK_DGRAM : -1;
  if (native_type < 0) return Fail(WSAESOCKTNOSUPPORT);
  int fd = ::socket(AF_INET, native_type | SOCK_CLOEXEC, protocol);
  if (fd < 0) return FailErrno();
  return fd;
}

// The table entries go before the close because the descriptor number can be reused by the next
// socket, which would otherwise inherit this one's asynchronous state. The lock is released before
// close is called.
int CloseSocket(TSocket s) {
  {
    TTableHold hold(TableLock());
    AsyncTable().erase(s);
    ConnectingSockets().erase(s);
  }
  if (::close(static_cast<int>(s)) != 0) return FailErrno();
  return 0;
}

int Bind(TSocket s, const TSockAddrIn& address) {
  sockaddr_in n = ToNative(address);
  if (::bind(static_cast<int>(s), reinterpret_cast<sockaddr*>(&n), sizeof(n)) != 0) return FailErrno();
  return 0;
}

// An immediate success is still recorded as connecting, so a socket in asynchronous mode, or one
// put into it later, gets its FD_CONNECT through the poll. EINPROGRESS is recorded too and returns
// WSAEWOULDBLOCK; other failures leave no record.
int Connect(TSocket s, const TSockAddrIn& address) {
  sockaddr_in n = ToNative(address);
  int rc;
  do {
    rc = ::connect(static_cast<int>(s), reinterpret_cast<sockaddr*>(&n), sizeof(n));
  } while (rc != 0 && errno == EINTR);
  TTableHold hold(TableLock());
  if (rc == 0) {
    if (AsyncEntry* e = FindAsync(s)) e->connecting = true;  // report through the loop
    ConnectingSockets()[s] = TClock::now();
    return 0;
  }
  int err = errno;
  if (err == EINPROGRESS) {
    ConnectingSockets()[s] = TClock::now();
    if (AsyncEntry* e = FindAsync(s)) e->connecting = true;
  }
  return Fail(WinsockCodeFromErrno(err));
}

int Listen(TSocket s, int backlog) {
  if (::listen(static_cast<int>(s), backlog) != 0) return FailErrno();
  return 0;
}

// The accepted socket is a new descriptor with no asynchronous entry; peer may be null.
TSocket Accept(TSocket s, TSockAddrIn* peer) {
  sockaddr_in n{};
  socklen_t len = sizeof(n);
  int fd = ::accept4(static_cast<int>(s), reinterpret_cast<sockaddr*>(&n), &len, SOCK_CLOEXEC);
  if (fd < 0) return FailErrno();
  if (peer) *peer = FromNative(n);
  return fd;
}

int Send(TSocket s, const void* data, int length, int flags) {
  // MSG_NOSIGNAL makes a broken connection return EPIPE instead of raising SIGPIPE in the process.
  int native_flags = MSG_NOSIGNAL | ((flags & MSG_OOB_) ? MSG_OOB : 0);
  ssize_t n;
  do {
    n = ::send(static_cast<int>(s), data, static_cast<size_t>(length), native_flags);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    int err = errno;
    // Running out of room rearms FD_WRITE, so the next free space is reported.
    if (err == EAGAIN || err == EWOULDBLOCK) RearmWrite(s);
    // A stream socket that never connected reports "not connected" on the
    // platform whose codes we keep, where this system reports a broken pipe.
    if (err == EPIPE && !PeerIsConnected(s)) return Fail(WSAENOTCONN);
    return Fail(WinsockCodeFromErrno(err));
  }
  return static_cast<int>(n);
}

int Recv(TSocket s, void* buffer, int length, int flags) {
  int native_flags = ((flags & MSG_OOB_) ? MSG_OOB : 0) | ((flags & MSG_PEEK_) ? MSG_PEEK : 0);
  // Rearmed before reading, even if the read then fails, so data that arrives after this call is
  // reported even when this read empties the queue.
  RearmRead(s);  // the next burst is notified again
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
  // MSG_TRUNC makes recvfrom return the datagram's full length. A 1500-byte datagram read into 512
  // bytes copies 512, returns 1500 and so fails with WSAEMSGSIZE below, after the sender's address
  // has been filled in.
  int native_flags = MSG_TRUNC | ((flags & MSG_PEEK_) ? MSG_PEEK : 0);
  RearmRead(s);
  ssize_t got;
  do {
    got = ::recvfrom(static_cast<int>(s), buffer, static_cast<size_t>(length), native_flags,
                     reinterpret_cast<sockaddr*>(&n), &len);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return FailErrno();
  if (from) *from = FromNative(n);
  // A datagram larger than the buffer is cut and reported as too long, as the
  // platform's datagram receive does.
  if (got > length) return Fail(WSAEMSGSIZE);
  return static_cast<int>(got);
}

int Shutdown(TSocket s, int how) {
  // Any other value shuts down both directions.
  int native = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : SHUT_RDWR;
  if (::shutdown(static_cast<int>(s), native) != 0) return FailErrno();
  return 0;
}

int SetSockOpt(TSocket s, int level, int option, const void* value, int length) {
  int native_level = 0, native_option = 0;
  if (!TranslateOption(level, option, native_level, native_option)) return Fail(WSAENOPROTOOPT);
  if (native_option == SO_LINGER && native_level == SOL_SOCKET) {
    // The Winsock linger record is copied and rebuilt as the native one; a shorter buffer fails
    // with WSAEFAULT.
    if (length < static_cast<int>(sizeof(TLinger))) return Fail(WSAEFAULT);
    TLinger l;
    std::memcpy(&l, value, sizeof(l));
    linger n{l.OnOff != 0 ? 1 : 0, l.Seconds};
    if (::setsockopt(static_cast<int>(s), SOL_SOCKET, SO_LINGER, &n, sizeof(n)) != 0) return FailErrno();
    return 0;
  }
  if (native_option == SO_RCVTIMEO && native_level == SOL_SOCKET) {
    int ms = 0;
    std::memcpy(&ms, value, sizeof(int));
    // The time-out arrives in milliseconds: 2500 becomes 2 s and 500000 µs.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    if (::setsockopt(static_cast<int>(s), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) != 0) return FailErrno();
    return 0;
  }
  // A value shorter than an int (a one-byte boolean) is widened: a byte 1 sets 1, and length 0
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

// *length is the buffer's size on entry and the value's size on return. Options other than
// SO_ERROR come back in their native layout.
int GetSockOpt(TSocket s, int level, int option, void* value, int* length) {
  int native_level = 0, native_option = 0;
  if (!TranslateOption(level, option, native_level, native_option)) return Fail(WSAENOPROTOOPT);
  // The pending error is returned as a Winsock code (0 when there is none).
  if (native_option == SO_ERROR && native_level == SOL_SOCKET) {
    int err = SocketError(s);
    int code = WinsockCodeFromErrno(err);
    if (*length < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
    std::memcpy(value, &code, sizeof(int));
    *length = sizeof(int);
    return 0;
  }
  socklen_t len = static_cast<socklen_t>(*length);
  if (::getsockopt(static_cast<int>(s), native_level, native_option, value, &len) != 0) return FailErrno();
  *length = static_cast<int>(len);
  return 0;
}

int GetSockName(TSocket s, TSockAddrIn* address) {
  sockaddr_in n{};
  socklen_t len = sizeof(n);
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
  // Read-modify-write, so the descriptor's other status flags are kept.
  int flags = ::fcntl(static_cast<int>(s), F_GETFL, 0);
  if (flags < 0) return FailErrno();
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (::fcntl(static_cast<int>(s), F_SETFL, flags) != 0) return FailErrno();
  return 0;
}

int BytesAvailable(TSocket s) {
  int n = 0;
  // The number of bytes that can be read now; the polling code uses 0 after POLLIN to detect that
  // the peer closed.
  if (::ioctl(static_cast<int>(s), FIONREAD, &n) != 0) return FailErrno();
  return n;
}

namespace {

// Retries when a signal interrupts the wait.
int PollOnce(std::vector<pollfd>& fds, int timeout_ms) {
  int rc;
  do {
    rc = ::poll(fds.data(), fds.size(), timeout_ms);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

// One poll of the whole time-out, or, with a blocking hook, polls of at most
// one hook interval with the hook's turns between them.
int PollWithHook(std::vector<pollfd>& fds, int timeout_ms) {
  // Without a hook, or for a zero time-out, one poll is done, and the hook still gets one turn.
  if (!HookActive() || timeout_ms == 0) {
    int rc = PollOnce(fds, timeout_ms);
    HookTurn();
    return rc;
  }
  // For -1 the deadline is now, but it is then never read, because the slices below use it only
  // for time-outs of 0 or more.
  TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    int slice = kBlockingHookIntervalMs;
    if (timeout_ms >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
      // With a 100 ms interval, a 250 ms time-out polls for 100, 100 and 50 ms; with -1 every
      // slice is a full interval.
      slice = static_cast<int>(std::clamp<long long>(left, 0, kBlockingHookIntervalMs));
    }
    int rc = PollOnce(fds, slice);
    HookTurn();
    // Stops on readiness, on a poll error, or once the deadline has passed; -1 keeps looping until
    // something is ready.
    if (rc != 0 || (timeout_ms >= 0 && TClock::now() >= deadline)) return rc;
  }
}

}  // namespace

// The entries are built in read, write, error order, and keep walks the same lists in the same
// order with one running index. POLLERR, POLLHUP and POLLNVAL count as ready in every list, so the
// caller's next call reports the failure. Each list is cut down to its ready sockets, and the
// total counts a socket once for each list it stays in.
int Select(std::vector<TSocket>* read, std::vector<TSocket>* write, std::vector<TSocket>* error,
           int timeout_ms) {
  std::vector<pollfd> fds;
  auto add = [&fds](std::vector<TSocket>* list, short events) {
    if (!list) return;
    for (TSocket s : *list) fds.push_back(pollfd{static_cast<int>(s), events, 0});
  };
  add(read, POLLIN);
  add(write, POLLOUT);
  add(error, POLLPRI);
  int rc = PollWithHook(fds, timeout_ms);
  if (rc < 0) return FailErrno();
  size_t i = 0;
  int ready = 0;
  auto keep = [&fds, &i, &ready](std::vector<TSocket>* list, short mask) {
    if (!list) return;
    std::vector<TSocket> kept;
    for (TSocket s : *list) {
      if (fds[i++].revents & (mask | POLLERR | POLLHUP | POLLNVAL)) kept.push_back(s);
    }
    ready += static_cast<int>(kept.size());
    *list = std::move(kept);
  };
  keep(read, POLLIN);
  keep(write, POLLOUT);
  keep(error, POLLPRI);
  return ready;
}

uint16_t HToNS(uint16_t v) { return htons(v); }
uint16_t NToHS(uint16_t v) { return ntohs(v); }
uint32_t HToNL(uint32_t v) { return htonl(v); }
uint32_t NToHL(uint32_t v) { return ntohl(v); }

uint32_t InetAddr(const std::string& text) {
  in_addr a{};
  // inet_aton also accepts short forms such as "10.1".
  if (::inet_aton(text.c_str(), &a) == 0) return INADDR_NONE;
  return a.s_addr;
}

std::string InetNtoA(uint32_t address_network_order) {
  in_addr a{};
  a.s_addr = address_network_order;
  // Zeroed, so a failed inet_ntop yields an empty string.
  char buffer[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a, buffer, sizeof(buffer));
  return buffer;
}

namespace {

// The look-up itself: the address, or 0 with the Winsock code in `code`.
uint32_t LookUpHost(const std::string& name, int& code) {
  // Only IPv4 is asked for, and only the first answer is used.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &result);
  if (rc != 0 || !result) {
    // The getaddrinfo errors are mapped onto the Winsock look-up codes; any other failure is
    // WSAHOST_NOT_FOUND.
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
  // 0 means failure; only then is this thread's last error set.
  if (address == 0) last_error = code;
  return address;
}

std::string GetHostName() {
  char buffer[256] = {};
  // Passing one byte less than the buffer keeps a final zero even if the name is cut; on failure
  // the result is an empty string.
  if (::gethostname(buffer, sizeof(buffer) - 1) != 0) return {};
  return buffer;
}

TSockAddrIn MakeAddress(uint32_t address_network_order, uint16_t port_host_order) {
  TSockAddrIn a;
  a.Address = address_network_order;
  // The address is taken as is, while the port is swapped: port 80 is stored as htons(80).
  a.Port = htons(port_host_order);
  return a;
}

// Either events 0 or window 0 cancels notifications, but the socket stays non-blocking. Each call
// resets the entry: a connect recorded by Connect counts as under way, and a connected socket arms
// FD_WRITE so that room to write is reported on the first poll.
int AsyncSelect(TSocket s, uintptr_t window, uint32_t message, int events) {
  TTableHold hold(TableLock());
  if (events == 0 || window == 0) {
    AsyncTable().erase(s);
    return 0;
  }
  if (SetNonBlocking(s, true) != 0) return SOCKET_ERROR;
  AsyncEntry& e = AsyncTable()[s];
  e.window = window;
  e.message = message;
  e.events = events;
  e.connecting = ConnectingSockets().count(s) != 0;
  e.connected = !e.connecting && PeerIsConnected(s);
  e.read_armed = true;
  e.write_armed = e.connected;
  e.close_sent = false;
  return 0;
}

bool HasAsyncSockets() {
  TTableHold hold(TableLock());
  return !AsyncTable().empty();
}

// Called from the loop's wait. Entries are gathered under the lock, connects that have run out of
// time are reported at once, the descriptors are polled without the lock, and the results are read
// under the lock again. Notifications are posted only after the lock is released, so the poster
// can call socket functions here without blocking on the non-recursive mutex. Returns whether any
// of extra_fds is ready.
bool PollAsyncSockets(const std::vector<int>& extra_fds, int timeout_ms, const TNotifyPoster& poster) {
  struct Pending {
    TSocket socket;
    uintptr_t window;
    uint32_t message;
    int event;
    int error;
  };
  std::vector<pollfd> fds;
  std::vector<TSocket> owners;
  std::vector<Pending> ready_now;
  // The caller's descriptors come first; INVALID_SOCKET in owners marks them apart from sockets.
  for (int fd : extra_fds) {
    fds.push_back(pollfd{fd, POLLIN, 0});
    owners.push_back(INVALID_SOCKET);
  }
  std::unique_lock<std::mutex> hold(TableLock());
  for (auto& [s, e] : AsyncTable()) {
    short events = 0;
    // A connect past its limit is posted as FD_CONNECT with WSAETIMEDOUT. The socket is not polled
    // this turn and is not marked connected.
    if (e.connecting && ConnectGaveUp(s)) {
      e.connecting = false;
      ConnectingSockets().erase(s);
      if (e.events & FD_CONNECT) ready_now.push_back({s, e.window, e.message, FD_CONNECT, WSAETIMEDOUT});
      continue;
    }
    if (e.connecting) {
      events = POLLOUT;
    } else if (e.connected) {
      if (e.close_sent) {
        // After the close only data still waiting can be reported.
        if ((e.events & FD_READ) && e.read_armed && BytesAvailable(s) > 0) {
          e.read_armed = false;
          ready_now.push_back({s, e.window, e.message, FD_READ, 0});
        }
        continue;
      }
      if ((e.events & FD_READ) && e.read_armed) events |= POLLIN;
      // POLLRDHUP reports the peer's close even while FD_READ is disarmed.
      if (e.events & FD_CLOSE) events |= POLLRDHUP;
      if ((e.events & FD_WRITE) && e.write_armed) events |= POLLOUT;
    }
    if (events == 0) continue;
    fds.push_back(pollfd{static_cast<int>(s), events, 0});
    owners.push_back(s);
  }
  // Anything already pending makes the wait 0, so it goes out at once; otherwise the wait is the
  // sooner of the caller's time-out and the next connect give-up.
  int wait = ready_now.empty() ? SoonerTimeout(timeout_ms, MsUntilConnectGiveUp()) : 0;
  // Released during the poll so other threads can close sockets; each entry is looked up again
  // afterwards, since it may have been erased meanwhile.
  hold.unlock();
  int rc = 0;
  if (!fds.empty()) {
    rc = ::poll(fds.data(), fds.size(), wait);
  } else if (wait != 0) {
    // Nothing can arrive; a bounded nap keeps an idle loop from spinning.
    ::poll(nullptr, 0, wait < 0 ? 50 : wait);
  }
  hold.lock();
  bool extra_ready = false;
  if (rc > 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      short re = fds[i].revents;
      if (re == 0) continue;
      if (owners[i] == INVALID_SOCKET) {
        extra_ready = true;
        continue;
      }
      TSocket s = owners[i];
      AsyncEntry* e = FindAsync(s);
      if (!e) continue;
      // A finished connect shows as writable or as an error; SO_ERROR gives the outcome. On
      // success FD_WRITE follows FD_CONNECT.
      if (e->connecting) {
        int err = SocketError(s);
        e->connecting = false;
        ConnectingSockets().erase(s);
        int code = WinsockCodeFromErrno(err);
        if (e->events & FD_CONNECT) ready_now.push_back({s, e->window, e->message, FD_CONNECT, code});
        if (code == 0) {
          e->connected = true;
          if (e->events & FD_WRITE) ready_now.push_back({s, e->window, e->message, FD_WRITE, 0});
        }
        continue;
      }
      int available = BytesAvailable(s);
      if ((re & POLLIN) && (e->events & FD_READ) && e->read_armed && available > 0) {
        e->read_armed = false;
        ready_now.push_back({s, e->window, e->message, FD_READ, 0});
      }
      if ((re & POLLOUT) && e->write_armed) {
        e->write_armed = false;
        ready_now.push_back({s, e->window, e->message, FD_WRITE, 0});
      }
      // POLLIN with nothing to read means the peer's end of stream, for example after the peer
      // shuts down its sending side.
      bool peer_closed = (re & (POLLRDHUP | POLLHUP)) || ((re & POLLIN) && available == 0);
      if ((re & POLLERR) || peer_closed) {
        if ((e->events & FD_CLOSE) && !e->close_sent) {
          e->close_sent = true;
          int err = (re & POLLERR) ? SocketError(s) : 0;
          ready_now.push_back({s, e->window, e->message, FD_CLOSE, WinsockCodeFromErrno(err)});
        } else if (!(e->events & FD_CLOSE)) {
          // Without FD_CLOSE interest the socket is still marked closed, so later turns check only
          // for leftover data instead of polling a hung-up socket again and again.
          e->close_sent = true;  // nothing more to watch
        }
      }
    }
  }
  hold.unlock();
  for (const Pending& p : ready_now) {
    // The error goes in the high 16 bits and the event in the low 16: FD_CLOSE with WSAECONNRESET
    // is posted as (WSAECONNRESET << 16) | FD_CLOSE.
    poster(p.window, p.message, static_cast<uintptr_t>(p.socket),
           static_cast<intptr_t>((p.event & 0xFFFF) | (p.error << 16)));
  }
  return extra_ready;
}

}  // namespace fw::net
