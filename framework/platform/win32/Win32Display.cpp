// Win32 display backend, for Windows (Display.h). Implements: one native top-
// level window per form or box (class "UpgradeWizardForm", caption, system
// menu and minimise box, no resizing; a dialog has a modal frame and no
// minimise box, and an owned one stays above its owner, which is disabled
// while the dialog shows so that a click on it brings the dialog forward),
// placed so that its client area is the form's bounds (the frame from
// AdjustWindowRectEx); Present by SetDIBitsToDevice of the changed rectangle;
// WM_PAINT -> CM_EXPOSE, the form presents that part of its bitmap again
// (no copy of the pixels kept here, no repaint of the form); WM_CLOSE -> the framework's WM_CLOSE; mouse and keys ->
// WM_LBUTTON* (double clicks too) / WM_RBUTTON* / WM_MOUSEMOVE / WM_KEYDOWN / WM_KEYUP with our modifier bits,
// WM_CHAR as cp1252 bytes; caption and clipboard through UTF-16; icons from
// the form's bitmaps; the window handle as the native id, and another copy's
// window asked to come to the foreground; the user's system colours at start
// and on WM_SYSCOLORCHANGE (and a high-contrast switch), each form then
// repainted; WM_GETOBJECT answered with the form's accessible client area
// and the form's changes raised as WinEvents (Win32Accessible.cpp); the dpi
// of each window's monitor (GetDpiForWindow where the system has it, else
// the system's LOGPIXELSX; UW_SCALE first), frames sized for that dpi, and
// WM_DPICHANGED: the window takes the suggested rectangle and the form is
// told the new dpi and where its client area now is. The native message
// queue is drained by the message wait (Win32EventWait.cpp), which runs the
// window procedure here.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/core/MessageSink.h"
#include "framework/graphics/Bitmap.h"
#include "framework/platform/Display.h"
#include "framework/platform/win32/Win32Accessible.h"
#include "framework/platform/win32/Win32SystemColors.h"
#include "framework/platform/win32/Win32Text.h"
#include "framework/platform/win32/Win32Windows.h"

namespace fw {
namespace {

// Framework calls, made here before the system's headers turn their names
// into macros.
void PostToFramework(HWND window, uint32_t message, WPARAM wparam, LPARAM lparam) {
  if (TMessageSink* loop = MessageLoop()) loop->PostMessage(window, message, wparam, lparam);
}

// The part of a window the system lost, to be presented again (CM_EXPOSE).
void PostExpose(HWND window, int left, int top, int right, int bottom) {
  PostToFramework(window, CM_EXPOSE, static_cast<WPARAM>(MakeLParam(left, top)), MakeLParam(right, bottom));
}

}  // namespace
}  // namespace fw

#include <windows.h>

namespace fw {
namespace {

// The clipboard, open while this lives.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(::HWND owner) : open_(::OpenClipboard(owner) != FALSE) {}
  ~OpenedClipboard() {
    if (open_) ::CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool Open() const { return open_; }

 private:
  bool open_;
};

// Movable global memory, freed unless handed on.
class GlobalBlock {
 public:
  explicit GlobalBlock(HGLOBAL memory) : memory_(memory) {}
  ~GlobalBlock() {
    if (memory_) ::GlobalFree(memory_);
  }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  HGLOBAL Get() const { return memory_; }
  void Release() { memory_ = nullptr; }

