#pragma once
// Marks a wait of the GUI thread on something other than the user (a probe, a
// pause, a transfer): while it lasts the application is busy, so input is
// dropped rather than replayed later (a cancel request is kept as WM_CLOSE)
// and the socket layer's blocking calls keep the windows painted.
#include "framework/app/Application.h"
#include "framework/controls/FormHost.h"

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
using TBusySuspension = TModalInputScope;

}  // namespace fw
