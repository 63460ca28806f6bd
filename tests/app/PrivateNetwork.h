#pragma once
// Moves the test process into a network namespace of its own, with no
// interface up: every address the form reaches for (10.1.1.1, 192.168.1.1)
// fails at once as unreachable and nothing leaves the machine.
#include <sched.h>

namespace apptest {

// True once the process is in its private namespace (needs root).
inline bool EnterPrivateNetwork() {
  static const bool entered = ::unshare(CLONE_NEWNET) == 0;
  return entered;
}

}  // namespace apptest