 private:
  HGLOBAL memory_;
};

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = 0;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;
constexpr DWORD kPopupStyle = WS_POPUP;
constexpr DWORD kPopupExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
constexpr wchar_t kClassName[] = L"UpgradeWizardForm";
constexpr UINT_PTR kIconTimer = 1;

uint32_t Modifiers() {
  uint32_t mk = 0;
  if (::GetKeyState(VK_SHIFT) < 0) mk |= MK_SHIFT;
  if (::GetKeyState(VK_CONTROL) < 0) mk |= MK_CONTROL;
  if (::GetKeyState(VK_MENU) < 0) mk |= MK_ALT;
  return mk;
}

DWORD StyleOf(const TNativeWindowRole& role) {
  return role.popup ? kPopupStyle : role.dialog ? kDialogStyle : kStyle;
}
DWORD ExStyleOf(const TNativeWindowRole& role) {
  return role.popup ? kPopupExStyle : role.dialog ? kDialogExStyle : kExStyle;
}

// The per-monitor calls of newer systems, looked up at run time: older
// Windows and Wine may lack them.
struct DpiCalls {
  using ForWindow = UINT(WINAPI*)(::HWND);
  using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  ForWindow for_window = nullptr;
  AdjustForDpi adjust = nullptr;
  DpiCalls() {
    if (HMODULE user = ::GetModuleHandleW(L"user32.dll")) {
      for_window = reinterpret_cast<ForWindow>(reinterpret_cast<void*>(::GetProcAddress(user, "GetDpiForWindow")));
      adjust = reinterpret_cast<AdjustForDpi>(
          reinterpret_cast<void*>(::GetProcAddress(user, "AdjustWindowRectExForDpi")));
    }
  }
};

const DpiCalls& Dpis() {
  static const DpiCalls calls;
  return calls;
}

int ReadSystemDpi() {
  HDC screen = ::GetDC(nullptr);
  int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// The system's dpi is fixed for the process's life (the primary monitor's
// when the user signed in): read once. Each read opens the screen's device
// context, which under Wine checks the display configuration in the
// registry, and the form asks for it for every text it measures.
int SystemDpi() {
  static const int dpi = ReadSystemDpi();
  return dpi;
}

// The outer rectangle of a window whose client area is `client`, with the
// frame of the monitor's dpi.
RECT Frame(const TRect& client, const TNativeWindowRole& role, int dpi) {
  RECT r{client.Left, client.Top, client.Right, client.Bottom};
  DWORD style = StyleOf(role), ex_style = ExStyleOf(role);
  if (Dpis().adjust)
    Dpis().adjust(&r, style, FALSE, ex_style, static_cast<UINT>(dpi));
  else
    ::AdjustWindowRectEx(&r, style, FALSE, ex_style);
  return r;
}

// A 32-bit top-down device-independent bitmap header for w x h pixels; our
// 0x00RRGGBB words are its blue-green-red-unused bytes.
BITMAPINFO DibHeader(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// An icon from a 32-bit bitmap: colour with the image's alpha, and the mask
// set where it is transparent (for systems that draw icons by the mask).
HICON MakeIcon(const TBitmap& image) {
  int w = image.Width(), h = image.Height();
  BITMAPINFO info = DibHeader(w, h);
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP colour = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  auto* out = static_cast<uint32_t*>(bits);
  for (int y = 0; y < h; ++y) image.ScanLineARGB(y, out + static_cast<size_t>(y) * static_cast<size_t>(w));
  const size_t stride = static_cast<size_t>(((w + 15) / 16) * 2);
  std::vector<uint8_t> mask_bits(stride * static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] >> 24) == 0)
        mask_bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  HBITMAP mask = ::CreateBitmap(w, h, 1, 1, mask_bits.data());
  ICONINFO icon{};
  icon.fIcon = TRUE;
  icon.hbmColor = colour;
  icon.hbmMask = mask;
  HICON result = ::CreateIconIndirect(&icon);
  ::DeleteObject(colour);
  ::DeleteObject(mask);
  return result;
}

// The smallest image at least `size` pixels wide, else the largest one
// (images come largest first).
const TBitmap& ClosestIcon(const std::vector<const TBitmap*>& images, int size) {
  const TBitmap* best = images.front();
  for (const TBitmap* image : images)
    if (image->Width() >= size && image->Width() < best->Width()) best = image;
  return *best;
}

// Another copy of the program asks a window to come to the front.
UINT BringToFrontMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"UpgradeWizardBringToFront");
  return message;
}

// Restored when minimised; a box the window shows is what takes the input,
// and stays above it.
void ComeForward(::HWND native) {
  if (::IsIconic(native)) ::ShowWindow(native, SW_RESTORE);
  ::HWND popup = ::GetLastActivePopup(native);
  ::SetForegroundWindow(popup);
  ::BringWindowToTop(popup);
}

class TWin32Display;
TWin32Display* the_display = nullptr;
::HWND NativeWindowOfDisplay(HWND window);

