#pragma once
// Input for tests on the headless display that needs the control tree:
// pressing a button found by its caption, as a person would.
#include <string>

#include "framework/core/Messages.h"

namespace fw {

class THeadlessDisplay;

// Clicks the middle of the visible windowed control of the window's form whose
// caption, without "&" marks, is `caption`. False when there is none.
bool ClickButtonByCaption(THeadlessDisplay& display, HWND window, const std::string& caption);

}  // namespace fw
