#pragma once
// Sockets over the platform's own interface, reporting failures with the
// Winsock error numbers (10035 would block, 10061 refused, 11001 host not
// found, ...), so codes and messages are the same on every platform.
// Also the asynchronous notification mode: AsyncSelect posts a window message
// for read (1), write (2), connect (16) and close (32) events.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fw::net {

using TSocket = intptr_t;
constexpr TSocket INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// Winsock codes used across the program.
enum : int {
  WSAEINTR = 10004,
  WSAEBADF = 10009,
  WSAEACCES = 10013,
  WSAEFAULT = 10014,
  WSAEINVAL = 10022,
  WSAEMFILE = 10024,
  WSAEWOULDBLOCK = 10035,
  WSAEINPROGRESS = 10036,
  WSAEALREADY = 10037,
  WSAENOTSOCK = 10038,
  WSAEDESTADDRREQ = 10039,
  WSAEMSGSIZE = 10040,
  WSAEPROTOTYPE = 10041,
  WSAENOPROTOOPT = 10042,
  WSAEPROTONOSUPPORT = 10043,
  WSAESOCKTNOSUPPORT = 10044,
  WSAEOPNOTSUPP = 10045,
  WSAEPFNOSUPPORT = 10046,
  WSAEAFNOSUPPORT = 10047,
  WSAEADDRINUSE = 10048,
  WSAEADDRNOTAVAIL = 10049,
  WSAENETDOWN = 10050,
  WSAENETUNREACH = 10051,
  WSAENETRESET = 10052,
  WSAECONNABORTED = 10053,
  WSAECONNRESET = 10054,
  WSAENOBUFS = 10055,
  WSAEISCONN = 10056,
  WSAENOTCONN = 10057,
  WSAESHUTDOWN = 10058,
  WSAETIMEDOUT = 10060,
  WSAECONNREFUSED = 10061,
  WSAELOOP = 10062,
  WSAENAMETOOLONG = 10063,
  WSAEHOSTDOWN = 10064,
  WSAEHOSTUNREACH = 10065,
  WSANOTINITIALISED = 10093,
  WSAHOST_NOT_FOUND = 11001,
  WSATRY_AGAIN = 11002,
  WSANO_RECOVERY = 11003,
  WSANO_DATA = 11004,
};

// Address family, socket types, levels and options with the platform values
// of the Winsock interface; the layer translates them.
enum : int { AF_INET_ = 2 };
enum : int { SOCK_STREAM_ = 1, SOCK_DGRAM_ = 2 };
enum : int { SOL_SOCKET_ = 0xFFFF, IPPROTO_TCP_ = 6, IPPROTO_UDP_ = 17 };
enum : int {
  SO_DEBUG_ = 0x0001,
  SO_REUSEADDR_ = 0x0004,
  SO_KEEPALIVE_ = 0x0008,
  SO_BROADCAST_ = 0x0020,
  SO_LINGER_ = 0x0080,
  SO_OOBINLINE_ = 0x0100,
  SO_SNDBUF_ = 0x1001,
  SO_RCVBUF_ = 0x1002,
  SO_RCVTIMEO_ = 0x1006,
  SO_ERROR_ = 0x1007,
};
enum : int { MSG_OOB_ = 0x1, MSG_PEEK_ = 0x2 };
enum : int { SD_RECEIVE = 0, SD_SEND = 1, SD_BOTH = 2 };

// Asynchronous notification events.
enum : int { FD_READ = 0x01, FD_WRITE = 0x02, FD_OOB = 0x04, FD_ACCEPT = 0x08, FD_CONNECT = 0x10, FD_CLOSE = 0x20 };

// The 16-byte IPv4 address record: family 2, port and address in network order.
struct TSockAddrIn {
  uint16_t Family = AF_INET_;
  uint16_t Port = 0;     // network order
  uint32_t Address = 0;  // network order
  uint8_t Zero[8] = {};
};
static_assert(sizeof(TSockAddrIn) == 16);

struct TLinger {
  uint16_t OnOff = 0;
  uint16_t Seconds = 0;
};

// Loads the platform's socket library where it is a module of its own and
// starts it for version 2.2 (Windows: "WS2_32.DLL", loaded at run time).
// Returns 0, or the system's error code when the module cannot be loaded.
// Elsewhere there is nothing to load. Every socket call loads it when needed.
int LoadSocketLibrary();
// The system's text for an error code (a load failure, a socket error).
std::string SystemErrorMessage(int code);

