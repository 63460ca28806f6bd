#pragma once
// Inside the Linux platform, and for Linux tests: the X11 display backend by
// name. The program itself asks for CreateNativeBackend (Display.h).
#include <memory>
#include <string>

#include "framework/platform/Display.h"

namespace fw {

// x11 when a display can be opened, else null with the reason in `error`.
std::unique_ptr<TDisplayBackend> CreateX11Backend(std::string& error);

// Xft.dpi from the text of the X resource database (RESOURCE_MANAGER, one
// "name:\tvalue" a line), as X toolkits read the desktop's scale; 0 when it
// is not there or not a positive number.
int XftDpiFromResources(const std::string& resources);

}  // namespace fw
