#pragma once
// Window messages keep Windows' numbers and meaning: the Windows build hands
// them to and from the system unchanged, and the message loop follows
// Windows' rules (posted messages first, WM_PAINT when the queue is empty,
// WM_QUIT last) on every platform, so the program behaves the same on both.
#include <cstdint>

namespace fw {

using HWND = uintptr_t;  // 0 is no window
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct TMsg {
  HWND hwnd = 0;
  uint32_t message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

enum : uint32_t {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_ENABLE = 0x000A,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_SYSCOLORCHANGE = 0x0015,
  WM_SHOWWINDOW = 0x0018,
  // A window's popup (a menu) is to close at once: the user went elsewhere.
  WM_CANCELMODE = 0x001F,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106,
  WM_COMMAND = 0x0111,
  WM_TIMER = 0x0113,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_DPICHANGED = 0x02E0,
  WM_USER = 0x0400,
  // Asks a window whether the input message that lParam points to (a TMsg)
  // asks to cancel: the answer is 1 or 0.
  CM_CANCELINPUT = WM_USER + 0x7F01,
};

// Messages the user makes: keys, the pointer, the close button.
inline bool IsInputMessage(uint32_t message) {
  return (message >= WM_KEYDOWN && message <= WM_SYSCHAR) ||
         (message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP) || message == WM_CLOSE;
}

// Virtual key codes.
enum : uint32_t {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_APPS = 0x5D,  // the context menu key
  VK_F1 = 0x70,
  VK_F10 = 0x79,
};

// Modifier bits carried in the high word of a key message's lParam (our own
// convention; the backends fill them) and in mouse messages' wParam.
enum : uint32_t { MK_SHIFT = 0x0004, MK_CONTROL = 0x0008, MK_ALT = 0x0020 };

inline LPARAM MakeLParam(int low, int high) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
inline int LoWord(LPARAM v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
inline int HiWord(LPARAM v) {
  return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uintptr_t>(v) >> 16) & 0xFFFF));
}

}  // namespace fw
