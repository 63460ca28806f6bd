// Sockets on Windows: Winsock 2, loaded at run time from "WS2_32.DLL" (every
// entry looked up once, after a successful load; until then every call fails
// with 10093), error numbers straight from the system, and the asynchronous
// mode as the native WSAAsyncSelect onto a hidden message-only window whose
// notifications are handed to the framework's poster by the message wait
// (Win32MessageWait.cpp). Our Winsock-valued enums equal the system's, so
// options, flags and events pass through unchanged. A connect in
// asynchronous mode that the system has not reported after
// kConnectGiveUpMs is ended here with 10060, as on Linux.
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform/BlockingHookTurns.h"
#include "framework/platform/Socket.h"
#include "framework/platform/win32/Win32SocketNotices.h"

namespace fw::net {
namespace {
// Socket and Accept return this when they fail, with the code left in last_error.
constexpr TSocket kInvalidSocket = INVALID_SOCKET;
}  // namespace
}  // namespace fw::net

// The system's headers after ours: many of our names are macros there.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace fw::net {
namespace {

using detail::HookActive;
using detail::HookTurn;

// Each thread keeps its own code. The layer's WSAGetLastError reads this value, not the system's.
thread_local int last_error = 0;

// Records the code for WSAGetLastError and gives the caller SOCKET_ERROR.
int Fail(int code) {
  last_error = code;
  return SOCKET_ERROR;
}

// The entries of WS2_32.DLL the layer uses.
struct TWs2 {
  // Null until a load succeeds. It is set back to null, with every entry, when any entry is
  // missing.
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

TWs2 ws2;
std::mutex load_lock;
// Holds 0 or the load's error code once tried; load_lock guards it.
int load_result = -1;  // -1: not tried yet

template <class T>
bool Entry(T& slot, const char* name) {
  // Goes through void* to turn the untyped FARPROC into the entry's own pointer type.
  slot = reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(ws2.module, name)));
  return slot != nullptr;
}

// Runs at most once, under load_lock, and its result is kept. A failed load is never tried again.
// The steps are load, resolve every entry, then WSAStartup for version 2.2.
int LoadOnce() {
  ws2.module = ::LoadLibraryA("WS2_32.DLL");
  if (!ws2.module) return static_cast<int>(::GetLastError());
  // The && chain stops at the first missing entry, so GetLastError still holds that lookup's
  // error.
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
    // Clears every entry so none points into the freed library.
    ws2 = TWs2{};
    return code != 0 ? code : ERROR_PROC_NOT_FOUND;
  }
  WSADATA data{};
  // WSAStartup's result, 0 or a Winsock code, becomes the load result.
  return ws2.startup(MAKEWORD(2, 2), &data);
}

// Every public call checks this first. Callers see WSANOTINITIALISED, while LoadSocketLibrary
// keeps the load's own code.
bool Ready() {
  if (LoadSocketLibrary() == 0) return true;
  last_error = WSANOTINITIALISED;
  return false;
}

// Must directly follow a failed ws2 call, since it reads the system's per-thread error.
int FailNative() { return Fail(ws2.get_last_error()); }

SOCKET Native(TSocket s) { return static_cast<SOCKET>(s); }

// Port and Address are already in network order (MakeAddress swaps the port), so they are copied
// as they are.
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

// ---- asynchronous mode ---------------------------------------------------

constexpr UINT kNoticeMessage = WM_APP + 1;

using TClock = std::chrono::steady_clock;

// Where the caller asked AsyncSelect to send a socket's notices: its window, message and event
// mask.
struct TTarget {
  uintptr_t window;
  uint32_t message;
  int events;
};

