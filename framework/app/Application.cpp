/*
 * Runs the process's own message system. Windows are integer handles mapped to procedures, posted
 * messages wait in one deque, and PeekMessage hands out, in this order, posted messages, then a
 * pending quit, then WM_PAINT for windows marked invalid, after pulling in platform events. Run,
 * HandleMessage and ProcessMessages feed ProcessMessage, which turns WM_QUIT into terminated_ and
 * dispatches the rest through SendMessage; an escaping std::exception goes to HandleException.
 * Busy mode, counted in busy_depth_, installs a socket blocking hook that calls ServePaint, and it
 * filters queued input through SortBusyInput so that only cancel requests survive, as WM_CLOSE.
 */
#include "framework/app/Application.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "framework/controls/Form.h"
#include "framework/controls/MessageBox.h"
#include "framework/core/Exception.h"
#include "framework/platform/Socket.h"
#include "framework/platform/Display.h"
#include "framework/platform/EventWait.h"

namespace fw {

TApplication* Application = nullptr;

// The object is made only once, but each call registers it again as the process loop.
TApplication& InitApplication() {
  if (!Application) Application = new TApplication(nullptr);
  // The backends and the sockets post through the loop of the process.
  SetMessageLoop(Application);
  return *Application;
}

TFormHost* FormHost() { return Application; }
TFormHost& InitFormHost() { return InitApplication(); }

// The process loop is cleared first, then the object is deleted and the pointer nulled, so a later
// InitApplication builds a fresh object.
void DoneApplication() {
  SetMessageLoop(nullptr);
  delete Application;
  Application = nullptr;
}

// Only the last byte is checked, read as unsigned. "Disk full" ends in 'l', which is above '.',
// and becomes "Disk full."; "Done!" ends in '!', which is below '.', and stays as it is; so does
// "ok.". A UTF-8 byte at 0x80 or above counts as above '.'.
std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() {
  // Forms and other owned components go before the backend they draw on.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  backend_.reset();
}

void TApplication::SetBackend(std::unique_ptr<TDisplayBackend> backend) {
  backend_ = std::move(backend);
}

TDisplayBackend& TApplication::Backend() {
  // With no backend set, a headless one is made on first use.
  if (!backend_) backend_ = CreateHeadlessBackend();
  return *backend_;
}

HWND TApplication::AllocateHWnd(TWindowProc procedure) {
  // Handles count up from 0x1000 and are never reused, so 0 is never a window; PostMessage treats
  // 0 as a message to the thread.
  HWND handle = next_handle_++;
  windows_[handle] = WindowEntry{std::move(procedure), false};
  return handle;
}

void TApplication::DeallocateHWnd(HWND window) {
  windows_.erase(window);
  // Queued messages for the window go with it; its pending paint flag goes with the map entry.
  std::erase_if(queue_, [window](const TMsg& m) { return m.hwnd == window; });
}

bool TApplication::IsWindow(HWND window) const { return windows_.count(window) != 0; }

bool TApplication::PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Handle 0 is queued even though no window has it, but DispatchMessage later ignores it.
  if (window != 0 && !IsWindow(window)) return false;
  queue_.push_back(TMsg{window, message, wParam, lParam});
  return true;
}

// Quit is a flag, not a queue entry, so it comes out only after every posted message; a second
// call just replaces the code.
void TApplication::PostQuitMessage(int exit_code) {
  quit_posted_ = true;
  exit_code_ = exit_code;
}

// An unknown handle gives 0 and calls nothing. Only std::exception is caught; anything else
// propagates.
LRESULT TApplication::SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return 0;
  TWindowProc procedure = it->second.procedure;  // the window may go away inside
  try {
    return procedure(message, wParam, lParam);
  } catch (const std::exception& error) {
    HandleException(error);
    return 0;
  }
}

void TApplication::PumpEvents(int timeout_ms) {
  // The platform waits: for the display connection and the sockets on
  // Linux, for its own message queue on Windows.
  WaitForEvents(timeout_ms, *this);
  // Backend() is not called here, so pumping never creates a headless backend.
  if (backend_) backend_->DispatchNativeEvents(*this);
}

