// X11 display backend (Xlib), for Linux (Display.h). Implements: one X window
// per top-level form or box; WM_DELETE_WINDOW and an outside destruction of
// the window -> WM_CLOSE; _NET_WM_NAME (UTF-8 from cp1252) and WM_NAME titles;
// _NET_WM_ICON from the icon bitmaps; fixed-size hints and the given (centred)
// position; Present, or a paint's bands of rows (PutRows, ShowRows), by
// XPutImage of the client pixels (ZPixmap, 24- or 32-bit TrueColor; tiles of
// one colour as fills, PictureRuns.h) into a pixmap of the window's kept in
// the server (made as the window shows), copied to the window once the paint
// is whole, so Expose is answered from it without a repaint and the program
// holds no bitmap of its whole window;
// ButtonPress/Release and Motion -> WM_LBUTTON* (a quick second press in
// place: WM_LBUTTONDBLCLK) / WM_RBUTTON* / WM_MOUSEMOVE; popups as
// override-redirect windows holding a pointer grab, closed (WM_CANCELMODE)
// when their owner loses the focus; KeyPress
// through the input method, opened at the first key press (Xutf8LookupString,
// so any layout types) ->
// WM_KEYDOWN plus WM_CHAR for printable cp1252 bytes; the CLIPBOARD selection
// as clipboard text, read from its owner and owned for the text we copy
// (answering TARGETS, UTF8_STRING and STRING); the connection's descriptor as a source of the loop's
// wait (PollSources.h); an XPending loop in DispatchNativeEvents; the X window
// id as the native id, and another program's window brought forward by
// _NET_ACTIVE_WINDOW plus a raise and the input focus (for a display without a
// window manager); the screen's dpi from UW_SCALE, else Xft.dpi of the
// resource database, else 96.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "framework/graphics/Bitmap.h"
#include "framework/platform/Display.h"
#include "framework/platform/common/PresentCopy.h"
#include "framework/platform/linux/PictureRuns.h"
#include "framework/platform/linux/PollSources.h"
#include "framework/platform/linux/X11Display.h"

namespace fw {

namespace {

// cp1252 0x80..0x9F; 0 where the code page has no character.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    uint32_t cp = c;
    if (c >= 0x80 && c < 0xA0) cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : '?';
    AppendUtf8(out, cp);
  }
  return out;
}

