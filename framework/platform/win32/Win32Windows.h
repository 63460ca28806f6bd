#pragma once
// Inside the Windows platform layer only: the native window that shows a
// framework window, for calls that want an owner. No Windows header here.
#include "framework/app/Messages.h"

struct HWND__;

namespace fw::win32 {

// Null when the framework window has no native window (or is 0).
HWND__* NativeWindowOf(HWND window);

}  // namespace fw::win32