// With PM_NOREMOVE the same message is returned again on the next call. WM_PAINT is made up only
// when the queue is empty and no quit is pending, one window at a time, in ascending handle order.
bool TApplication::PeekMessage(TMsg& msg, unsigned remove) {
  // Socket and input events are looked for on every call, so a handler that
  // keeps posting messages cannot starve them.
  PumpEvents(0);
  // Sorting before the front is taken means dropped input never reaches a handler while busy.
  if (Busy()) SortBusyInput();
  if (!queue_.empty()) {
    msg = queue_.front();
    if (remove & PM_REMOVE) queue_.pop_front();
    return true;
  }
  if (quit_posted_) {
    msg = TMsg{0, WM_QUIT, static_cast<WPARAM>(exit_code_), 0};
    if (remove & PM_REMOVE) quit_posted_ = false;
    return true;
  }
  for (auto& [handle, entry] : windows_) {
    if (entry.needs_paint) {
      msg = TMsg{handle, WM_PAINT, 0, 0};
      if (remove & PM_REMOVE) entry.needs_paint = false;
      return true;
    }
  }
  return false;
}

// An already waiting message returns at once without blocking; a timeout of 0 only peeks twice.
bool TApplication::WaitMessage(int timeout_ms) {
  TMsg msg;
  if (PeekMessage(msg, PM_NOREMOVE)) return true;
  if (timeout_ms != 0) PumpEvents(timeout_ms);
  return PeekMessage(msg, PM_NOREMOVE);
}

LRESULT TApplication::DispatchMessage(const TMsg& msg) {
  if (msg.hwnd == 0) return 0;
  return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void TApplication::InvalidateWindow(HWND window) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.needs_paint = true;
}

void TApplication::ValidateWindow(HWND window) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.needs_paint = false;
}

// WM_QUIT is never dispatched to a window; it only ends the loop and records the exit code.
void TApplication::ProcessMessage(const TMsg& msg) {
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    exit_code_ = static_cast<int>(msg.wParam);
    return;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
}

// With nothing waiting, it blocks without limit, then returns without dispatching, so the caller's
// loop peeks again.
void TApplication::HandleMessage() {
  TMsg msg;
  if (PeekMessage(msg, PM_REMOVE))
    ProcessMessage(msg);
  else
    WaitMessage(-1);
}

void TApplication::ProcessMessages() {
  TMsg msg;
  while (!terminated_ && PeekMessage(msg, PM_REMOVE)) ProcessMessage(msg);
}

