#pragma once
// Inside the Windows platform layer only: the native window that shows a
// framework window, for calls that want an owner. No Windows header here.
#include "framework/core/Messages.h"

struct HWND__;

namespace fw::win32 {

// Null when the framework window has no native window (or is 0), or no
// Windows display is up.
HWND__* NativeWindowOf(HWND window);
// The display backend (Win32Display.cpp) answers the question while it
// exists: the platform's other parts (the shell's owner windows) reach it
// here without depending on the display.
using TNativeWindowLookup = HWND__* (*)(HWND window);
void SetNativeWindowLookup(TNativeWindowLookup lookup);

}  // namespace fw::win32
