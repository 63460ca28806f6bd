// Implements for Linux (Socket.h): the asynchronous mode, emulated. The
// sockets in that mode are a source of the loop's wait (PollSources.h): before
// the wait they name what to poll (read, write, the peer's close, a connect
// under way), after it they post FD_READ once per burst, FD_WRITE when the
// connection is up and when a blocked Send can go on, FD_CONNECT with its
// result (10060 after kConnectGiveUpMs), FD_CLOSE when the peer closed or the
// connection broke.
#include <poll.h>

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "framework/platform/common/SourceList.h"
#include "framework/platform/linux/PollSources.h"
#include "framework/platform/linux/SocketInternals.h"

namespace fw::net {
namespace {

using detail::MsUntilGiveUp;
using detail::PeerIsConnected;
using detail::SocketError;
using detail::TClock;

// Asynchronous notification state of one socket.
struct AsyncEntry {
  uintptr_t window = 0;
  uint32_t message = 0;
  int events = 0;
  bool connecting = false;  // a non-blocking connect is under way
  bool connected = false;   // connect reported (or socket was connected already)
  bool read_armed = true;
  bool write_armed = false;
  bool close_sent = false;
};

// The tables below are the loop thread's, but a socket call on any thread
// may touch them (a test's server thread closes its own sockets): each use
// holds this lock. Never held across a wait.
std::mutex& TableLock() {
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
    int ms = MsUntilGiveUp(started, now);
    if (soonest < 0 || ms < soonest) soonest = ms;
  }
  return soonest;
}

bool ConnectGaveUp(TSocket s) {
  auto it = ConnectingSockets().find(s);
  return it != ConnectingSockets().end() &&
         TClock::now() - it->second >= std::chrono::milliseconds(kConnectGiveUpMs);
}

AsyncEntry* FindAsync(TSocket s) {
  auto it = AsyncTable().find(s);
  return it == AsyncTable().end() ? nullptr : &it->second;
}

// The sockets in asynchronous mode as a source of the loop's wait.
class TAsyncSockets : public platform::TPollSource {
 public:
  int Prepare(std::vector<pollfd>& fds) override {
    owners_.clear();
    ready_now_.clear();
    TTableHold hold(TableLock());
    for (auto& [s, e] : AsyncTable()) {
      short events = 0;
      if (e.connecting && ConnectGaveUp(s)) {
        e.connecting = false;
        ConnectingSockets().erase(s);
        if (e.events & FD_CONNECT) ready_now_.push_back({s, e.window, e.message, FD_CONNECT, WSAETIMEDOUT});
        continue;
      }
      if (e.connecting) {
        events = POLLOUT;
      } else if (e.connected) {
        if (e.close_sent) {
          // After the close only data still waiting can be reported.
          if ((e.events & FD_READ) && e.read_armed && BytesAvailable(s) > 0) {
            e.read_armed = false;
            ready_now_.push_back({s, e.window, e.message, FD_READ, 0});
          }
          continue;
        }
        if ((e.events & FD_READ) && e.read_armed) events |= POLLIN;
        if (e.events & FD_CLOSE) events |= POLLRDHUP;
        if ((e.events & FD_WRITE) && e.write_armed) events |= POLLOUT;
      }
      if (events == 0) continue;
      fds.push_back(pollfd{static_cast<int>(s), events, 0});
      owners_.push_back(s);
    }
    return ready_now_.empty() ? MsUntilConnectGiveUp() : 0;
  }

  void Deliver(const pollfd* fds, size_t count, bool polled, TMessageSink& loop) override {
    std::unique_lock<std::mutex> hold(TableLock());
    if (polled) {
      for (size_t i = 0; i < count && i < owners_.size(); ++i) {
        short re = fds[i].revents;
        if (re == 0) continue;
        TSocket s = owners_[i];
        AsyncEntry* e = FindAsync(s);
        if (!e) continue;
        if (e->connecting) {
          int err = SocketError(s);
          e->connecting = false;
          ConnectingSockets().erase(s);
          int code = WinsockCodeFromErrno(err);
          if (e->events & FD_CONNECT) ready_now_.push_back({s, e->window, e->message, FD_CONNECT, code});
          if (code == 0) {
            e->connected = true;
            if (e->events & FD_WRITE) ready_now_.push_back({s, e->window, e->message, FD_WRITE, 0});
          }
          continue;
        }
        int available = BytesAvailable(s);
        if ((re & POLLIN) && (e->events & FD_READ) && e->read_armed && available > 0) {
          e->read_armed = false;
          ready_now_.push_back({s, e->window, e->message, FD_READ, 0});
        }
        if ((re & POLLOUT) && e->write_armed) {
          e->write_armed = false;
          ready_now_.push_back({s, e->window, e->message, FD_WRITE, 0});
        }
        bool peer_closed = (re & (POLLRDHUP | POLLHUP)) || ((re & POLLIN) && available == 0);
        if ((re & POLLERR) || peer_closed) {
          if ((e->events & FD_CLOSE) && !e->close_sent) {
            e->close_sent = true;
            int err = (re & POLLERR) ? SocketError(s) : 0;
            ready_now_.push_back({s, e->window, e->message, FD_CLOSE, WinsockCodeFromErrno(err)});
          } else if (!(e->events & FD_CLOSE)) {
            e->close_sent = true;  // nothing more to watch
          }
        }
      }
    }
    hold.unlock();
    std::vector<Pending> ready;
    ready.swap(ready_now_);
    for (const Pending& p : ready) {
      loop.PostMessage(p.window, p.message, static_cast<WPARAM>(p.socket),
                       static_cast<LPARAM>((p.event & 0xFFFF) | (p.error << 16)));
    }
  }

 private:
  struct Pending {
    TSocket socket;
    uintptr_t window;
    uint32_t message;
    int event;
    int error;
  };
  std::vector<TSocket> owners_;  // the socket of each descriptor this source added
  std::vector<Pending> ready_now_;
};

void RegisterWithTheWait() {
  static TAsyncSockets sockets;
  static std::once_flag registered;
  std::call_once(registered, [] { platform::RegisterPollSource(&sockets); });
}

}  // namespace

namespace detail {

void RearmRead(TSocket s) {
  TTableHold hold(TableLock());
  if (AsyncEntry* e = FindAsync(s)) e->read_armed = true;
}

void RearmWrite(TSocket s) {
  TTableHold hold(TableLock());
  if (AsyncEntry* e = FindAsync(s)) e->write_armed = true;
}

void NoteConnectStarted(TSocket s) {
  TTableHold hold(TableLock());
  if (AsyncEntry* e = FindAsync(s)) e->connecting = true;
  ConnectingSockets()[s] = TClock::now();
}

void ForgetAsync(TSocket s) {
  TTableHold hold(TableLock());
  AsyncTable().erase(s);
  ConnectingSockets().erase(s);
}

}  // namespace detail

int AsyncSelect(TSocket s, uintptr_t window, uint32_t message, int events) {
  RegisterWithTheWait();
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

}  // namespace fw::net
