#pragma once
// A display backend puts the framework's top-level windows on a screen: it
// creates native windows, presents their off-screen bitmaps, and turns native
// input into window messages posted to the framework window they belong to.
// Backends: headless (memory only; tests drive it), x11, win32.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/MessageSink.h"
#include "framework/platform/Accessibility.h"
#include "framework/core/Types.h"

namespace fw {

class TBitmap;

// Posted to a window by a backend that keeps no copy of what it presented,
// when part of the window must be put back on screen (the system lost it):
// wParam is MakeLParam(left, top), lParam MakeLParam(right, bottom). The
// window presents that part of its bitmap again, without repainting it.
constexpr uint32_t CM_EXPOSE = 0x0400 + 0x7F03;  // WM_USER + 0x7F03

// How a top-level window stands to the others. A dialog has a caption and a
// close button but no minimise button; an owned window stays above its
// owner, goes with it, and has no task bar entry of its own.
// A popup (a menu) has no frame, never takes the focus from its owner, and
// while it shows every click comes to it, inside or outside its area.
struct TNativeWindowRole {
  HWND owner = 0;
  bool dialog = false;
  bool popup = false;
};

class TDisplayBackend {
 public:
  virtual ~TDisplayBackend() = default;
  virtual std::string Name() const = 0;
  // In device pixels.
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // Dots per inch of the screen a window is on (window 0: where new windows
  // open); 96 is the pages' own. Forms paint at dpi / 96 and keep their
  // layout in 96-dpi units; bounds and bitmaps given to the backend are in
  // device pixels. A backend whose windows can move to a screen of another
  // dpi moves the native window to the size the system suggests and posts
  // WM_DPICHANGED with the new dpi in wParam; the form then lays itself out
  // and paints again at the new scale.
  virtual int Dpi(HWND window) const {
    (void)window;
    return 96;
  }

  // A native top-level window for the framework window `window`; bounds are
  // the client area in screen coordinates.
  virtual void CreateNativeWindow(HWND window, const TRect& client_bounds, const std::string& caption,
                                  const TNativeWindowRole& role) = 0;
  virtual void DestroyNativeWindow(HWND window) = 0;
  virtual void ShowNativeWindow(HWND window, bool visible) = 0;
  virtual void SetCaption(HWND window, const std::string& caption) = 0;
  // Icon images, largest first (e.g. 48, 32 and 16 pixels square). They are
  // the window's own and stay as they are until the next SetIcon or the
  // window's end, so a backend may keep pointers to them.
  virtual void SetIcon(HWND window, const std::vector<const TBitmap*>& images) = 0;
  virtual void SetBounds(HWND window, const TRect& client_bounds) = 0;
  // Where the client area's top left corner is on the screen now (the user
  // or the window manager may have moved the window since SetBounds).
  virtual TPoint ClientOrigin(HWND window) = 0;
  // Copies the dirty part of the client bitmap to the screen now.
  virtual void Present(HWND window, const TBitmap& client, const TRect& dirty) = 0;
  // A backend that keeps what a window showed (it never posts CM_EXPOSE)
  // takes a paint in bands of rows instead, so that a form needs no bitmap
  // of its whole client area: PutRows keeps the dirty part of `rows`, the
  // client rows from `top` down of a client area `client` large, and
  // ShowRows then shows the dirty part of the paint at once, as Present
  // does. A form's first paint at a size puts every row.
  virtual bool KeepsPresented() const { return false; }
  virtual void PutRows(HWND window, const TBitmap& rows, int top, TSize client, const TRect& dirty) {
    (void)window, (void)rows, (void)top, (void)client, (void)dirty;
  }
  virtual void ShowRows(HWND window, const TRect& dirty) { (void)window, (void)dirty; }

  // Turns the native events that have arrived into posted messages (mouse
  // messages carry client coordinates; WM_CLOSE for the close button). The
  // loop calls it after each wait (WaitForEvents, EventWait.h); a backend
  // whose input needs waking the wait registers with the platform's wait.
  virtual void DispatchNativeEvents(TMessageSink& loop) = 0;
  // The clipboard's text (cp1252, as all texts inside the program).
  virtual std::string ClipboardText() { return {}; }
  virtual void SetClipboardText(const std::string& text) { (void)text; }
  // The native window's id as another process names it (an X window id, a
  // Windows window handle); 0 when there is none.
  virtual uint64_t NativeWindowId(HWND window) {
    (void)window;
    return 0;
  }
  // Brings a top-level window of another process (by its native id) to the
  // front: restored when minimised, raised and activated.
  virtual void BringToFront(uint64_t native_window) { (void)native_window; }
  // Called on every turn of a modal loop (a form's ShowModal, a message box)
  // with the modal window; the headless backend lets tests answer boxes here.
  virtual void ModalLoopTurn(HWND window) { (void)window; }

  // Assistive technology: the source that describes a window's content
  // (null when the window goes), and the changes a form reports, element
  // numbers as in the source's list. A backend without an accessibility
  // interface ignores both; AccessibleEventsWanted tells a form whether it
  // should work out the changes at all.
  virtual void SetAccessibleSource(HWND window, TAccessibleSource* source) { (void)window, (void)source; }
  virtual bool AccessibleEventsWanted() const { return false; }
  virtual void AccessibleEvent(HWND window, TAccessibleEvent event, int element) {
    (void)window, (void)event, (void)element;
  }
};

// The platform's own screen: x11 on Linux (null with the reason in `error`
// when no display can be opened), win32 on Windows. Each platform folder
// supplies it.
std::unique_ptr<TDisplayBackend> CreateNativeBackend(std::string& error);
std::unique_ptr<TDisplayBackend> CreateHeadlessBackend();

// The dpi that UW_SCALE asks for ("1.5", "2": a factor over 96 dpi), for
// tests and for desktops that tell the program nothing; 0 when it is not set
// or not a factor between 1 and 4. Every backend honours it.
int DpiFromEnvironment();

}  // namespace fw
