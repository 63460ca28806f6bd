#pragma once
// Inside the socket layer only: how a blocking call gives the calling
// thread's blocking hook its turns (see SetBlockingHook in Socket.h). Shared
// by the platform implementations.
#include <chrono>
#include <future>

#include "framework/platform/Socket.h"

namespace fw::net::detail {

// Gives the hook a turn unless it had one less than an interval ago (a wait
// that keeps returning at once, as in a fast transfer, then costs nothing).
void HookTurn();
// A hook is set and is not running now.
bool HookActive();

// Runs `work` on a thread of its own while this one gives the hook its turns;
// without a hook, runs it here. For calls that cannot be cut into slices,
// such as a host look-up held by a name server that does not answer.
template <class Work>
auto RunBesideHook(Work work) -> decltype(work()) {
  if (!HookActive()) return work();
  auto result = std::async(std::launch::async, std::move(work));
  while (result.wait_for(std::chrono::milliseconds(kBlockingHookIntervalMs)) != std::future_status::ready)
    HookTurn();
  return result.get();
}

}  // namespace fw::net::detail