// The loop thread's, but a test's server thread closes its own sockets:
// every use holds the lock, never across a wait or a call out.
struct TAsyncTables {
  // Sockets in asynchronous mode. Delivery and the give-up clock only act on sockets listed here.
  std::map<TSocket, TTarget> targets;
  // Gathered from the hidden window, not yet handed on.
  std::vector<std::pair<TSocket, LPARAM>> notices;
  // Connects under way (the system said 10035), with when they started.
  std::map<TSocket, TClock::time_point> connecting;
  // Connects this layer ended with 10060: what the system reports of them
  // later (its own time-out, or a late answer) is not handed on.
  std::set<TSocket> gave_up;
};
std::mutex tables_lock;
TAsyncTables tables;
using TTablesHold = std::lock_guard<std::mutex>;

// Runs during the native dispatch on the thread that owns the hidden window. It only records
// wparam (the socket) and lparam (event and error); posting waits for DeliverSocketNotices.
LRESULT CALLBACK NoticeProc(::HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kNoticeMessage) {
    TTablesHold hold(tables_lock);
    tables.notices.emplace_back(static_cast<TSocket>(wparam), lparam);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// The hidden window the system posts the notifications to.
::HWND NoticeWindow() {
  // Built once, on the first call: the class is registered and a message-only window
  // (HWND_MESSAGE) is created. Window messages go to the creating thread's queue, so that thread's
  // wait must be the one that dispatches them.
  static ::HWND window = [] {
    WNDCLASSW type{};
    type.lpfnWndProc = NoticeProc;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.lpszClassName = L"UpgradeWizardSocketNotices";
    ::RegisterClassW(&type);
    return ::CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance,
                             nullptr);
  }();
  return window;
}

// ---- select ----------------------------------------------------------------

void Fill(fd_set& set, const std::vector<TSocket>* list) {
  // Winsock's fd_set is a count and an array. Sockets past FD_SETSIZE are left out.
  set.fd_count = 0;
  if (!list) return;
  for (TSocket s : *list)
    if (set.fd_count < FD_SETSIZE) set.fd_array[set.fd_count++] = Native(s);
}

// Narrows the list to the sockets select left in the set, in the caller's order. A read list {5,
// 7, 9} with only 7 ready becomes {7}, and ready grows by 1.
void Keep(const fd_set& set, std::vector<TSocket>* list, int& ready) {
  if (!list) return;
  std::vector<TSocket> kept;
  for (TSocket s : *list)
    for (u_int i = 0; i < set.fd_count; ++i)
      if (set.fd_array[i] == Native(s)) kept.push_back(s);
  ready += static_cast<int>(kept.size());
  *list = std::move(kept);
}

int SelectOnce(std::vector<TSocket>* read, std::vector<TSocket>* write, std::vector<TSocket>* error,
               int timeout_ms) {
  fd_set r, w, e;
  Fill(r, read);
  Fill(w, write);
  Fill(e, error);
  if (r.fd_count + w.fd_count + e.fd_count == 0) {
    // The system refuses a select with no socket: sleep instead.
    ::Sleep(timeout_ms < 0 ? 50 : static_cast<DWORD>(timeout_ms));
    // A negative timeout would be endless, so the sleep is capped at 50 ms and control returns to
    // the caller.
    return 0;
  }
  // 1500 ms becomes 1 s and 500000 µs. tv is ignored for a negative timeout, which waits without
  // limit.
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  // Winsock ignores the first argument. Empty sets are passed as null.
  int rc = ws2.select(0, r.fd_count ? &r : nullptr, w.fd_count ? &w : nullptr, e.fd_count ? &e : nullptr,
                      timeout_ms < 0 ? nullptr : &tv);
  // On failure the caller's lists are left as they were.
  if (rc == SOCKET_ERROR) return FailNative();
  int ready = 0;
  Keep(r, read, ready);
  Keep(w, write, ready);
  Keep(e, error, ready);
  return ready;
}

}  // namespace

// Safe from any thread; every call returns the same result.
int LoadSocketLibrary() {
  std::lock_guard<std::mutex> hold(load_lock);
  if (load_result < 0) load_result = LoadOnce();
  return load_result;
}

