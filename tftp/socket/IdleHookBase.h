#pragma once
// An optional process-wide idle hook that a socket wait gives a turn. The
// program creates none; a wait is then one select of the full time-out.
#include "tftp/socket/NetBaseComponent.h"

namespace tftp {

class TIdleHookBase : public TNetBaseComponent {
 public:
  // Registers itself as the process's hook unless in design mode.
  explicit TIdleHookBase(fw::TComponent* owner);
  ~TIdleHookBase() override;

  bool Active() const { return active_; }
  void SetActive(bool value) { active_ = value; }
  bool ApplicationHasPriority() const { return application_has_priority_; }
  void SetApplicationHasPriority(bool value) { application_has_priority_ = value; }
  int IdleTimeOut() const { return idle_time_out_; }
  void SetIdleTimeOut(int value) { idle_time_out_ = value; }
  bool OnlyWhenIdle() const { return only_when_idle_; }
  void SetOnlyWhenIdle(bool value) { only_when_idle_ = value; }

  virtual void IdleStep() = 0;

  // The registered hook, or null.
  static TIdleHookBase* GlobalIdleHook();
  // The hook a wait on the calling thread should use, or null.
  static TIdleHookBase* UsableHook();

 private:
  bool active_ = true;
  bool application_has_priority_ = true;
  int idle_time_out_ = 250;
  bool only_when_idle_ = true;
};

}  // namespace tftp
