/*
 * Reference-counts the shared socket stack under one mutex, so the first component creates the
 * platform stack and the last destroys it. Each instance also tracks nested work begin, progress
 * and end per mode, and fires the events only at the outermost level.
 */
#include "tftp/socket/NetComponent.h"

#include <memory>
#include <mutex>

#include "tftp/socket/PlatformSocketStack.h"

namespace tftp {

namespace {
// Process-wide: the one stack and the count of the components using it,
// changed only under the lock.
std::mutex stack_lock;
std::unique_ptr<TSocketStack> global_stack;
int instance_count = 0;
}  // namespace

TNetComponent::TNetComponent(fw::TComponent* owner) : TNetBaseComponent(owner) {
  std::lock_guard<std::mutex> lock(stack_lock);
  if (instance_count == 0) global_stack = std::make_unique<TPlatformSocketStack>();
  ++instance_count;
}

TNetComponent::~TNetComponent() {
  std::lock_guard<std::mutex> lock(stack_lock);
  if (--instance_count == 0) global_stack.reset();
}

// Read without the lock; the pointer is non-null only while some component lives.
TSocketStack* TNetComponent::GlobalStack() { return global_stack.get(); }

int TNetComponent::InstanceCount() {
  std::lock_guard<std::mutex> lock(stack_lock);
  return instance_count;
}

void TNetComponent::WorkBegin(TWorkMode mode, int work_count_max) {
  TWorkInfo& info = work_[mode];
  // Only the outermost call resets the count: two nested WorkBegin calls give Level 2, and only
  // the first fires OnWorkBegin.
  if (++info.Level != 1) return;
  info.Max = work_count_max;
  info.Count = 0;
  if (OnWorkBegin) OnWorkBegin(this, mode, work_count_max);
}

void TNetComponent::WorkProgress(TWorkMode mode, int amount) {
  TWorkInfo& info = work_[mode];
  if (info.Level < 1) return;
  info.Count += amount;
  if (OnWork) OnWork(this, mode, info.Count);
}

void TNetComponent::WorkEnd(TWorkMode mode) {
  TWorkInfo& info = work_[mode];
  if (info.Level == 1 && OnWorkEnd) OnWorkEnd(this, mode);
  --info.Level;
}

}  // namespace tftp
