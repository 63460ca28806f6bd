/*
 * Lets the UI thread's test watch and work a context menu from a second thread, at the level of
 * the Windows API. A TMenuUser starts its worker as soon as it is built. The worker polls the
 * building thread for a visible tool window and records that window's styles, owner, mouse capture
 * and active window in a TSeenMenu. It then clicks with real system input and posts WM_CLOSE if
 * the menu outlives the click by 2 s. The UI thread must keep pumping messages meanwhile, poll
 * Done and PopupVisible, and call Join before reading Seen.
 */
#include "Win32User.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace fw::test {

namespace {

// Handles travel as integers through uintptr_t, so the header needs no windows.h; Native undoes Id
// exactly.
uint64_t Id(HWND window) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)); }
HWND Native(uint64_t id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }

// EnumThreadWindows callback: returning TRUE skips hidden or non-tool windows; the first visible
// tool window is stored through the LPARAM pointer and FALSE stops the enumeration.
BOOL CALLBACK FindToolWindow(HWND window, LPARAM found) {
  if (!::IsWindowVisible(window) || !(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

void ClickFarAway() {
  INPUT clicks[3]{};
  for (INPUT& input : clicks) input.type = INPUT_MOUSE;
  // Absolute coordinates run 0 to 65535 across the screen, so 65535 * 9 / 10 = 58981 is 90% right
  // and down.
  clicks[0].mi.dx = 65535 * 9 / 10;
  clicks[0].mi.dy = 65535 * 9 / 10;
  clicks[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(3, clicks, sizeof(INPUT));
}

}  // namespace

struct TMenuUser::TState {
  // Initialised while the constructor runs, so this is the id of the thread that builds the
  // TMenuUser, not the worker's.
  DWORD ui_thread = ::GetCurrentThreadId();
  TSeenMenu seen;
  // Atomic because the worker sets it while the UI thread polls it through Done.
  std::atomic<bool> done{false};
  std::thread thread;

  void Run() {
    HWND popup = nullptr;
    // At most 200 polls of 20 ms, about 4 s; after that seen.popup stays 0.
    for (int i = 0; i < 200 && !popup; ++i) {
      ::Sleep(20);
      ::EnumThreadWindows(ui_thread, &FindToolWindow, reinterpret_cast<LPARAM>(&popup));
    }
    if (popup) Look(popup);
    // Set even when no menu showed, so the test's loop can end.
    done = true;
  }

  void Look(HWND popup) {
    ::Sleep(100);
    seen.popup = Id(popup);
    LONG style = ::GetWindowLongW(popup, GWL_STYLE), ex_style = ::GetWindowLongW(popup, GWL_EXSTYLE);
    seen.frameless_popup = (style & WS_POPUP) && !(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
    seen.topmost_tool_window = (ex_style & WS_EX_TOPMOST) && (ex_style & WS_EX_TOOLWINDOW);
    seen.owner = Id(::GetWindow(popup, GW_OWNER));
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (::GetGUIThreadInfo(ui_thread, &info)) {
      seen.capture = Id(info.hwndCapture);
      seen.active = Id(info.hwndActive);
    }
    ClickFarAway();
    // 100 waits of 20 ms give the click 2 s to close the menu before the WM_CLOSE fallback.
    for (int i = 0; i < 100 && ::IsWindowVisible(popup); ++i) ::Sleep(20);
    if (::IsWindowVisible(popup)) {
      seen.needed_the_fallback = true;
      ::PostMessageW(popup, WM_CLOSE, 0, 0);
    }
  }
};

TMenuUser::TMenuUser() : state_(std::make_unique<TState>()) {
  // The raw pointer is valid for the whole thread: the destructor's Join runs before state_ is
  // destroyed.
  state_->thread = std::thread([s = state_.get()] { s->Run(); });
}

TMenuUser::~TMenuUser() { Join(); }

bool TMenuUser::Done() const { return state_->done; }

// A popup id of 0 means no menu was found, and gives false without asking the system.
bool TMenuUser::PopupVisible() const { return state_->seen.popup && ::IsWindowVisible(Native(state_->seen.popup)); }

void TMenuUser::Join() {
  if (state_->thread.joinable()) state_->thread.join();
}

const TSeenMenu& TMenuUser::Seen() const { return state_->seen; }

void PostRightClick(uint64_t window, int x, int y) {
  ::PostMessageW(Native(window), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
  ::PostMessageW(Native(window), WM_RBUTTONUP, 0, MAKELPARAM(x, y));
}

uint64_t ThreadCapture() { return Id(::GetCapture()); }

}  // namespace fw::test