// Whose sockets these are: our own over POSIX, the system's Winsock, or
// Wine's Winsock standing in for it. Wine differs from Windows in a few
// notifications and codes, which tests hold per provider.
enum class TSocketProvider { Posix, Winsock, Wine };
TSocketProvider SocketProvider();

// The code of the last failure on this thread (0 after success is not
// guaranteed, as with Winsock, whose codes we keep).
int WSAGetLastError();
void WSASetLastError(int code);
int WinsockCodeFromErrno(int error);

TSocket Socket(int family, int type, int protocol);
int CloseSocket(TSocket s);
int Bind(TSocket s, const TSockAddrIn& address);
int Connect(TSocket s, const TSockAddrIn& address);  // non-blocking sockets: 10035 while under way
int Listen(TSocket s, int backlog);
TSocket Accept(TSocket s, TSockAddrIn* peer);
int Send(TSocket s, const void* data, int length, int flags);
int Recv(TSocket s, void* buffer, int length, int flags);
int SendTo(TSocket s, const void* data, int length, int flags, const TSockAddrIn& to);
int RecvFrom(TSocket s, void* buffer, int length, int flags, TSockAddrIn* from);
int Shutdown(TSocket s, int how);
int SetSockOpt(TSocket s, int level, int option, const void* value, int length);
int GetSockOpt(TSocket s, int level, int option, void* value, int* length);
int GetSockName(TSocket s, TSockAddrIn* address);
int GetPeerName(TSocket s, TSockAddrIn* address);
int SetNonBlocking(TSocket s, bool on);
int BytesAvailable(TSocket s);  // FIONREAD; -1 on failure
// select() over read/write/error lists; each list keeps only the ready
// sockets. timeout_ms < 0 waits without limit. Returns the ready count or -1.
int Select(std::vector<TSocket>* read, std::vector<TSocket>* write, std::vector<TSocket>* error,
           int timeout_ms);

uint16_t HToNS(uint16_t v);
uint16_t NToHS(uint16_t v);
uint32_t HToNL(uint32_t v);
uint32_t NToHL(uint32_t v);
// Dotted text to a network-order address; INADDR_NONE (0xFFFFFFFF) when the
// text is not a dotted address.
uint32_t InetAddr(const std::string& text);
std::string InetNtoA(uint32_t address_network_order);
// Blocking host look-up: the first IPv4 address in network order, or 0 with
// the Winsock code (11001 ...) set as the last error. With a blocking hook
// the look-up runs beside the caller, which gives the hook its turns.
uint32_t GetHostByName(const std::string& name);
std::string GetHostName();
TSockAddrIn MakeAddress(uint32_t address_network_order, uint16_t port_host_order);

// A blocking call (a host look-up, a Select with a time-out) gives the calling
// thread's hook a turn at least every kBlockingHookIntervalMs while it waits,
// so that a GUI thread keeps its windows painted. Empty: no hook. Returns the
// hook that was set before.
using TBlockingHook = std::function<void()>;
constexpr int kBlockingHookIntervalMs = 20;
TBlockingHook SetBlockingHook(TBlockingHook hook);

// A non-blocking connect in asynchronous mode that has not completed after
// this long ends with 10060, as a connect on Windows gives up after its SYN
// retries; the Linux kernel would go on for two minutes, and the program
// must tell the user the same thing after the same time on both.
constexpr int kConnectGiveUpMs = 21000;

// Asynchronous mode: after AsyncSelect the socket is non-blocking, and while
// the message loop waits (WaitForEvents, EventWait.h) the window is posted
// `message` with wParam the socket and lParam event | error << 16 for each
// event in the mask. A read notification is posted once per burst and armed
// again by the next Recv; write is posted when the connection is up and
// again when a Send that would block can go on; close comes when the peer
// has closed (the data stays readable) or the connection broke. A mask of 0
// stops the notifications. The sockets in this mode are a source of the
// platform's wait, registered with it on the first call.
int AsyncSelect(TSocket s, uintptr_t window, uint32_t message, int events);
bool HasAsyncSockets();

}  // namespace fw::net
