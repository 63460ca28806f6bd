#pragma once
// Base of the network components: work events counted per work mode, the
// status event, and the reference count that keeps the one process-wide
// socket stack alive.
#include <array>
#include <functional>
#include <string>

#include "tftp/socket/NetBaseComponent.h"
#include "tftp/socket/SocketStack.h"

namespace tftp {

enum TWorkMode { wmRead = 0, wmWrite = 1 };
enum TNetStatus {
  hsResolving,
  hsConnecting,
  hsConnected,
  hsDisconnecting,
  hsDisconnected,
  hsStatusText,
  ftpTransfer,
  ftpReady,
  ftpAborted
};

class TNetComponent;
using TNetStatusEvent =
    std::function<void(TNetComponent* sender, TNetStatus status, const std::string& status_text)>;
using TWorkEvent = std::function<void(TNetComponent* sender, TWorkMode mode, int work_count)>;
using TWorkBeginEvent =
    std::function<void(TNetComponent* sender, TWorkMode mode, int work_count_max)>;
using TWorkEndEvent = std::function<void(TNetComponent* sender, TWorkMode mode)>;

class TNetComponent : public TNetBaseComponent {
 public:
  // The first component of the process creates the stack (which starts the
  // socket library); the last one destroys it.
  explicit TNetComponent(fw::TComponent* owner);
  ~TNetComponent() override;
  std::string ClassName() const override { return "TNetComponent"; }

  // The shared stack; exists while any TNetComponent lives.
  static TSocketStack* GlobalStack();
  static int InstanceCount();

  TNetStatusEvent OnStatus;
  TWorkEvent OnWork;
  TWorkBeginEvent OnWorkBegin;
  TWorkEndEvent OnWorkEnd;

  // Nested calls count levels; the events fire only on the outermost level.
  virtual void WorkBegin(TWorkMode mode, int work_count_max);
  virtual void WorkProgress(TWorkMode mode, int amount);
  virtual void WorkEnd(TWorkMode mode);
  int WorkLevel(TWorkMode mode) const { return work_[mode].Level; }

 private:
  struct TWorkInfo {
    int Count = 0;
    int Max = 0;
    int Level = 0;
  };
  std::array<TWorkInfo, 2> work_{};
};

}  // namespace tftp
