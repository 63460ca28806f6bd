#pragma once
// A second X client for the x11 tests, kept apart because Xlib's macros clash
// with other headers.
#include <string>

namespace fw::test {

// True when a client can connect to the display (":N").
bool CanOpenDisplay(const std::string& display);
// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to a window, as a window manager's
// close button does.
bool SendWmDelete(const std::string& display, unsigned long window);

}  // namespace fw::test
