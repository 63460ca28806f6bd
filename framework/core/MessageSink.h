#pragma once
// The message loop as the layers below the application see it: the display
// backends and the socket layer post window messages through it, without
// knowing the application object that owns the queue.
#include "framework/core/Messages.h"

namespace fw {

class TMessageSink {
 public:
  // Appends a message to the thread's queue; false when the window is gone.
  virtual bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~TMessageSink() = default;
};

// The loop of the process (the application object while it exists), or null.
TMessageSink* MessageLoop();
void SetMessageLoop(TMessageSink* loop);

}  // namespace fw
