#pragma once
// The message loop's wait. The loop sleeps here until native input (the
// display connection, the thread's own message queue) or a registered event
// source (the sockets in asynchronous mode) has something, or the time is
// up; then every source posts what it has to the loop. Each platform folder
// supplies it, with its own way for sources to register (linux/PollSources.h,
// win32/Win32EventSources.h).
#include "framework/core/MessageSink.h"

namespace fw {

// Waits up to timeout_ms (0: only looks; -1: no limit) and posts what
// arrived through `loop`.
void WaitForEvents(int timeout_ms, TMessageSink& loop);

}  // namespace fw
