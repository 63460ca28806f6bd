/*
 * Gives the X11 tests a second X client of their own. Each function opens its own Xlib connection
 * to the named display and closes it before returning. CanOpenDisplay only probes. SendWmDelete
 * sends the ClientMessage that a close button sends. ReadClipboard makes a 1x1 requestor window
 * and asks the CLIPBOARD owner to convert its contents to a target. It waits up to 5 s for the
 * answer and turns the resulting property into text through PropertyText.
 */
#include "X11Peer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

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
  // With format 32 the atom travels in data.l; with an empty event mask XSendEvent delivers the
  // event to the client that created the window.
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(peer, "WM_DELETE_WINDOW", False));
  Status sent = XSendEvent(peer, window, False, NoEventMask, &ev);
  XFlush(peer);
  XCloseDisplay(peer);
  // Nonzero only means the request was sent, not that the window acted on it.
  return sent != 0;
}

namespace {

std::string PropertyText(Display* peer, Window window, Atom property) {
  Atom type;
  int format;
  unsigned long items, rest;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(peer, window, property, 0, 1 << 16, True, AnyPropertyType, &type, &format,
                         &items, &rest, &data) != Success ||
      !data)
    return "<none>";
  std::string text;
  if (format == 8) {
    text.assign(reinterpret_cast<const char*>(data), items);
  } else if (format == 32 && type == XA_ATOM) {
    // For format 32, Xlib hands back the items as C longs, which is the width of Atom.
    const auto* atoms = reinterpret_cast<const Atom*>(data);  // longs on the client side
    for (unsigned long i = 0; i < items; ++i) {
      char* name = XGetAtomName(peer, atoms[i]);
      if (!text.empty()) text += ' ';
      // An atom without a name shows as "?".
      text += name ? name : "?";
      if (name) XFree(name);
    }
  }
  XFree(data);
  return text;
}

}  // namespace

std::string ReadClipboard(const std::string& display, const std::string& target) {
  Display* peer = XOpenDisplay(display.c_str());
  if (!peer) return "<none>";
  // Never mapped: it only has to exist as the requestor and the property's holder.
  Window window = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 1, 1, 0, 0, 0);
  Atom property = XInternAtom(peer, "PEER_CLIPBOARD", False);
  XConvertSelection(peer, XInternAtom(peer, "CLIPBOARD", False),
                    XInternAtom(peer, target.c_str(), False), property, window, CurrentTime);
  XFlush(peer);
  std::string text = "<none>";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  XEvent ev;
  while (std::chrono::steady_clock::now() < deadline) {
    if (XCheckTypedWindowEvent(peer, window, SelectionNotify, &ev)) {
      if (ev.xselection.property != None) text = PropertyText(peer, window, property);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XDestroyWindow(peer, window);
  XCloseDisplay(peer);
  return text;
}

}  // namespace fw::test
