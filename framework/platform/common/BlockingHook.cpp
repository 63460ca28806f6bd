// Implements for every platform (Socket.h, BlockingHookTurns.h): the
// thread's blocking hook and its turns.
#include <utility>

#include "framework/platform/common/BlockingHookTurns.h"

namespace fw::net {
namespace {

using TClock = std::chrono::steady_clock;

thread_local TBlockingHook blocking_hook;
thread_local TClock::time_point last_hook_turn;
thread_local bool in_hook = false;

}  // namespace

TBlockingHook SetBlockingHook(TBlockingHook hook) {
  std::swap(hook, blocking_hook);
  last_hook_turn = TClock::time_point{};
  return hook;
}

namespace detail {

void HookTurn() {
  if (!blocking_hook || in_hook) return;
  TClock::time_point now = TClock::now();
  if (now - last_hook_turn < std::chrono::milliseconds(kBlockingHookIntervalMs)) return;
  last_hook_turn = now;
  in_hook = true;
  struct Reset {
    ~Reset() { in_hook = false; }
  } reset;
  TBlockingHook hook = blocking_hook;  // the hook may replace itself
  hook();
}

bool HookActive() { return blocking_hook && !in_hook; }

}  // namespace detail
}  // namespace fw::net
