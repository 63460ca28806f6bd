// Implements for Windows (Socket.h): the asynchronous mode as the native
// WSAAsyncSelect onto a hidden message-only window. The sockets in that mode
// are a source of the loop's wait (Win32EventSources.h): the notifications the
// window gathered are posted to the framework window after the wait, and a
// connect that the system has not reported after kConnectGiveUpMs is ended
// here with 10060, as on Linux.
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "framework/platform/win32/Win32EventSources.h"

namespace fw::net {
namespace {

// A framework call, made here before the system's headers turn its name
// into a macro.
void PostToLoop(TMessageSink& loop, uintptr_t window, uint32_t message, uintptr_t socket, intptr_t event) {
  loop.PostMessage(window, message, socket, event);
}

}  // namespace
}  // namespace fw::net

#include "framework/platform/win32/Win32SocketLibrary.h"

namespace fw::net {
namespace {

// The system's types, not the framework's of the same names.
using ::HWND;
using ::LPARAM;
using ::LRESULT;
using ::WPARAM;

using detail::Fail;
using detail::FailNative;
using detail::MsUntilGiveUp;
using detail::Native;
using detail::Ready;
using detail::TClock;
using detail::ws2;

constexpr UINT kNoticeMessage = WM_APP + 1;


struct TTarget {
  uintptr_t window;
  uint32_t message;
  int events;
};

// The loop thread's, but a test's server thread closes its own sockets:
// every use holds the lock, never across a wait or a call out.
struct TAsyncTables {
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

// The sockets in asynchronous mode as a source of the loop's wait.
class TAsyncSockets : public platform::TQueueSource {
 public:
  // Milliseconds until the oldest connect in asynchronous mode gives up; -1:
  // none is under way.
    int MsUntilDue() override {
    TTablesHold hold(tables_lock);
    int soonest = -1;
    TClock::time_point now = TClock::now();
    for (const auto& [s, started] : tables.connecting) {
      if (!tables.targets.count(s)) continue;  // not in asynchronous mode: its caller waits its own way
      int ms = MsUntilGiveUp(started, now);
      if (soonest < 0 || ms < soonest) soonest = ms;
    }
    return soonest;
  }

  // Posts the notifications gathered since the last call, and 10060 for each
  // connect in asynchronous mode that reached kConnectGiveUpMs unanswered.
    void Deliver(TMessageSink& loop) override {
    struct TPending {
      TTarget target;
      TSocket socket;
      LPARAM event;
    };
    std::vector<TPending> pending;
    {
      TTablesHold hold(tables_lock);
      std::vector<std::pair<TSocket, LPARAM>> notices;
      notices.swap(tables.notices);
      for (const auto& [socket, event] : notices) {
        // A socket whose notifications were stopped meanwhile gets no more.
        auto it = tables.targets.find(socket);
        if (it == tables.targets.end() || tables.gave_up.count(socket)) continue;
        if (WSAGETSELECTEVENT(event) == FD_CONNECT) tables.connecting.erase(socket);
        pending.push_back({it->second, socket, event});
      }
      TClock::time_point now = TClock::now();
      for (auto c = tables.connecting.begin(); c != tables.connecting.end();) {
        auto it = tables.targets.find(c->first);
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
    for (const TPending& p : pending)
      PostToLoop(loop, p.target.window, p.target.message, static_cast<uintptr_t>(p.socket), static_cast<intptr_t>(p.event));
  }
};

void RegisterWithTheWait() {
  static TAsyncSockets sockets;
  static std::once_flag registered;
  std::call_once(registered, [] { platform::RegisterQueueSource(&sockets); });
}

}  // namespace

namespace detail {

void NoteConnectStarted(TSocket s) {
  TTablesHold hold(tables_lock);
  tables.connecting[s] = TClock::now();
  tables.gave_up.erase(s);
}

void ForgetAsync(TSocket s) {
  TTablesHold hold(tables_lock);
  tables.targets.erase(s);
  tables.connecting.erase(s);
  tables.gave_up.erase(s);
}

}  // namespace detail

int AsyncSelect(TSocket s, uintptr_t window, uint32_t message, int events) {
  if (!Ready()) return SOCKET_ERROR;
  RegisterWithTheWait();
  ::HWND notice_window = NoticeWindow();
  if (events == 0 || window == 0) {
    {
      TTablesHold hold(tables_lock);
      tables.targets.erase(s);
    }
    if (ws2.async_select(Native(s), notice_window, 0, 0) != 0) return FailNative();
    return 0;
  }
  {
    TTablesHold hold(tables_lock);
    tables.targets[s] = TTarget{window, message, events};
  }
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

}  // namespace fw::net