// FormatMessageA allocates the text, which LocalFree releases. Trailing CR, LF and spaces are
// trimmed. An unknown code reads "System error " followed by its number.
std::string SystemErrorMessage(int code) {
  char* text = nullptr;
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = length && text ? std::string(text, length) : "System error " + std::to_string(code);
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

TSocketProvider SocketProvider() {
  // Wine's own loader exports this; Windows has no such entry.
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  bool wine = ntdll && ::GetProcAddress(ntdll, "wine_get_version");
  return wine ? TSocketProvider::Wine : TSocketProvider::Winsock;
}

int WSAGetLastError() { return last_error; }
void WSASetLastError(int code) { last_error = code; }

// The system's numbers are the ones we use; a C runtime errno is mapped for
// the few callers that have one.
int WinsockCodeFromErrno(int error) {
  // 0 and values of 10000 and up are taken as Winsock codes already. Every other errno becomes
  // WSAEINVAL.
  if (error == 0 || error >= 10000) return error;
  return WSAEINVAL;
}

// Only IPv4 stream and datagram sockets are made. Other kinds fail here without reaching the
// system.
TSocket Socket(int family, int type, int protocol) {
  if (!Ready()) return kInvalidSocket;
  if (family != AF_INET_) return Fail(WSAEAFNOSUPPORT);
  if (type != SOCK_STREAM_ && type != SOCK_DGRAM_) return Fail(WSAESOCKTNOSUPPORT);
  SOCKET s = ws2.socket(AF_INET, type, protocol);
  if (s == INVALID_SOCKET) return FailNative();
  // Not inherited by restart.exe.
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  // The caller owns the socket and closes it with CloseSocket.
  return static_cast<TSocket>(s);
}

int CloseSocket(TSocket s) {
  if (!Ready()) return SOCKET_ERROR;
  {
    // Entries are cleared before the close, so a later socket given the same handle value starts
    // with no target, connect clock or give-up mark.
    TTablesHold hold(tables_lock);
    tables.targets.erase(s);
    tables.connecting.erase(s);
    tables.gave_up.erase(s);
  }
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
  // A non-blocking connect under way starts the give-up clock. Clearing gave_up lets a new connect
  // on a socket that gave up before have its notices delivered. The caller still gets
  // WSAEWOULDBLOCK.
  if (code == WSAEWOULDBLOCK) {
    TTablesHold hold(tables_lock);
    tables.connecting[s] = TClock::now();
    tables.gave_up.erase(s);
  }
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
  int length = sizeof(n);
  SOCKET a = ws2.accept(Native(s), reinterpret_cast<sockaddr*>(&n), &length);
  if (a == INVALID_SOCKET) return FailNative();
  // peer may be null when the caller does not need the address.
  if (peer) *peer = FromNative(n);
  return static_cast<TSocket>(a);
}

int Send(TSocket s, const void* data, int length, int flags) {
  if (!Ready()) return SOCKET_ERROR;
  int n = ws2.send(Native(s), static_cast<const char*>(data), length, flags);
  // A non-negative count may be less than length.
  return n == SOCKET_ERROR ? FailNative() : n;
}

int Recv(TSocket s, void* buffer, int length, int flags) {
  if (!Ready()) return SOCKET_ERROR;
  int n = ws2.recv(Native(s), static_cast<char*>(buffer), length, flags);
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
  // The sender is filled in on success and for a truncated datagram; for other errors from is left
  // unchanged.
  if (got == SOCKET_ERROR) {
    int code = ws2.get_last_error();
    // The datagram was cut to the buffer; its sender is known all the same.
    if (code == WSAEMSGSIZE && from) *from = FromNative(n);
    return Fail(code);
  }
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
  if (ws2.ioctlsocket(Native(s), FIONBIO, &value) != 0) return FailNative();
  return 0;
}

int BytesAvailable(TSocket s) {
  if (!Ready()) return SOCKET_ERROR;
  u_long n = 0;
  if (ws2.ioctlsocket(Native(s), FIONREAD, &n) != 0) return FailNative();
  return static_cast<int>(n);
}

int Select(std::vector<TSocket>* read, std::vector<TSocket>* write, std::vector<TSocket>* error,
           int timeout_ms) {
  if (!Ready()) return SOCKET_ERROR;
  // Without an active hook, or for a poll, one select runs; HookTurn still follows it.
  if (!HookActive() || timeout_ms == 0) {
    int rc = SelectOnce(read, write, error, timeout_ms);
    HookTurn();
    return rc;
  }
  // Slices of one hook interval, the lists kept whole for every slice.
  std::vector<TSocket> r = read ? *read : std::vector<TSocket>{}, w = write ? *write : std::vector<TSocket>{},
                       e = error ? *error : std::vector<TSocket>{};
  // For a negative timeout the deadline is unused and every slice is a full hook interval.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    int slice = kBlockingHookIntervalMs;
    if (timeout_ms >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      // The slice is what is left, rounded up and capped at one interval. Past the deadline it is
      // 0, so a last poll still runs.
      slice = static_cast<int>(std::clamp<long long>(left, 0, kBlockingHookIntervalMs));
    }
    // SelectOnce narrows the lists to ready sockets, so each slice starts again from the caller's
    // full lists.
    if (read) *read = r;
    if (write) *write = w;
    if (error) *error = e;
    int rc = SelectOnce(read, write, error, slice);
    HookTurn();
    // Returns on ready sockets or an error. When the deadline passes it returns 0; with a negative
    // timeout it returns only on rc != 0.
    if (rc != 0 || (timeout_ms >= 0 && std::chrono::steady_clock::now() >= deadline)) return rc;
  }
}

