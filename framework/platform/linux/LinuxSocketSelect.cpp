// Implements for Linux (Socket.h): Select, as one poll() over the three
// lists, cut into slices with the blocking hook's turns while a hook is set.
#include <poll.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "framework/platform/linux/SocketInternals.h"

namespace fw::net {

int Select(std::vector<TSocket>* read, std::vector<TSocket>* write, std::vector<TSocket>* error,
           int timeout_ms) {
  std::vector<pollfd> fds;
  auto add = [&fds](std::vector<TSocket>* list, short events) {
    if (!list) return;
    for (TSocket s : *list) fds.push_back(pollfd{static_cast<int>(s), events, 0});
  };
  add(read, POLLIN);
  add(write, POLLOUT);
  add(error, POLLPRI);
  int rc = detail::WaitInSlices(timeout_ms, [&fds](int slice) {
    int r;
    do {
      r = ::poll(fds.data(), fds.size(), slice);
    } while (r < 0 && errno == EINTR);
    return r;
  });
  if (rc < 0) return detail::FailErrno();
  size_t i = 0;
  int ready = 0;
  auto keep = [&fds, &i, &ready](std::vector<TSocket>* list, short mask) {
    if (!list) return;
    std::vector<TSocket> kept;
    for (TSocket s : *list) {
      if (fds[i++].revents & (mask | POLLERR | POLLHUP | POLLNVAL)) kept.push_back(s);
    }
    ready += static_cast<int>(kept.size());
    *list = std::move(kept);
  };
  keep(read, POLLIN);
  keep(write, POLLOUT);
  keep(error, POLLPRI);
  return ready;
}

}  // namespace fw::net
