#pragma once
// The application object: windows with window procedures, the thread's message
// queue and its loop, painting requests, modal loops, and the error box for
// exceptions that escape a handler.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Messages.h"
#include "framework/controls/FormHost.h"
#include "framework/core/Component.h"

namespace fw {

class Exception;
class TCustomForm;
class TDisplayBackend;

class TApplication : public TComponent, public TFormHost {
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;
  std::string ClassName() const override { return "TApplication"; }

  // Title: the caption of the error box and of message boxes.
  const std::string& Title() const override { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // Chooses the display: "x11" when a display is available, "headless"
  // otherwise or when asked for. Must be called before forms are shown.
  void SetBackend(std::unique_ptr<TDisplayBackend> backend);
  TDisplayBackend& Backend() override;
  void Initialize() {}

  TCustomForm* MainForm() const override { return main_form_; }
  void SetMainForm(TCustomForm* form) override { main_form_ = form; }

  // Windows: a handle and a procedure. Hidden windows are just this.
  HWND AllocateHWnd(TWindowProc procedure) override;
  void DeallocateHWnd(HWND window) override;  // destroys; pending messages for it are dropped
  bool IsWindow(HWND window) const override;

  bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
  void PostQuitMessage(int exit_code) override;
  LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
  // Takes (or looks at) the next message of the thread: posted messages first,
  // in order; then WM_PAINT for a window that asked to be painted. Input and
  // socket events that have arrived are turned into messages first. Never waits.
  bool PeekMessage(TMsg& msg, unsigned remove = PM_REMOVE) override;
  // Sleeps until a message can be taken, or timeout_ms passes (-1: no limit).
  // Returns true when a message is waiting.
  bool WaitMessage(int timeout_ms = -1) override;
  void TranslateMessage(const TMsg&) override {}
  LRESULT DispatchMessage(const TMsg& msg) override;

  // Asks for a WM_PAINT of the window once the queue is empty.
  void InvalidateWindow(HWND window) override;
  void ValidateWindow(HWND window) override;

  // Loop helpers. HandleMessage dispatches one message or waits for one.
  void HandleMessage();
  void ProcessMessages();  // dispatches everything waiting, then returns
  void Run();  // shows the main form and loops until WM_QUIT
  void Terminate() override;  // posts WM_QUIT
  bool Terminated() const { return terminated_; }
  int ExitCode() const { return exit_code_; }

  // Shows the exception in the application's error box: the message with a
  // full stop added when it is not empty and its last character sorts after
  // ".", the title as caption, a stop icon and one OK button.
  void HandleException(const std::exception& error);
  void ShowException(const std::exception& error);
  std::function<void(const std::exception&)> OnException;

  // Busy: the program waits on the network or the clock, not on the user.
  // Input then does not queue up to act later: PeekMessage and ServePaint
  // drop it, except a request to cancel (the close button, a click on a
  // form's Cancel button, Escape), which becomes one WM_CLOSE of that form.
  // Other messages flow through PeekMessage as usual, and the socket layer's
  // blocking calls serve paint requests while they wait. Nests; a modal
  // loop suspends it while it runs (see TBusyScope).
  void BeginBusy();
  void EndBusy();
  bool Busy() const { return busy_depth_ > 0; }
  // Leaves busy mode for a modal loop; returns the depth to resume with.
  int SuspendBusy() override;
  void ResumeBusy(int depth) override;
  // One turn of a wait that dispatches nothing but paint: native events are
  // taken (an uncovered window is put back on screen), input is sorted as
  // above, and windows that asked to be painted are painted.
  void ServePaint();
  // Sleeps for the time given, serving paint requests while busy.
  void PauseServingPaint(int milliseconds);
  // Called once per window when a busy wait first keeps a request to close
  // it, so the window can say at once what will happen.
  std::function<void(HWND window)> OnCloseKept;
  // Removes the WM_CLOSE of the window that a busy wait kept; true when
  // there was one.
  bool TakeKeptClose(HWND window);

  // Tick count in milliseconds.
  static uint32_t GetTickCount();

 private:
  struct WindowEntry {
    TWindowProc procedure;
    bool needs_paint = false;
  };
  void PumpEvents(int timeout_ms);
  // Drops the queued input of a busy wait, keeping cancel requests as
  // WM_CLOSE.
  void SortBusyInput();
  bool AsksToCancel(const TMsg& msg);
  // Dispatches one taken message; WM_QUIT ends the loop instead.
  void ProcessMessage(const TMsg& msg);

  std::string title_ = "upgrade-wizard";
  std::unique_ptr<TDisplayBackend> backend_;
  TCustomForm* main_form_ = nullptr;
  std::map<HWND, WindowEntry> windows_;
  HWND next_handle_ = 0x1000;
  std::deque<TMsg> queue_;
  bool terminated_ = false;
  bool quit_posted_ = false;
  int exit_code_ = 0;
  int busy_depth_ = 0;
  std::vector<HWND> close_kept_;  // windows whose kept close has been announced
  std::function<void()> outer_blocking_hook_;
};

// The one application object of the process; made by InitApplication, gone
// after DoneApplication.
extern TApplication* Application;
TApplication& InitApplication();
void DoneApplication();

// The error-box text rule, shared by the error box and its tests.
std::string ErrorBoxText(const std::string& message);

}  // namespace fw