char CodePointToCp1252(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

std::string Utf8ToCp1252(const char* data, size_t size) {
  std::string out;
  size_t i = 0;
  while (i < size) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { out += '?'; ++i; continue; }
    if (i + len > size) { out += '?'; break; }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(data[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out += ok ? CodePointToCp1252(cp) : '?';
    i += ok ? len : 1;
  }
  return out;
}

uint32_t Modifiers(unsigned state) {
  uint32_t mk = 0;
  if (state & ShiftMask) mk |= MK_SHIFT;
  if (state & ControlMask) mk |= MK_CONTROL;
  if (state & Mod1Mask) mk |= MK_ALT;
  return mk;
}

uint32_t VirtualKey(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<uint32_t>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<uint32_t>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<uint32_t>('0' + (sym - XK_0));
  if (sym >= XK_F1 && sym <= XK_F12) return static_cast<uint32_t>(VK_F1 + (sym - XK_F1));
  switch (sym) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return VK_MENU;
    case XK_Menu: return VK_APPS;
    default: return 0;
  }
}

// X errors (a window destroyed by someone else, say) must not end the
// process, which is what the default handler does.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class TX11Display : public TDisplayBackend, public platform::TPollSource {
 public:
  TX11Display(Display* display) : display_(display) {
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    visual_ = DefaultVisual(display_, screen_);
    depth_ = DefaultDepth(display_, screen_);
    XSetErrorHandler(IgnoreXError);
    InternAtoms({{"WM_PROTOCOLS", &wm_protocols_},
                 {"WM_DELETE_WINDOW", &wm_delete_},
                 {"_NET_WM_NAME", &net_wm_name_},
                 {"_NET_WM_ICON", &net_wm_icon_},
                 {"_NET_ACTIVE_WINDOW", &net_active_window_},
                 {"UTF8_STRING", &utf8_},
                 {"CLIPBOARD", &clipboard_},
                 {"UW_SELECTION", &selection_property_},
                 {"TARGETS", &targets_}});
    platform::RegisterPollSource(this);
    dpi_ = DpiFromEnvironment();
    if (!dpi_) {
      const char* resources = XResourceManagerString(display_);
      dpi_ = resources ? XftDpiFromResources(resources) : 0;
    }
    if (!dpi_) dpi_ = 96;
  }

  ~TX11Display() override {
    platform::UnregisterPollSource(this);
    for (auto& [handle, w] : windows_) DestroyX(w);
    if (picture_gc_) XFreeGC(display_, picture_gc_);
    if (im_) XCloseIM(im_);
    XCloseDisplay(display_);
  }

  std::string Name() const override { return "x11"; }
  int ScreenWidth() const override { return DisplayWidth(display_, screen_); }
  int ScreenHeight() const override { return DisplayHeight(display_, screen_); }
  int Dpi(HWND) const override { return dpi_; }

  void CreateNativeWindow(HWND window, const TRect& bounds, const std::string& caption,
                          const TNativeWindowRole& role) override {
    Win& w = windows_[window];
    w.bounds = bounds;
    w.caption = caption;
    w.role = role;
    CreateX(window, w);
  }

  void DestroyNativeWindow(HWND window) override {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    DestroyX(it->second);
    windows_.erase(it);
    XFlush(display_);
  }

  void ShowNativeWindow(HWND window, bool visible) override {
    Win* w = Find(window);
    if (!w) return;
    w->visible = visible;
    if (visible && !w->xwin) CreateX(window, *w);
    if (!w->xwin) return;
    if (visible) {
      XMapRaised(display_, w->xwin);
      PreparePicture(*w);
      XMoveWindow(display_, w->xwin, w->bounds.Left, w->bounds.Top);
      if (w->role.popup) GrabPointerFor(*w);
    } else {
      if (w->role.popup) XUngrabPointer(display_, CurrentTime);
      XUnmapWindow(display_, w->xwin);
    }
    XFlush(display_);
  }

  void SetCaption(HWND window, const std::string& caption) override {
    Win* w = Find(window);
    if (!w) return;
    w->caption = caption;
    ApplyCaption(*w);
  }

  void SetIcon(HWND window, const std::vector<const TBitmap*>& images) override {
    Win* w = Find(window);
    if (!w) return;
    w->icon.clear();
    for (const TBitmap* b : images)
      if (b && !b->Empty()) w->icon.push_back(b);
    ApplyIcon(*w);
  }

  void SetBounds(HWND window, const TRect& bounds) override {
    Win* w = Find(window);
    if (!w) return;
    w->bounds = bounds;
    if (!w->xwin) return;
    ApplySizeHints(*w);
    XMoveResizeWindow(display_, w->xwin, bounds.Left, bounds.Top, static_cast<unsigned>(std::max(1, bounds.Width())),
                      static_cast<unsigned>(std::max(1, bounds.Height())));
    XFlush(display_);
  }

  TPoint ClientOrigin(HWND window) override {
    Win* w = Find(window);
    if (!w) return {0, 0};
    int x = w->bounds.Left, y = w->bounds.Top;
    Window child = 0;
    if (w->xwin) XTranslateCoordinates(display_, w->xwin, root_, 0, 0, &x, &y, &child);
    return {x, y};
  }

  void Present(HWND window, const TBitmap& client, const TRect& dirty) override {
    Win* w = Find(window);
    if (!w || client.Empty()) return;
    TRect area = dirty;
    // A first picture or a new size: the pixmap filled whole from the client bitmap.
    if (!w->picture_whole || w->picture_width != client.Width() || w->picture_height != client.Height())
      area = Rect(0, 0, client.Width(), client.Height());
    PutRows(window, client, 0, {client.Width(), client.Height()}, area);
    ShowRows(window, area);
  }

  // The pixmap keeps the bands; the window shows them when the paint is
  // done, never a part of one.
  bool KeepsPresented() const override { return true; }
  void PutRows(HWND window, const TBitmap& rows, int top, TSize client, const TRect& dirty) override {
    Win* w = Find(window);
    if (!w || rows.PixelFormat() != TPixelFormat::pf32bit || rows.Empty()) return;
    if (!w->picture || w->picture_width != client.cx || w->picture_height != client.cy)
      MakePicture(*w, client.cx, client.cy);
    TRect area = Intersect(dirty, RowsArea(rows, top, client));
    if (!area.IsEmpty()) PutPicture(*w, rows, top, area);
  }
  void ShowRows(HWND window, const TRect& dirty) override {
    Win* w = Find(window);
    if (!w || !w->picture) return;
    w->picture_whole = true;
    ShowPicture(*w, dirty);
    XFlush(display_);
  }

  // The wait wakes when the server sends something; DispatchNativeEvents
  // takes it.
  int Prepare(std::vector<pollfd>& fds) override {
    fds.push_back(pollfd{ConnectionNumber(display_), POLLIN, 0});
    return -1;
  }
  void Deliver(const pollfd*, size_t, bool, TMessageSink&) override {}

  void DispatchNativeEvents(TMessageSink& app) override {
    while (XPending(display_)) {
      XEvent ev;
      XNextEvent(display_, &ev);
      if (ev.type == KeyPress) OpenInputMethod(ev.xkey.window);
      if (XFilterEvent(&ev, None)) continue;
      HandleEvent(app, ev);
    }
  }

  uint64_t NativeWindowId(HWND window) override {
    Win* w = Find(window);
    return w ? static_cast<uint64_t>(w->xwin) : 0;
  }

  void BringToFront(uint64_t native_window) override {
    auto target = static_cast<Window>(native_window);
    XWindowAttributes attrs{};
    if (!target || !XGetWindowAttributes(display_, target, &attrs)) return;
    // A window manager restores, raises and focuses on this request; with
    // none, the raise and the focus below do it.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = net_active_window_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // from an application
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XRaiseWindow(display_, target);
    if (attrs.map_state == IsViewable) XSetInputFocus(display_, target, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  std::string ClipboardText() override {
    Window owner_window = AnyWindow();
    Window owner = XGetSelectionOwner(display_, clipboard_);
    if (!owner_window || owner == None) return {};
    // Asking ourselves would wait for an answer only this loop can give.
    if (HandleOf(owner)) return copied_;
    XConvertSelection(display_, clipboard_, utf8_, selection_property_, owner_window, CurrentTime);
    XFlush(display_);
    // The owner answers with SelectionNotify; wait a short, bounded time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    XEvent ev;
    while (!XCheckTypedWindowEvent(display_, owner_window, SelectionNotify, &ev)) {
      if (std::chrono::steady_clock::now() > deadline) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ev.xselection.property == None) return {};
    Atom type;
    int format;
    unsigned long items, rest;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display_, owner_window, selection_property_, 0, 1 << 20, True, AnyPropertyType, &type,
                           &format, &items, &rest, &data) == Success &&
        data) {
      if (format == 8) text = Utf8ToCp1252(reinterpret_cast<const char*>(data), items);
      XFree(data);
    }
    return text;
  }

  void SetClipboardText(const std::string& text) override {
    Window owner_window = AnyWindow();
    if (!owner_window) return;
    copied_ = text;
    XSetSelectionOwner(display_, clipboard_, owner_window, CurrentTime);
    XFlush(display_);
  }

 private:
  struct Win {
    Window xwin = 0;
    GC gc = nullptr;
    XIC ic = nullptr;
    TRect bounds;
    std::string caption;
    std::vector<const TBitmap*> icon;  // the form's own images
    Pixmap picture = 0;  // the presented pixels, kept in the server
    int picture_width = 0, picture_height = 0;
    bool picture_whole = false;  // holds a presented picture (not only made)
    bool visible = false;
    TNativeWindowRole role;
  };

  Win* Find(HWND window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
  }

  HWND HandleOf(Window xwin) const {
    for (const auto& [handle, w] : windows_)
      if (w.xwin == xwin) return handle;
    return 0;
  }

  Window AnyWindow() const {
    for (const auto& [handle, w] : windows_)
      if (w.xwin) return w.xwin;
    return 0;
  }

  void CreateX(HWND, Win& w) {
    XSetWindowAttributes attrs{};
    // No background: the server would fill the window with it when it is
    // mapped or uncovered, a flash of black before our picture (which
    // covers every pixel) and work for nothing.
    attrs.background_pixmap = None;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                       KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    // A popup is placed and stacked by us alone: no frame, no focus.
    attrs.override_redirect = w.role.popup ? True : False;
    w.xwin = XCreateWindow(display_, root_, w.bounds.Left, w.bounds.Top,
                           static_cast<unsigned>(std::max(1, w.bounds.Width())),
                           static_cast<unsigned>(std::max(1, w.bounds.Height())), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixmap | CWEventMask | CWOverrideRedirect, &attrs);
    XSetWMProtocols(display_, w.xwin, &wm_delete_, 1);
    w.gc = XCreateGC(display_, w.xwin, 0, nullptr);
    CreateInputContext(w);
    ApplySizeHints(w);
    ApplyRole(w);
    ApplyCaption(w);
    ApplyIcon(w);
    PreparePicture(w);
    XFlush(display_);
  }

  // A popup takes every click while it shows, so that a click anywhere
  // else reaches it (outside its area) and closes it. The window is viewable
  // once the server has handled the map.
  void GrabPointerFor(const Win& w) {
    XSync(display_, False);
    constexpr unsigned kMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    for (int attempt = 0; attempt < 20; ++attempt) {
      int status = XGrabPointer(display_, w.xwin, True, kMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
      if (status != AlreadyGrabbed && status != GrabNotViewable && status != GrabFrozen) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // The input method is opened at the first key press, not at start: the
  // local one reads the locale's whole compose table, which was half the
  // work before the first page showed. A key press needs the contexts
  // before it is filtered, so they are made for every window then.
  void OpenInputMethod(Window focused) {
    if (input_method_opened_) return;
    input_method_opened_ = true;
    if (!XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
    XSetLocaleModifiers("");
    im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    for (auto& [handle, w] : windows_) {
      CreateInputContext(w);
      if (w.ic && w.xwin == focused) XSetICFocus(w.ic);
    }
  }

  void CreateInputContext(Win& w) {
    if (im_ && w.xwin && !w.ic)
      w.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w.xwin,
                       XNFocusWindow, w.xwin, nullptr);
  }

  // All the names in one round trip to the server, not one each: they are
  // on the way to the first page.
  void InternAtoms(std::initializer_list<std::pair<const char*, Atom*>> wanted) {
    std::vector<char*> names;
    for (const auto& [name, atom] : wanted) names.push_back(const_cast<char*>(name));
    std::vector<Atom> atoms(names.size());
    XInternAtoms(display_, names.data(), static_cast<int>(names.size()), False, atoms.data());
    size_t i = 0;
    for (const auto& [name, atom] : wanted) *atom = atoms[i++];
  }

  // An owned window is transient for its owner, so that the window manager
  // keeps it above the owner; a dialog is typed as one and offers moving and
  // closing only (no minimise, no maximise).
  void ApplyRole(Win& w) {
    if (w.role.popup) return;
    if (Win* owner = Find(w.role.owner); owner && owner->xwin) XSetTransientForHint(display_, w.xwin, owner->xwin);
    if (!w.role.dialog) return;
    Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display_, w.xwin, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog),
                    1);
    if (w.role.owner) {
      // Modal for its owner: the window manager sends the owner's focus here.
      Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
      Atom modal = XInternAtom(display_, "_NET_WM_STATE_MODAL", False);
      XChangeProperty(display_, w.xwin, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&modal),
                      1);
    }
    // The window manager hints of the Motif convention: flags, functions,
    // decorations, input mode, status.
    constexpr unsigned long kFunctionsAndDecorations = 1 | 2;
    constexpr unsigned long kMoveAndClose = 4 | 32;
    constexpr unsigned long kBorderTitleMenu = 2 | 8 | 16;
    unsigned long hints[5] = {kFunctionsAndDecorations, kMoveAndClose, kBorderTitleMenu, 0, 0};
    Atom motif = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display_, w.xwin, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints), 5);
  }

  void DestroyX(Win& w) {
    if (w.picture) XFreePixmap(display_, w.picture);
    w.picture = 0;
    w.picture_whole = false;
    if (w.ic) XDestroyIC(w.ic);
    if (w.gc) XFreeGC(display_, w.gc);
    if (w.xwin) XDestroyWindow(display_, w.xwin);
    w.ic = nullptr;
    w.gc = nullptr;
    w.xwin = 0;
  }

  void ApplySizeHints(Win& w) {
    if (!w.xwin) return;
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize;
    hints->x = w.bounds.Left;
    hints->y = w.bounds.Top;
    hints->width = hints->min_width = hints->max_width = std::max(1, w.bounds.Width());
    hints->height = hints->min_height = hints->max_height = std::max(1, w.bounds.Height());
    XSetWMNormalHints(display_, w.xwin, hints);
    XFree(hints);
  }

  void ApplyCaption(Win& w) {
    if (!w.xwin) return;
    std::string utf8 = Cp1252ToUtf8(w.caption);
    XChangeProperty(display_, w.xwin, net_wm_name_, utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    // WM_NAME is Latin-1, which cp1252 matches outside 0x80..0x9F.
    XStoreName(display_, w.xwin, w.caption.c_str());
    XFlush(display_);
  }

  // _NET_WM_ICON is width, height and the ARGB pixels of each image in
  // turn, 32-bit values that Xlib takes as longs. Written a piece at a time:
  // a whole copy of the largest images in longs was the program's largest
  // allocation at start.
  void ApplyIcon(Win& w) {
    if (!w.xwin || w.icon.empty()) return;
    constexpr size_t kPiece = 4096;
    std::vector<unsigned long> piece;
    piece.reserve(kPiece);
    int mode = PropModeReplace;
    auto flush = [&] {
      XChangeProperty(display_, w.xwin, net_wm_icon_, XA_CARDINAL, 32, mode,
                      reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
      mode = PropModeAppend;
      piece.clear();
    };
    auto put = [&](unsigned long value) {
      piece.push_back(value);
      if (piece.size() == kPiece) flush();
    };
    std::vector<uint32_t> row;
    for (const TBitmap* b : w.icon) {
      put(static_cast<unsigned long>(b->Width()));
      put(static_cast<unsigned long>(b->Height()));
      row.resize(static_cast<size_t>(b->Width()));
      for (int y = 0; y < b->Height(); ++y) {
        b->ScanLineARGB(y, row.data());
        for (uint32_t pixel : row) put(pixel);
      }
    }
    if (!piece.empty()) flush();
    XFlush(display_);
  }

  // The GC of the copies into and out of the pixmaps: no GraphicsExpose
  // or NoExpose events for them (the pixmap is always whole).
  GC PictureGC() {
    if (!picture_gc_) {
      XGCValues values{};
      values.graphics_exposures = False;
      picture_gc_ = XCreateGC(display_, root_, GCGraphicsExposures, &values);
    }
    return picture_gc_;
  }

  // A pixmap of the size, kept when the window has one already.
  void MakePicture(Win& w, int width, int height) {
    if (w.picture && (w.picture_width != width || w.picture_height != height)) {
      XFreePixmap(display_, w.picture);
      w.picture = 0;
    }
    if (!w.picture) {
      w.picture = XCreatePixmap(display_, root_, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                static_cast<unsigned>(depth_));
      w.picture_width = width;
      w.picture_height = height;
    }
    w.picture_whole = false;
  }

  // The pixmap is made with the window (else as it shows), and its memory
  // touched by a fill, so that the server has it ready by the form's first
  // picture: at 2x its 4.9 MB, made then, were a part of the first paint.
  // Nothing of it shows before the first picture is put in.
  void PreparePicture(Win& w) {
    if (w.picture || w.bounds.Width() <= 0 || w.bounds.Height() <= 0) return;
    MakePicture(w, w.bounds.Width(), w.bounds.Height());
    XFillRectangle(display_, w.picture, PictureGC(), 0, 0, static_cast<unsigned>(w.picture_width),
                   static_cast<unsigned>(w.picture_height));
  }

  // Tiles of one colour go as fills, the rest as pixels (PictureRuns.h).
  // `rows` holds the client rows from `top` down; r is in client pixels.
  void PutPicture(Win& w, const TBitmap& rows, int top, const TRect& r) {
    XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                 const_cast<char*>(reinterpret_cast<const char*>(rows.ScanLine(0))),
                                 static_cast<unsigned>(rows.Width()), static_cast<unsigned>(rows.Height()), 32,
                                 rows.Stride());
    if (!image) return;
    // Our pixels are 0x00RRGGBB words in host order.
    image->byte_order = LSBFirst;
    image->bitmap_bit_order = LSBFirst;
    GC gc = PictureGC();
    constexpr int kTile = 32;
    platform::ForEachPictureRun(rows, Offset(r, 0, -top), kTile, [&](const platform::TPictureRun& run) {
      const TRect& a = run.Area;
      if (run.Flat) {
        XSetForeground(display_, gc, run.Colour);
        XFillRectangle(display_, w.picture, gc, a.Left, a.Top + top, static_cast<unsigned>(a.Width()),
                       static_cast<unsigned>(a.Height()));
      } else {
        XPutImage(display_, w.picture, gc, image, a.Left, a.Top, a.Left, a.Top + top,
                  static_cast<unsigned>(a.Width()), static_cast<unsigned>(a.Height()));
      }
    });
    image->data = nullptr;  // the bitmap owns the pixels
    XDestroyImage(image);
  }

  void ShowPicture(Win& w, const TRect& dirty) {
    if (!w.xwin || !w.picture || !w.picture_whole) return;
    TRect r = Intersect(dirty, Rect(0, 0, w.picture_width, w.picture_height));
    if (r.IsEmpty()) return;
    XCopyArea(display_, w.picture, w.xwin, PictureGC(), r.Left, r.Top, static_cast<unsigned>(r.Width()),
              static_cast<unsigned>(r.Height()), r.Left, r.Top);
  }

  // A second press soon after the first and near it is a double click; a
  // third starts over.
  uint32_t PressMessage(HWND hwnd, const XButtonEvent& press) {
    constexpr Time kDoubleClickTime = 500;  // ms
    constexpr int kDoubleClickSlop = 2;     // pixels either way
    bool twice = last_press_.window == hwnd && press.time - last_press_.time <= kDoubleClickTime &&
                 std::abs(press.x - last_press_.x) <= kDoubleClickSlop &&
                 std::abs(press.y - last_press_.y) <= kDoubleClickSlop;
    last_press_ = twice ? TPress{} : TPress{hwnd, press.time, press.x, press.y};
    return twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
  }

  // Another program asks for the text we copied.
  void AnswerSelectionRequest(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display_;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Old clients name no property: the target's name is used.
    Atom property = request.property != None ? request.property : request.target;
    if (request.selection == clipboard_ && PutSelection(request.requestor, property, request.target))
      reply.xselection.property = property;
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
  }

  bool PutSelection(Window requestor, Atom property, Atom target) {
    if (target == targets_) {
      Atom offered[] = {targets_, utf8_, XA_STRING};
      XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 3);
      return true;
    }
    std::string data;
    if (target == utf8_) {
      data = Cp1252ToUtf8(copied_);
    } else if (target == XA_STRING) {
      // STRING is Latin-1, which cp1252 matches outside 0x80..0x9F.
      data = copied_;
      for (char& c : data)
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) c = '?';
    } else {
      return false;
    }
    XChangeProperty(display_, requestor, property, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    return true;
  }

  void HandleEvent(TMessageSink& app, XEvent& ev) {
    if (ev.type == SelectionRequest) {
      AnswerSelectionRequest(ev.xselectionrequest);
      return;
    }
    if (ev.type == SelectionClear) {
      if (ev.xselectionclear.selection == clipboard_) copied_.clear();
      return;
    }
    HWND hwnd = HandleOf(ev.xany.window);
    if (!hwnd) return;
    Win& w = windows_[hwnd];
    switch (ev.type) {
      case Expose:
        ShowPicture(w, Bounds(ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height));
        XFlush(display_);
        break;
      case ButtonPress:
      case ButtonRelease: {
        if (PassToDialog(hwnd)) break;
        uint32_t message = 0;
        if (ev.xbutton.button == Button1)
          message = ev.type == ButtonPress ? PressMessage(hwnd, ev.xbutton) : WM_LBUTTONUP;
        else if (ev.xbutton.button == Button3)
          message = ev.type == ButtonPress ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (message)
          app.PostMessage(hwnd, message, Modifiers(ev.xbutton.state), MakeLParam(ev.xbutton.x, ev.xbutton.y));
        break;
      }
      case MotionNotify:
        app.PostMessage(hwnd, WM_MOUSEMOVE, Modifiers(ev.xmotion.state), MakeLParam(ev.xmotion.x, ev.xmotion.y));
        break;
      case KeyPress:
        // A key that reached the window while its dialog shows is the dialog's.
        if (HWND dialog = PassToDialog(hwnd)) {
          HandleKey(app, dialog, w, ev.xkey);
          break;
        }
        HandleKey(app, hwnd, w, ev.xkey);
        break;
      case KeyRelease: {
        uint32_t vk = VirtualKey(XLookupKeysym(&ev.xkey, 0));
        if (vk) app.PostMessage(hwnd, WM_KEYUP, vk, MakeLParam(0, static_cast<int>(Modifiers(ev.xkey.state))));
        break;
      }
      case ClientMessage:
        if (ev.xclient.message_type == wm_protocols_ && static_cast<Atom>(ev.xclient.data.l[0]) == wm_delete_)
          app.PostMessage(hwnd, WM_CLOSE, 0, 0);
        break;
      case DestroyNotify:
        // Destroyed from outside: the window is gone, which is a close.
        if (ev.xdestroywindow.window == w.xwin) {
          if (w.ic) XDestroyIC(w.ic);
          if (w.gc) XFreeGC(display_, w.gc);
          w.ic = nullptr;
          w.gc = nullptr;
          w.xwin = 0;
          app.PostMessage(hwnd, WM_CLOSE, 0, 0);
        }
        break;
      case FocusIn:
        if (PassToDialog(hwnd)) break;
        if (w.ic) XSetICFocus(w.ic);
        break;
      case FocusOut:
        if (w.ic) XUnsetICFocus(w.ic);
        // The user went to another window: an open popup of this one closes.
        if (ev.xfocus.mode == NotifyNormal || ev.xfocus.mode == NotifyWhileGrabbed)
          for (auto& [handle, p] : windows_)
            if (p.role.popup && p.visible && p.role.owner == hwnd) app.PostMessage(handle, WM_CANCELMODE, 0, 0);
        break;
      default:
        break;
    }
  }

  // While a window's own dialog shows, the window itself takes no input: a
  // click on it or the keyboard given to it goes to the dialog, which is
  // raised, as on Windows.
  HWND PassToDialog(HWND owner) {
    for (auto& [handle, d] : windows_) {
      if (!d.role.dialog || d.role.owner != owner || !d.visible || !d.xwin) continue;
      XRaiseWindow(display_, d.xwin);
      XWindowAttributes attrs{};
      if (XGetWindowAttributes(display_, d.xwin, &attrs) && attrs.map_state == IsViewable)
        XSetInputFocus(display_, d.xwin, RevertToParent, CurrentTime);
      XFlush(display_);
      return handle;
    }
    return 0;
  }

  void HandleKey(TMessageSink& app, HWND hwnd, Win& w, XKeyEvent& key) {
    char buffer[64];
    KeySym sym = NoSymbol;
    Status status = 0;
    int length;
    if (w.ic) {
      length = Xutf8LookupString(w.ic, &key, buffer, sizeof(buffer) - 1, &sym, &status);
      if (status == XBufferOverflow) length = 0;
      if (status == XLookupNone) length = 0;
      if (status == XLookupChars) sym = NoSymbol;
    } else {
      length = XLookupString(&key, buffer, sizeof(buffer) - 1, &sym, nullptr);
    }
    uint32_t mk = Modifiers(key.state);
    uint32_t vk = VirtualKey(sym != NoSymbol ? sym : XLookupKeysym(&key, 0));
    if (vk) app.PostMessage(hwnd, WM_KEYDOWN, vk, MakeLParam(0, static_cast<int>(mk)));
    if (length <= 0 || (mk & (MK_CONTROL | MK_ALT))) return;
    std::string text = w.ic ? Utf8ToCp1252(buffer, static_cast<size_t>(length))
                            : std::string(buffer, static_cast<size_t>(length));
    for (char c : text) {
      unsigned char b = static_cast<unsigned char>(c);
      if (b >= 0x20 && b != 0x7F) app.PostMessage(hwnd, WM_CHAR, b, 0);
    }
  }

  Display* display_;
  int screen_ = 0;
  Window root_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 24;
  Atom wm_protocols_, wm_delete_, net_wm_name_, net_wm_icon_, net_active_window_, utf8_, clipboard_,
      selection_property_, targets_;
  XIM im_ = nullptr;
  GC picture_gc_ = nullptr;
  bool input_method_opened_ = false;
  std::string copied_;  // the text we offer while we own CLIPBOARD
  struct TPress {
    HWND window = 0;
    Time time = 0;
    int x = 0, y = 0;
  };
  TPress last_press_;
  std::map<HWND, Win> windows_;
  int dpi_ = 96;
};

}  // namespace

