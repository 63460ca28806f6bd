// Implements for Windows (Win32Windows.h): the native window of a framework
// window, as the display backend that is up answers it.
#include "framework/platform/win32/Win32Windows.h"

namespace fw::win32 {
namespace {

TNativeWindowLookup native_window_lookup = nullptr;

}  // namespace

void SetNativeWindowLookup(TNativeWindowLookup lookup) { native_window_lookup = lookup; }

HWND__* NativeWindowOf(HWND window) { return native_window_lookup ? native_window_lookup(window) : nullptr; }

}  // namespace fw::win32
