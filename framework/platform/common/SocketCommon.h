#pragma once
// Inside the socket layer only: what the Linux and Windows socket layers
// share. The last error of the thread, a failure that sets it, the slices in
// which a blocking wait gives the blocking hook its turns, and the clock of a
// connect that gives up (kConnectGiveUpMs).
#include <algorithm>
#include <chrono>
#include <cstring>

#include "framework/platform/Socket.h"
#include "framework/platform/common/BlockingHookTurns.h"

namespace fw::net::detail {

using TClock = std::chrono::steady_clock;

// Sets the thread's last error; returns SOCKET_ERROR.
int Fail(int code);

// Runs once(timeout_ms) when no hook is active (or the time-out is 0);
// otherwise once(slice) for slices of at most one hook interval, with the
// hook's turns between them, until once reports something (not 0) or the
// time is up. once returns what the wait returns (-1 on failure).
template <class Once>
int WaitInSlices(int timeout_ms, Once once) {
  if (!HookActive() || timeout_ms == 0) {
    int rc = once(timeout_ms);
    HookTurn();
    return rc;
  }
  TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    int slice = kBlockingHookIntervalMs;
    if (timeout_ms >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
      slice = static_cast<int>(std::clamp<long long>(left, 0, kBlockingHookIntervalMs));
    }
    int rc = once(slice);
    HookTurn();
    if (rc != 0 || (timeout_ms >= 0 && TClock::now() >= deadline)) return rc;
  }
}

// The system's IPv4 record (sockaddr_in, from the platform's own header)
// from ours and back: the same fields on every system.
template <class TNativeAddress>
TNativeAddress ToNativeAddress(const TSockAddrIn& a) {
  TNativeAddress n{};
  n.sin_family = static_cast<decltype(n.sin_family)>(AF_INET_);
  n.sin_port = a.Port;
  // The 4 address bytes as they stand (s_addr is a macro in some systems'
  // headers, which this header comes before).
  static_assert(sizeof(n.sin_addr) == sizeof(a.Address));
  std::memcpy(&n.sin_addr, &a.Address, sizeof(a.Address));
  return n;
}
template <class TNativeAddress>
TSockAddrIn FromNativeAddress(const TNativeAddress& n) {
  TSockAddrIn a;
  a.Port = n.sin_port;
  std::memcpy(&a.Address, &n.sin_addr, sizeof(a.Address));
  return a;
}

// Milliseconds until a connect started at `started` gives up (0 when it is
// due).
inline int MsUntilGiveUp(TClock::time_point started, TClock::time_point now) {
  auto left =
      std::chrono::ceil<std::chrono::milliseconds>(started + std::chrono::milliseconds(kConnectGiveUpMs) - now).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

}  // namespace fw::net::detail
