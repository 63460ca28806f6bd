#pragma once
// The application as the forms see it: the window table, the thread's queue
// and its loop, the display backend, the main form, busy mode. The layer
// above implements it (TApplication, framework/app/Application.h); forms,
// boxes and nested loops reach it only through this interface.
#include <functional>
#include <string>

#include "framework/core/MessageSink.h"

namespace fw {

class TCustomForm;
class TDisplayBackend;

using TWindowProc = std::function<LRESULT(uint32_t message, WPARAM wParam, LPARAM lParam)>;

// PeekMessage options.
enum : unsigned { PM_NOREMOVE = 0, PM_REMOVE = 1 };

class TFormHost : public TMessageSink {
 public:
  virtual TDisplayBackend& Backend() = 0;
  virtual const std::string& Title() const = 0;
  virtual TCustomForm* MainForm() const = 0;
  virtual void SetMainForm(TCustomForm* form) = 0;

  virtual HWND AllocateHWnd(TWindowProc procedure) = 0;
  virtual void DeallocateHWnd(HWND window) = 0;
  virtual bool IsWindow(HWND window) const = 0;
  virtual void InvalidateWindow(HWND window) = 0;
  virtual void ValidateWindow(HWND window) = 0;

  virtual bool PeekMessage(TMsg& msg, unsigned remove = PM_REMOVE) = 0;
  virtual bool WaitMessage(int timeout_ms = -1) = 0;
  virtual void TranslateMessage(const TMsg& msg) = 0;
  virtual LRESULT DispatchMessage(const TMsg& msg) = 0;
  virtual void PostQuitMessage(int exit_code) = 0;
  virtual void Terminate() = 0;

  virtual int SuspendBusy() = 0;
  virtual void ResumeBusy(int depth) = 0;

 protected:
  ~TFormHost() = default;
};

// The application object, or null when there is none. Defined by the layer
// above (framework/app).
TFormHost* FormHost();
// The application object, made when there is none (InitApplication).
TFormHost& InitFormHost();

// For a nested loop (a modal form, a wait that pumps messages) that took
// `msg` off the queue: when it is WM_QUIT, posts it again so the outer loop
// ends too, and returns true (the nested loop should end); false for any
// other message.
bool RepostQuitForOuterLoop(TFormHost& loop, const TMsg& msg);

// A modal loop takes input as usual even inside a busy wait (the form-side
// TBusySuspension of framework/app/BusyScope.h).
class TModalInputScope {
 public:
  TModalInputScope() : depth_(FormHost() ? FormHost()->SuspendBusy() : 0) {}
  ~TModalInputScope() {
    if (TFormHost* host = FormHost()) host->ResumeBusy(depth_);
  }
  TModalInputScope(const TModalInputScope&) = delete;
  TModalInputScope& operator=(const TModalInputScope&) = delete;

 private:
  int depth_;
};

}  // namespace fw