// The loop ends only when ProcessMessage takes WM_QUIT, which Terminate posts.
void TApplication::Run() {
  if (main_form_) main_form_->Show();
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() { PostQuitMessage(0); }

// A set OnException replaces the error box entirely.
void TApplication::HandleException(const std::exception& error) {
  if (OnException) {
    OnException(error);
    return;
  }
  ShowException(error);
}

void TApplication::ShowException(const std::exception& error) {
  // The framework's Exception supplies Message(); any other exception shows what().
  const auto* own = dynamic_cast<const Exception*>(&error);
  std::string message = own ? own->Message() : std::string(error.what());
  MessageBox(ErrorBoxText(message), title_, MB_OK | MB_ICONSTOP);
}

// Only the outermost BeginBusy installs the hook, saving the previous hook so that EndBusy can
// restore it.
void TApplication::BeginBusy() {
  if (busy_depth_++ > 0) return;
  outer_blocking_hook_ = net::SetBlockingHook([this] { ServePaint(); });
}

void TApplication::EndBusy() {
  // A stray EndBusy at depth 0 is ignored; only the call that brings the depth to 0 tears busy
  // mode down.
  if (busy_depth_ == 0 || --busy_depth_ > 0) return;
  // Input of the last moments of the wait is dropped too, not replayed on
  // whatever the window shows next.
  PumpEvents(0);
  SortBusyInput();
  net::SetBlockingHook(std::move(outer_blocking_hook_));
  outer_blocking_hook_ = nullptr;
  close_kept_.clear();
}

// Every WM_CLOSE queued for the window is removed, whether or not a busy wait kept it.
bool TApplication::TakeKeptClose(HWND window) {
  auto end = std::remove_if(queue_.begin(), queue_.end(),
                            [window](const TMsg& m) { return m.hwnd == window && m.message == WM_CLOSE; });
  bool taken = end != queue_.end();
  queue_.erase(end, queue_.end());
  return taken;
}

// The depth is forced to 1 so that EndBusy does the full teardown. Depth 3 returns 3; depth 0
// returns 0 and changes nothing.
int TApplication::SuspendBusy() {
  int depth = busy_depth_;
  if (depth == 0) return 0;
  busy_depth_ = 1;
  EndBusy();
  return depth;
}

// BeginBusy from depth 0 reinstalls the hook and sets the depth to 1; the saved depth then
// overwrites it.
void TApplication::ResumeBusy(int depth) {
  if (depth == 0) return;
  BeginBusy();
  busy_depth_ = depth;
}

// WM_CLOSE always counts as a cancel; other input asks the window through CM_CANCELINPUT, passing
// the message's address, and a nonzero answer means cancel.
bool TApplication::AsksToCancel(const TMsg& msg) {
  if (msg.message == WM_CLOSE) return true;
  return SendMessage(msg.hwnd, CM_CANCELINPUT, 0, reinterpret_cast<LPARAM>(&msg)) != 0;
}

// Non-input messages keep their order. Input is dropped unless it asks to cancel, and then becomes
// one WM_CLOSE at its place, unless a WM_CLOSE for that window is already kept. close_kept_ lasts
// until EndBusy clears it, so OnCloseKept fires once per window per busy period.
void TApplication::SortBusyInput() {
  std::deque<TMsg> kept;
  std::vector<HWND> announce;
  for (const TMsg& msg : queue_) {
    if (!IsInputMessage(msg.message)) {
      kept.push_back(msg);
      continue;
    }
    if (!AsksToCancel(msg)) continue;
    bool closing = std::any_of(kept.begin(), kept.end(), [&msg](const TMsg& k) {
      return k.hwnd == msg.hwnd && k.message == WM_CLOSE;
    });
    if (closing) continue;
    kept.push_back(TMsg{msg.hwnd, WM_CLOSE, 0, 0});
    if (std::find(close_kept_.begin(), close_kept_.end(), msg.hwnd) == close_kept_.end()) {
      close_kept_.push_back(msg.hwnd);
      announce.push_back(msg.hwnd);
    }
  }
  queue_ = std::move(kept);
  // After the queue is settled: the handler may paint, and painting sorts
  // input again.
  for (HWND window : announce)
    if (OnCloseKept) OnCloseKept(window);
}

// CM_EXPOSE messages are moved out of the queue, the others keeping their order, and sent
// directly.
void TApplication::ServePaint() {
  PumpEvents(0);
  if (Busy()) SortBusyInput();
  // A part of a window the system lost is painting as well: without it a
  // window uncovered during a wait stayed blank until the wait ended.
  auto exposes = std::stable_partition(queue_.begin(), queue_.end(),
                                       [](const TMsg& msg) { return msg.message != CM_EXPOSE; });
  std::vector<TMsg> lost(exposes, queue_.end());
  queue_.erase(exposes, queue_.end());
  for (const TMsg& msg : lost) SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  // Handles are collected before any WM_PAINT is sent, because a paint handler may add or remove
  // windows; each one is looked up and checked again before sending.
  std::vector<HWND> due;
  for (auto& [handle, entry] : windows_)
    if (entry.needs_paint) due.push_back(handle);
  for (HWND handle : due) {
    auto it = windows_.find(handle);
    if (it == windows_.end() || !it->second.needs_paint) continue;
    it->second.needs_paint = false;
    SendMessage(handle, WM_PAINT, 0, 0);
  }
}

// When not busy, it sleeps once for the whole time. When busy, it sleeps in slices of at most
// kBlockingHookIntervalMs with ServePaint between them. ceil turns 0.3 ms left into 1 ms, so it
// does not return early.
void TApplication::PauseServingPaint(int milliseconds) {
  using namespace std::chrono;
  auto deadline = steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    auto left = ceil<std::chrono::milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return;
    if (!Busy()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(left));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, net::kBlockingHookIntervalMs)));
    ServePaint();
  }
}

// Steady-clock milliseconds cut to 32 bits, which wrap around after 2^32 ms.
uint32_t TApplication::GetTickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace fw
