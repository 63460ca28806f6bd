// The peer of the wizard in the Windows start-up and memory benchmark
// (run.sh): the least a Win32 GUI program does to show a window of the
// wizard's client size, 534 x 570, with the wizard's window style, and paint
// it. Plain Win32 API, no C++ library, no resources; built with the same
// flags as the wizard (Release -O2, -static, -s, GUI subsystem).
//
// WM_PAINT fills the client area with a light grey and draws a blue
// rectangle inside it, two colours, so that a watcher outside can tell a
// painted window from a blank one (see run.sh). The class has no background
// brush and WM_ERASEBKGND does nothing, as in the wizard: every pixel comes
// from WM_PAINT.
#include <windows.h>

namespace {

constexpr int kClientWidth = 534;
constexpr int kClientHeight = 570;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT all{0, 0, kClientWidth, kClientHeight};
      HBRUSH grey = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
      FillRect(dc, &all, grey);
      DeleteObject(grey);
      RECT inner{40, 40, kClientWidth - 40, kClientHeight - 40};
      HBRUSH blue = CreateSolidBrush(RGB(0x20, 0x50, 0xA0));
      FillRect(dc, &inner, blue);
      DeleteObject(blue);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSW type{};
  type.lpfnWndProc = WindowProc;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  type.lpszClassName = L"TrivialWindow";
  if (!RegisterClassW(&type)) return 1;
  RECT r{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  HWND window = CreateWindowExW(0, type.lpszClassName, L"Trivial window", kStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
