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

// Asks the CLIPBOARD's owner for its text as `target` (UTF8_STRING, STRING)
// and gives the bytes; for TARGETS, the offered names joined by blanks.
// "<none>" when the owner refused or did not answer within a few seconds.
std::string ReadClipboard(const std::string& display, const std::string& target);

}  // namespace fw::test
