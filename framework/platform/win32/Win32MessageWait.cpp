// The message-loop wait on Windows. Where Linux polls the display connection
// and the sockets, here the thread's own message queue carries both: window
// input and the socket notifications posted by WSAAsyncSelect. The wait
// sleeps in MsgWaitForMultipleObjectsEx until anything arrives or the time is
// up, then dispatches every native message (window procedures turn input
// into framework messages; the hidden socket window gathers notifications)
// and hands the socket notifications to the framework's poster. A connect
// under way shortens the wait to its give-up time, when the layer reports it
// ended itself.
#include "framework/platform/Socket.h"
#include "framework/platform/win32/Win32SocketNotices.h"

#include <windows.h>

namespace fw::net {

namespace {

void DispatchNativeQueue() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace

bool PollAsyncSockets(const std::vector<int>&, int timeout_ms, const TNotifyPoster& poster) {
  int give_up = detail::MsUntilConnectGiveUp();
  if (give_up >= 0 && (timeout_ms < 0 || give_up < timeout_ms)) timeout_ms = give_up;
  if (timeout_ms != 0) {
    DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  DispatchNativeQueue();
  detail::DeliverSocketNotices(poster);
  return false;
}

}  // namespace fw::net