int XftDpiFromResources(const std::string& resources) {
  std::istringstream lines(resources);
  std::string line;
  int dpi = 0;
  while (std::getline(lines, line)) {
    const std::string name = "Xft.dpi:";
    if (line.compare(0, name.size(), name) != 0) continue;
    std::string value = line.substr(name.size());
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // The last entry wins, as in the database.
    dpi = (end != value.c_str() && end && *end == '\0' && std::isfinite(number) && number > 0 && number < 10000)
              ? static_cast<int>(std::lround(number))
              : 0;
  }
  return dpi;
}

std::unique_ptr<TDisplayBackend> CreateX11Backend(std::string& error) {
  // The input method follows the user's locale for its character type
  // (whether Xlib supports it is asked when the input method opens: that
  // loads Xlib's locale tables).
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (!ctype || std::strcmp(ctype, "C") == 0) {
    if (!std::setlocale(LC_CTYPE, "")) std::setlocale(LC_CTYPE, "C");
  }
  const char* name = std::getenv("DISPLAY");
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error = std::string("Cannot open the X display \"") + (name ? name : "") + "\"";
    return nullptr;
  }
  Visual* visual = DefaultVisual(display, DefaultScreen(display));
  int depth = DefaultDepth(display, DefaultScreen(display));
  if (visual->c_class != TrueColor || (depth != 24 && depth != 32) || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF) {
    XCloseDisplay(display);
    error = "The X display needs a 24- or 32-bit TrueColor visual";
    return nullptr;
  }
  // Our rows are 32-bit words: the server must keep that depth in 32 bits.
  int formats = 0;
  bool words = false;
  if (XPixmapFormatValues* list = XListPixmapFormats(display, &formats)) {
    for (int i = 0; i < formats; ++i)
      if (list[i].depth == depth && list[i].bits_per_pixel == 32) words = true;
    XFree(list);
  }
  if (!words) {
    XCloseDisplay(display);
    error = "The X display does not store 24-bit pixels in 32 bits";
    return nullptr;
  }
  return std::make_unique<TX11Display>(display);
}

std::unique_ptr<TDisplayBackend> CreateNativeBackend(std::string& error) { return CreateX11Backend(error); }

}  // namespace fw
