/*
 * Holds one process-wide hook pointer: each construction outside design mode replaces it, and
 * UsableHook returns it only while it is active and the caller is on the main thread.
 */
#include "tftp/socket/IdleHookBase.h"

#include <atomic>
#include <thread>

namespace tftp {

namespace {
std::atomic<TIdleHookBase*> global_idle_hook{nullptr};
// The thread that started the process is the main thread.
const std::thread::id main_thread = std::this_thread::get_id();
}  // namespace

TIdleHookBase::TIdleHookBase(fw::TComponent* owner) : TNetBaseComponent(owner) {
  if ((ComponentState() & fw::csDesigning) == 0) global_idle_hook = this;
}

TIdleHookBase::~TIdleHookBase() {
  TIdleHookBase* self = this;
  // Clears the slot only if it still holds this object, so a hook registered later stays in place.
  global_idle_hook.compare_exchange_strong(self, nullptr);
}

TIdleHookBase* TIdleHookBase::GlobalIdleHook() { return global_idle_hook.load(); }

TIdleHookBase* TIdleHookBase::UsableHook() {
  TIdleHookBase* hook = global_idle_hook.load();
  if (hook && hook->Active() && std::this_thread::get_id() == main_thread) return hook;
  return nullptr;
}

}  // namespace tftp
