#pragma once
// One copy of the program at a time per user session. The first copy holds
// a lock that the system lets go when the process ends, however it ends
// (also after a crash); a later copy finds the lock held, learns the first
// copy's main window from it, has the display bring that window to the
// front, and ends.
//   Linux: a lock file under flock() in $XDG_RUNTIME_DIR (else in a private
//   folder /tmp/NAME-UID), one per X display, holding the first copy's X
//   window id. A copy on another display cannot reach that window anyway.
//   Windows: a named mutex owned by the first copy in the session's
//   "Local\" namespace, and a named shared record of its window handle.
#include <cstdint>
#include <memory>
#include <string>

namespace fw {

class TSingleInstance {
 public:
  // Claims `name` for this process. When no lock can be made at all (no
  // folder for it, a system refusal), the process counts as the first: the
  // check never keeps the program from running.
  explicit TSingleInstance(const std::string& name);
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  bool First() const;
  // The first copy: records its main window (the display's native id of it)
  // for later copies.
  void PublishWindow(uint64_t native_window);
  // A later copy: the first copy's window, waited for up to timeout_ms while
  // the first copy is still starting; 0 when none was recorded in time.
  uint64_t FirstWindow(int timeout_ms) const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace fw
