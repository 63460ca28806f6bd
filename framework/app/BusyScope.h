#pragma once
// Marks a wait of the GUI thread on something other than the user (a probe, a
// pause, a transfer): while it lasts the application is busy, so input is
// dropped rather than replayed later (a cancel request is kept as WM_CLOSE)
// and the socket layer's blocking calls keep the windows painted.
#include "framework/app/Application.h"

namespace fw {

class TBusyScope {
 public:
  TBusyScope() {
    if (Application) Application->BeginBusy();
  }
  ~TBusyScope() {
    if (Application) Application->EndBusy();
  }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;
};

// A modal loop takes input as usual even inside a busy wait.
class TBusySuspension {
 public:
  TBusySuspension() : depth_(Application ? Application->SuspendBusy() : 0) {}
  ~TBusySuspension() {
    if (Application) Application->ResumeBusy(depth_);
  }
  TBusySuspension(const TBusySuspension&) = delete;
  TBusySuspension& operator=(const TBusySuspension&) = delete;

 private:
  int depth_;
};

}  // namespace fw
