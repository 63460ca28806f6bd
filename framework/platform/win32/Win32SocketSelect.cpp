// Implements for Windows (Socket.h): Select over the system's select, cut
// into slices with the blocking hook's turns while a hook is set (the lists
// kept whole for every slice); with no socket at all, a sleep.
#include <vector>

#include "framework/platform/win32/Win32SocketLibrary.h"

namespace fw::net {
namespace {

using detail::FailNative;
using detail::Native;
using detail::ws2;

void Fill(fd_set& set, const std::vector<TSocket>* list) {
  set.fd_count = 0;
  if (!list) return;
  for (TSocket s : *list)
    if (set.fd_count < FD_SETSIZE) set.fd_array[set.fd_count++] = Native(s);
}

void Keep(const fd_set& set, std::vector<TSocket>* list, int& ready) {
  if (!list) return;
  std::vector<TSocket> kept;
  for (TSocket s : *list)
    for (u_int i = 0; i < set.fd_count; ++i)
      if (set.fd_array[i] == Native(s)) kept.push_back(s);
  ready += static_cast<int>(kept.size());
  *list = std::move(kept);
}

int SelectOnce(std::vector<TSocket>* read, std::vector<TSocket>* write, std::vector<TSocket>* error,
               int timeout_ms) {
  fd_set r, w, e;
  Fill(r, read);
  Fill(w, write);
  Fill(e, error);
  if (r.fd_count + w.fd_count + e.fd_count == 0) {
    // The system refuses a select with no socket: sleep instead.
    ::Sleep(timeout_ms < 0 ? 50 : static_cast<DWORD>(timeout_ms));
    return 0;
  }
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  int rc = ws2.select(0, r.fd_count ? &r : nullptr, w.fd_count ? &w : nullptr, e.fd_count ? &e : nullptr,
                      timeout_ms < 0 ? nullptr : &tv);
  if (rc == SOCKET_ERROR) return FailNative();
  int ready = 0;
  Keep(r, read, ready);
  Keep(w, write, ready);
  Keep(e, error, ready);
  return ready;
}

}  // namespace

int Select(std::vector<TSocket>* read, std::vector<TSocket>* write, std::vector<TSocket>* error,
           int timeout_ms) {
  if (!detail::Ready()) return SOCKET_ERROR;
  // The lists are kept whole for every slice.
  std::vector<TSocket> r = read ? *read : std::vector<TSocket>{}, w = write ? *write : std::vector<TSocket>{},
                       e = error ? *error : std::vector<TSocket>{};
  return detail::WaitInSlices(timeout_ms, [&](int slice) {
    if (read) *read = r;
    if (write) *write = w;
    if (error) *error = e;
    return SelectOnce(read, write, error, slice);
  });
}

}  // namespace fw::net
