// The smallest X program that shows a page: one top-level window of the
// given size that fills two rectangles of two colours on every Expose, the
// peer "a window and nothing else" of the Linux start-up benchmark (run.sh).
//
//   trivial-x11-window WIDTH HEIGHT
#include <X11/Xlib.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  unsigned width = static_cast<unsigned>(std::atoi(argv[1]));
  unsigned height = static_cast<unsigned>(std::atoi(argv[2]));
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                      BlackPixel(display, screen), BlackPixel(display, screen));
  XSelectInput(display, window, ExposureMask);
  XStoreName(display, window, "trivial");
  XMapWindow(display, window);
  GC gc = XCreateGC(display, window, 0, nullptr);
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type != Expose || e.xexpose.count != 0) continue;
    XSetForeground(display, gc, 0xD4D0C8);
    XFillRectangle(display, window, gc, 0, 0, width, height);
    XSetForeground(display, gc, 0x000080);
    XFillRectangle(display, window, gc, 0, 0, width, 60);
    XFlush(display);
  }
}