// Swaps unconditionally, which matches the little-endian byte order Windows runs with:
// HToNS(0x1234) is 0x3412.
uint16_t HToNS(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
uint16_t NToHS(uint16_t v) { return HToNS(v); }
// Reverses all four bytes: 0x0A000001 becomes 0x0100000A.
uint32_t HToNL(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
uint32_t NToHL(uint32_t v) { return HToNL(v); }

uint32_t InetAddr(const std::string& text) {
  // Also INADDR_NONE when the library is missing, the same answer as for text that is not an
  // address.
  if (!Ready()) return INADDR_NONE;
  return ws2.inet_addr(text.c_str());
}

std::string InetNtoA(uint32_t address_network_order) {
  uint32_t a = NToHL(address_network_order);
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
         "." + std::to_string(a & 0xFF);
}

uint32_t GetHostByName(const std::string& name) {
  if (!Ready()) return 0;
  // An empty name is no host, as on Linux; the system would answer with
  // this computer's own addresses.
  if (name.empty()) {
    last_error = WSAHOST_NOT_FOUND;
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
    // Only the first IPv4 answer is kept, still in network order.
    uint32_t a = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    ws2.freeaddrinfo(result);
    return std::make_pair(a, 0);
  });
  // 0 is the failure result, with its code left in last_error.
  if (address == 0) last_error = code;
  return address;
}

std::string GetHostName() {
  if (!Ready()) return {};
  char buffer[256] = {};
  // One byte is kept back so the buffer always ends in a terminator. A failure returns empty
  // without setting last_error.
  if (ws2.gethostname(buffer, sizeof(buffer) - 1) != 0) return {};
  return buffer;
}

// The address passes through as given; only the port is swapped.
TSockAddrIn MakeAddress(uint32_t address_network_order, uint16_t port_host_order) {
  TSockAddrIn a;
  a.Address = address_network_order;
  a.Port = HToNS(port_host_order);
  return a;
}

// The system always notifies the hidden window with kNoticeMessage. The caller's window and
// message are used only at delivery.
int AsyncSelect(TSocket s, uintptr_t window, uint32_t message, int events) {
  if (!Ready()) return SOCKET_ERROR;
  ::HWND notice_window = NoticeWindow();
  // Events 0 or window 0 stop notices. The entry goes first, so notices already gathered for this
  // socket are dropped at delivery.
  if (events == 0 || window == 0) {
    {
      TTablesHold hold(tables_lock);
      tables.targets.erase(s);
    }
    if (ws2.async_select(Native(s), notice_window, 0, 0) != 0) return FailNative();
    return 0;
  }
  {
    // The lock is released before the call into the system, as the tables' rule asks.
    TTablesHold hold(tables_lock);
    tables.targets[s] = TTarget{window, message, events};
  }
  // On failure the entry just added is taken back, leaving the socket out of asynchronous mode.
  if (ws2.async_select(Native(s), notice_window, kNoticeMessage, events) != 0) {
    int code = ws2.get_last_error();
    TTablesHold hold(tables_lock);
    tables.targets.erase(s);
    return Fail(code);
  }
  return 0;
}

bool HasAsyncSockets() {
  TTablesHold hold(tables_lock);
  return !tables.targets.empty();
}

namespace detail {

// Returns the fewest milliseconds until a connect in asynchronous mode gives up, or -1 when there
// is none. Rounding up keeps the wait from waking before the time. An overdue connect counts as 0,
// so the wait does not sleep.
int MsUntilConnectGiveUp() {
  TTablesHold hold(tables_lock);
  int soonest = -1;
  TClock::time_point now = TClock::now();
  for (const auto& [s, started] : tables.connecting) {
    if (!tables.targets.count(s)) continue;  // not in asynchronous mode: its caller waits its own way
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(started + std::chrono::milliseconds(kConnectGiveUpMs) - now)
            .count();
    int ms = static_cast<int>(std::max<long long>(left, 0));
    if (soonest < 0 || ms < soonest) soonest = ms;
  }
  return soonest;
}

// Collects under the lock and posts after releasing it. The poster can then call back into this
// layer, for example CloseSocket, without blocking on the non-recursive mutex.
void DeliverSocketNotices(const TNotifyPoster& poster) {
  struct TPending {
    TTarget target;
    TSocket socket;
    LPARAM event;
  };
  std::vector<TPending> pending;
  {
    TTablesHold hold(tables_lock);
    std::vector<std::pair<TSocket, LPARAM>> notices;
    // Takes every gathered notice and leaves an empty list for NoticeProc.
    notices.swap(tables.notices);
    for (const auto& [socket, event] : notices) {
      // A socket whose notifications were stopped meanwhile gets no more.
      auto it = tables.targets.find(socket);
      // A socket that gave up gets no further system reports for that connect.
      if (it == tables.targets.end() || tables.gave_up.count(socket)) continue;
      // A real connect report stops the give-up clock.
      if (WSAGETSELECTEVENT(event) == FD_CONNECT) tables.connecting.erase(socket);
      pending.push_back({it->second, socket, event});
    }
    TClock::time_point now = TClock::now();
    // Overdue connects in asynchronous mode are marked gave_up and leave the clock. A synthetic
    // FD_CONNECT with WSAETIMEDOUT is posted only if the caller asked for FD_CONNECT.
    for (auto c = tables.connecting.begin(); c != tables.connecting.end();) {
      auto it = tables.targets.find(c->first);
      // Sockets not in asynchronous mode, and connects still within kConnectGiveUpMs, are kept.
      if (it == tables.targets.end() || now - c->second < std::chrono::milliseconds(kConnectGiveUpMs)) {
        ++c;
        continue;
      }
      tables.gave_up.insert(c->first);
      if (it->second.events & FD_CONNECT)
        pending.push_back({it->second, c->first, WSAMAKESELECTREPLY(FD_CONNECT, WSAETIMEDOUT)});
      c = tables.connecting.erase(c);
    }
  }
  // The system's notices are posted first, in arrival order, then the give-ups.
  for (const TPending& p : pending)
    poster(p.target.window, p.target.message, static_cast<uintptr_t>(p.socket), static_cast<intptr_t>(p.event));
}

}  // namespace detail
}  // namespace fw::net
