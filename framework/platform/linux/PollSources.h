#pragma once
// Inside the Linux platform only: what the wait (LinuxEventWait.cpp) polls.
// A source adds its descriptors before the wait and hears what became of
// them after it.
#include <poll.h>

#include <cstddef>
#include <vector>

#include "framework/core/MessageSink.h"

namespace fw::platform {

class TPollSource {
 public:
  virtual ~TPollSource() = default;
  // Appends the descriptors to watch; returns the longest the wait may last
  // for this source (0: it has something now; -1: no limit).
  virtual int Prepare(std::vector<pollfd>& fds) = 0;
  // After the wait: `fds` are the ones this source appended, with their
  // results when `polled` (the poll succeeded with something ready).
  virtual void Deliver(const pollfd* fds, size_t count, bool polled, TMessageSink& loop) = 0;
};

void RegisterPollSource(TPollSource* source);
void UnregisterPollSource(TPollSource* source);

}  // namespace fw::platform
