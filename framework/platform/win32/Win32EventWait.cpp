// Implements for Windows (EventWait.h): the message loop's wait. Where Linux
// polls the display connection and the sockets, here the thread's own
// message queue carries both: window input and the socket notifications
// posted by WSAAsyncSelect. The wait sleeps in MsgWaitForMultipleObjectsEx
// until anything arrives or the time is up (a source due sooner, such as a
// connect that gives up, shortens it), then dispatches every native message
// (window procedures turn input into framework messages; the hidden socket
// window gathers notifications) and lets each source post what it has.
#include "framework/platform/EventWait.h"
#include "framework/platform/common/SourceList.h"
#include "framework/platform/win32/Win32EventSources.h"

#include <windows.h>

namespace fw {
namespace platform {
namespace {

void DispatchNativeQueue() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace

void RegisterQueueSource(TQueueSource* source) { Registered<TQueueSource>().Add(source); }
void UnregisterQueueSource(TQueueSource* source) { Registered<TQueueSource>().Remove(source); }

}  // namespace platform

void WaitForEvents(int timeout_ms, TMessageSink& loop) {
  std::vector<platform::TQueueSource*> sources = platform::Registered<platform::TQueueSource>().All();
  for (platform::TQueueSource* source : sources) timeout_ms = platform::SoonerTimeout(timeout_ms, source->MsUntilDue());
  if (timeout_ms != 0) {
    DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  platform::DispatchNativeQueue();
  for (platform::TQueueSource* source : sources) source->Deliver(loop);
}

}  // namespace fw
