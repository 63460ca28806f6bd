// Implements for Linux (EventWait.h): the message loop's wait, one poll()
// over the descriptors of every registered source (the X display connection,
// the sockets in asynchronous mode); with nothing to poll, a bounded nap so
// an idle loop does not spin.
#include <poll.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "framework/platform/EventWait.h"
#include "framework/platform/common/SourceList.h"
#include "framework/platform/linux/PollSources.h"

namespace fw {
namespace platform {

void RegisterPollSource(TPollSource* source) { Registered<TPollSource>().Add(source); }
void UnregisterPollSource(TPollSource* source) { Registered<TPollSource>().Remove(source); }

}  // namespace platform

void WaitForEvents(int timeout_ms, TMessageSink& loop) {
  using platform::TPollSource;
  std::vector<pollfd> fds;
  std::vector<std::pair<TPollSource*, size_t>> spans;  // each source's first descriptor
  int wait = timeout_ms;
  std::vector<TPollSource*> sources = platform::Registered<TPollSource>().All();
  for (TPollSource* source : sources) {
    size_t first = fds.size();
    wait = platform::SoonerTimeout(wait, source->Prepare(fds));
    spans.emplace_back(source, first);
  }
  int rc = 0;
  if (!fds.empty()) {
    rc = ::poll(fds.data(), fds.size(), wait);
  } else if (wait != 0) {
    // Nothing can arrive; a bounded nap keeps an idle loop from spinning.
    ::poll(nullptr, 0, wait < 0 ? 50 : wait);
  }
  for (size_t i = 0; i < spans.size(); ++i) {
    size_t first = spans[i].second;
    size_t end = i + 1 < spans.size() ? spans[i + 1].second : fds.size();
    spans[i].first->Deliver(fds.data() + first, end - first, rc > 0, loop);
  }
}

}  // namespace fw
