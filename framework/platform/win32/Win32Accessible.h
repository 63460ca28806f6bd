#pragma once
// Inside the Windows display only: a window's client area served to screen
// readers through the system's accessibility interface (IAccessible), and
// the events that tell them what changed. No Windows header here.
#include <cstdint>

#include "framework/platform/Accessibility.h"

struct HWND__;

namespace fw::win32 {

// The source that describes `native`'s client area; null when it goes (a
// client still holding the object then finds it disconnected).
void SetAccessibleSource(HWND__* native, TAccessibleSource* source);
// WM_GETOBJECT: true with `result` set when the client area was asked for
// and a source is there; false leaves the message to the system.
bool AnswerGetObject(HWND__* native, uintptr_t wparam, intptr_t lparam, intptr_t& result);
// Raises the system's event for a change of element `element` (0: the
// client area itself).
void RaiseAccessibleEvent(HWND__* native, TAccessibleEvent event, int element);

}  // namespace fw::win32
