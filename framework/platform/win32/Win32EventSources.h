#pragma once
// Inside the Windows platform only: what the wait (Win32EventWait.cpp)
// serves. The thread's message queue carries window input and the socket
// notifications alike; a source says how long the wait may last for it and
// posts what it gathered after the wait.
#include "framework/core/MessageSink.h"

namespace fw::platform {

class TQueueSource {
 public:
  virtual ~TQueueSource() = default;
  // The longest the wait may last for this source (-1: no limit).
  virtual int MsUntilDue() = 0;
  // After the wait and the dispatch of the native queue.
  virtual void Deliver(TMessageSink& loop) = 0;
};

void RegisterQueueSource(TQueueSource* source);
void UnregisterQueueSource(TQueueSource* source);

}  // namespace fw::platform
