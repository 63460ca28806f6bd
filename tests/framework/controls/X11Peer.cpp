#include "X11Peer.h"

#include <X11/Xlib.h>

namespace fw::test {

bool CanOpenDisplay(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

bool SendWmDelete(const std::string& display, unsigned long window) {
  Display* peer = XOpenDisplay(display.c_str());
  if (!peer) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(peer, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(peer, "WM_DELETE_WINDOW", False));
  Status sent = XSendEvent(peer, window, False, NoEventMask, &ev);
  XFlush(peer);
  XCloseDisplay(peer);
  return sent != 0;
}

}  // namespace fw::test