class TWin32Display : public TDisplayBackend {
 public:
  TWin32Display() {
    WNDCLASSW type{};
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = &TWin32Display::WindowProc;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    type.hIcon = ::LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));
    type.lpszClassName = kClassName;
    ::RegisterClassW(&type);
    the_display = this;
    win32::SetNativeWindowLookup(&NativeWindowOfDisplay);
    win32::ReadSystemColors();
  }
  ~TWin32Display() override {
    for (auto& [handle, w] : windows_) Release(w);
    the_display = nullptr;
    win32::SetNativeWindowLookup(nullptr);
    ResetSystemColors();
  }

  std::string Name() const override { return "win32"; }
  int ScreenWidth() const override { return ::GetSystemMetrics(SM_CXSCREEN); }
  int ScreenHeight() const override { return ::GetSystemMetrics(SM_CYSCREEN); }
  int Dpi(HWND window) const override {
    if (int asked = DpiFromEnvironment()) return asked;
    auto it = windows_.find(window);
    if (it != windows_.end() && it->second.native && Dpis().for_window)
      if (UINT dpi = Dpis().for_window(it->second.native)) return static_cast<int>(dpi);
    return SystemDpi();
  }

  void CreateNativeWindow(HWND window, const TRect& client_bounds, const std::string& caption,
                          const TNativeWindowRole& role) override {
    RECT r = Frame(client_bounds, role, Dpi(0));
    ::HWND owner = NativeOf(role.owner);
    ::HWND native = ::CreateWindowExW(ExStyleOf(role), kClassName, win32::Wide(caption, win32::kFormCodePage).c_str(),
                                      StyleOf(role), r.left, r.top, r.right - r.left, r.bottom - r.top, owner,
                                      nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!native) return;
    ::SetWindowLongPtrW(native, GWLP_USERDATA, static_cast<LONG_PTR>(window));
    Win& w = windows_[window];
    w.native = native;
    w.dialog = role.dialog;
    w.role = role;
    w.owner = owner;
  }

  void DestroyNativeWindow(HWND window) override {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    Release(it->second);
    windows_.erase(it);
  }

  void ShowNativeWindow(HWND window, bool visible) override {
    Win* w = Find(window);
    if (!w) return;
    // The owner comes back before the dialog goes, so that the system
    // activates it and not another program's window.
    if (w->dialog && w->owner && !visible) ::EnableWindow(w->owner, TRUE);
    if (w->role.popup) {
      ShowPopup(*w, visible);
      return;
    }
    ::ShowWindow(w->native, visible ? SW_SHOWNORMAL : SW_HIDE);
    if (!visible) return;
    if (w->dialog && w->owner) ::EnableWindow(w->owner, FALSE);
    ::SetForegroundWindow(w->native);
  }

  void SetCaption(HWND window, const std::string& caption) override {
    if (Win* w = Find(window)) ::SetWindowTextW(w->native, win32::Wide(caption, win32::kFormCodePage).c_str());
  }

  // The images go to the system from a timer, once the thread has waited:
  // Wine shows a window's drawing only then, and its work on an icon (X
  // pixmaps and a property for each) would otherwise hold up the picture
  // the form has just presented. A timer's message comes after all others.
  void SetIcon(HWND window, const std::vector<const TBitmap*>& images) override {
    Win* w = Find(window);
    if (!w || images.empty()) return;
    w->icon_images = images;
    ::SetTimer(w->native, kIconTimer, USER_TIMER_MINIMUM, nullptr);
  }

  void SetBounds(HWND window, const TRect& client_bounds) override {
    Win* w = Find(window);
    if (!w) return;
    RECT r = Frame(client_bounds, w->role, Dpi(window));
    ::SetWindowPos(w->native, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }

  TPoint ClientOrigin(HWND window) override {
    POINT origin{0, 0};
    if (Win* w = Find(window)) ::ClientToScreen(w->native, &origin);
    return {origin.x, origin.y};
  }

  void Present(HWND window, const TBitmap& client, const TRect& dirty) override {
    Win* w = Find(window);
    if (!w || client.PixelFormat() != TPixelFormat::pf32bit) return;
    HDC dc = ::GetDC(w->native);
    PutPixels(client, dc, dirty);
    ::ReleaseDC(w->native, dc);
    // What was just put there is current: no WM_PAINT is to ask for it
    // again (after ShowWindow that was the whole window, a second time).
    RECT done{dirty.Left, dirty.Top, dirty.Right, dirty.Bottom};
    ::ValidateRect(w->native, &done);
  }

  // The message wait has already run the window procedure for every native
  // message by the time this is called.
  void DispatchNativeEvents(TMessageSink&) override {}

  std::string ClipboardText() override {
    OpenedClipboard clipboard(nullptr);
    if (!clipboard.Open()) return {};
    std::string text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
      if (auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
        text = win32::Narrow(wide, win32::kFormCodePage);
        ::GlobalUnlock(data);
      }
    }
    return text;
  }

  // One of our windows owns the clipboard when there is one (a clipboard
  // emptied without an owner may refuse data rendered later).
  void SetClipboardText(const std::string& text) override {
    ::HWND owner = nullptr;
    for (auto& [handle, w] : windows_)
      if (w.native) owner = w.native;
    OpenedClipboard clipboard(owner);
    if (!clipboard.Open()) return;
    ::EmptyClipboard();
    std::wstring wide = win32::Wide(text, win32::kFormCodePage);
    size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    GlobalBlock block(::GlobalAlloc(GMEM_MOVEABLE, bytes));
    void* target = block.Get() ? ::GlobalLock(block.Get()) : nullptr;
    if (!target) return;
    std::memcpy(target, wide.c_str(), bytes);
    ::GlobalUnlock(block.Get());
    // Once set, the memory is the clipboard's.
    if (::SetClipboardData(CF_UNICODETEXT, block.Get())) block.Release();
  }

  uint64_t NativeWindowId(HWND window) override {
    Win* w = Find(window);
    return w ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(w->native)) : 0;
  }

  // The window's own program brings it forward, asked by a message: the
  // system lets the process the user just started hand on its right to
  // take the foreground, and Wine restacks a window only for its own
  // process. Waits a little for the answer, so the right is still there.
  void BringToFront(uint64_t native_window) override {
    auto target = reinterpret_cast<::HWND>(static_cast<uintptr_t>(native_window));
    if (!::IsWindow(target)) return;
    DWORD process = 0;
    ::GetWindowThreadProcessId(target, &process);
    ::AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(target, BringToFrontMessage(), 0, 0, SMTO_ABORTIFHUNG, 2000, &answer);
  }

  void SetAccessibleSource(HWND window, TAccessibleSource* source) override {
    win32::SetAccessibleSource(NativeOf(window), source);
  }
  bool AccessibleEventsWanted() const override { return true; }
  void AccessibleEvent(HWND window, TAccessibleEvent event, int element) override {
    if (::HWND native = NativeOf(window)) win32::RaiseAccessibleEvent(native, event, element);
  }

  ::HWND NativeOf(HWND window) {
    Win* w = Find(window);
    return w ? w->native : nullptr;
  }

  bool IsPopup(HWND window) {
    Win* w = Find(window);
    return w && w->role.popup;
  }

 private:
  struct Win {
    ::HWND native = nullptr;
    ::HWND owner = nullptr;
    bool dialog = false;
    TNativeWindowRole role;
    HICON big_icon = nullptr;
    HICON small_icon = nullptr;
    std::vector<const TBitmap*> icon_images;  // the form's, waiting for the icon timer
  };

  Win* Find(HWND window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
  }

  // The sizes the system shows at the window's dpi (the task switcher's
  // and the caption's): a larger image only costs memory (Wine keeps every
  // icon set on a window as its X property as well). Those are 32 and 16
  // pixels at 96 dpi.
  void HandOverIcon(Win& w, HWND window) {
    if (w.icon_images.empty()) return;
    const int dpi = Dpi(window);
    ReleaseIcons(w);
    w.big_icon = MakeIcon(ClosestIcon(w.icon_images, 32 * dpi / 96));
    w.small_icon = MakeIcon(ClosestIcon(w.icon_images, 16 * dpi / 96));
    ::SendMessageW(w.native, WM_SETICON, ICON_BIG, reinterpret_cast<::LPARAM>(w.big_icon));
    ::SendMessageW(w.native, WM_SETICON, ICON_SMALL, reinterpret_cast<::LPARAM>(w.small_icon));
  }

  static void ReleaseIcons(Win& w) {
    if (w.big_icon) ::DestroyIcon(w.big_icon);
    if (w.small_icon) ::DestroyIcon(w.small_icon);
    w.big_icon = w.small_icon = nullptr;
  }

  static void Release(Win& w) {
    if (w.native) {
      if (w.dialog && w.owner && ::IsWindowVisible(w.native)) ::EnableWindow(w.owner, TRUE);
      ::SetWindowLongPtrW(w.native, GWLP_USERDATA, 0);
      ::DestroyWindow(w.native);
    }
    ReleaseIcons(w);
    w.native = nullptr;
  }

  // A popup shows without taking the activation from its owner and holds
  // the mouse, so that a click anywhere else comes to it and closes it.
  static void ShowPopup(Win& w, bool visible) {
    if (!visible) {
      if (::GetCapture() == w.native) ::ReleaseCapture();
      ::ShowWindow(w.native, SW_HIDE);
      return;
    }
    ::ShowWindow(w.native, SW_SHOWNOACTIVATE);  // topmost by its style
    ::SetCapture(w.native);
  }

  static void TrackLeave(::HWND native) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = native;
    ::TrackMouseEvent(&track);
  }

  // The owner went to the background: its popups close.
  void CancelPopupsOf(HWND owner) {
    for (auto& [handle, p] : windows_)
      if (p.role.popup && p.role.owner == owner && p.native && ::IsWindowVisible(p.native))
        PostToFramework(handle, WM_CANCELMODE, 0, 0);
  }

  // Copies the dirty part of the client pixels to the screen straight from
  // the form's bitmap, in one call: the rectangle's rows are a top-down DIB
  // of the bitmap's width (32-bit rows need no padding), of which the
  // system takes the rectangle's columns. No copy of the pixels is made,
  // and each call is a round of the system's window and display checks
  // (under Wine, server requests), so one is the least.
  static void PutPixels(const TBitmap& client, HDC dc, const TRect& dirty) {
    TRect r = Intersect(dirty, Rect(0, 0, client.Width(), client.Height()));
    if (r.IsEmpty()) return;
    BITMAPINFO info = DibHeader(client.Width(), r.Height());
    ::SetDIBitsToDevice(dc, r.Left, r.Top, static_cast<DWORD>(r.Width()), static_cast<DWORD>(r.Height()), r.Left, 0, 0,
                        static_cast<UINT>(r.Height()), client.ScanLine(r.Top), &info, DIB_RGB_COLORS);
  }

  // No copy of the pixels is kept here (the form's bitmap holds them): the
  // lost part is validated and the form asked to present it again.
  static void Paint(::HWND native, HWND window) {
    PAINTSTRUCT ps;
    ::BeginPaint(native, &ps);
    ::EndPaint(native, &ps);
    if (ps.rcPaint.right > ps.rcPaint.left && ps.rcPaint.bottom > ps.rcPaint.top)
      PostExpose(window, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
  }

  static ::LRESULT CALLBACK WindowProc(::HWND native, UINT message, ::WPARAM wparam, ::LPARAM lparam) {
    auto window = static_cast<HWND>(::GetWindowLongPtrW(native, GWLP_USERDATA));
    if (!window || !the_display) return ::DefWindowProcW(native, message, wparam, lparam);
    return the_display->Handle(native, window, message, wparam, lparam);
  }

  ::LRESULT Handle(::HWND native, HWND window, UINT message, ::WPARAM wparam, ::LPARAM lparam) {
    if (message == BringToFrontMessage()) {
      ComeForward(native);
      return 1;
    }
    switch (message) {
      case WM_PAINT:
        Paint(native, window);
        return 0;
      case WM_ERASEBKGND:
        return 1;  // every pixel comes from the form's bitmap
      case WM_TIMER:
        if (wparam != kIconTimer) break;
        ::KillTimer(native, kIconTimer);
        if (Win* w = Find(window)) HandOverIcon(*w, window);
        return 0;
      case WM_CLOSE:
        PostToFramework(window, WM_CLOSE, 0, 0);
        return 0;
      case WM_MOUSEACTIVATE:
        if (IsPopup(window)) return MA_NOACTIVATE;
        break;
      case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) CancelPopupsOf(window);
        break;
      case WM_CAPTURECHANGED:
        // Another window took the mouse from an open popup.
        if (IsPopup(window) && reinterpret_cast<::HWND>(lparam) != native && ::IsWindowVisible(native))
          PostToFramework(window, WM_CANCELMODE, 0, 0);
        return 0;
      case WM_MOUSELEAVE:
        // Nothing of the form is under the pointer any more.
        PostToFramework(window, WM_MOUSEMOVE, Modifiers(), MakeLParam(-1, -1));
        return 0;
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_LBUTTONUP:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP: {
        // A popup holds the mouse for as long as it shows; another window
        // for a drag only, and learns when the pointer leaves it.
        if (!IsPopup(window)) {
          if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) ::SetCapture(native);
          if (message == WM_LBUTTONUP) ::ReleaseCapture();
          if (message == WM_MOUSEMOVE) TrackLeave(native);
        }
        int x = static_cast<int16_t>(LOWORD(lparam)), y = static_cast<int16_t>(HIWORD(lparam));
        PostToFramework(window, message, Modifiers(), MakeLParam(x, y));
        return 0;
      }
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // Alt+F4 stays the system's close, which comes back as WM_CLOSE.
        if (message == WM_SYSKEYDOWN && wparam == VK_F4) break;
        PostToFramework(window, WM_KEYDOWN, static_cast<WPARAM>(wparam),
                        MakeLParam(0, static_cast<int>(Modifiers())));
        return 0;
      case WM_KEYUP:
      case WM_SYSKEYUP:
        PostToFramework(window, WM_KEYUP, static_cast<WPARAM>(wparam), MakeLParam(0, static_cast<int>(Modifiers())));
        return 0;
      case WM_CHAR: {
        if (Modifiers() & (MK_CONTROL | MK_ALT)) return 0;
        wchar_t unit = static_cast<wchar_t>(wparam);
        std::string bytes = win32::Narrow(std::wstring_view(&unit, 1), win32::kFormCodePage);
        for (char c : bytes) {
          auto b = static_cast<unsigned char>(c);
          if (b >= 0x20 && b != 0x7F) PostToFramework(window, WM_CHAR, b, 0);
        }
        return 0;
      }
      case WM_SYSCHAR:
        return 0;  // no menu to open, no beep
      case WM_SETTINGCHANGE:
        if (wparam != SPI_SETHIGHCONTRAST) break;
        [[fallthrough]];
      case WM_SYSCOLORCHANGE:
        // Every top-level window hears it; each repaints its own form.
        win32::ReadSystemColors();
        PostToFramework(window, WM_SYSCOLORCHANGE, 0, 0);
        break;
      case WM_GETOBJECT: {
        intptr_t answer = 0;
        if (win32::AnswerGetObject(native, static_cast<uintptr_t>(wparam), static_cast<intptr_t>(lparam), answer))
          return static_cast<::LRESULT>(answer);
        break;
      }
      case WM_DPICHANGED: {
        // The system's suggestion keeps the window where the user moved it,
        // at the new monitor's size; the form then sizes the client area
        // exactly and paints at the new scale.
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(native, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        POINT client{0, 0};
        ::ClientToScreen(native, &client);
        PostToFramework(window, WM_DPICHANGED, LOWORD(wparam), MakeLParam(client.x, client.y));
        return 0;
      }
      default:
        break;
    }
    return ::DefWindowProcW(native, message, wparam, lparam);
  }

  std::map<HWND, Win> windows_;
};

::HWND NativeWindowOfDisplay(HWND window) { return the_display ? the_display->NativeOf(window) : nullptr; }

}  // namespace

std::unique_ptr<TDisplayBackend> CreateNativeBackend(std::string&) { return std::make_unique<TWin32Display>(); }

}  // namespace fw
