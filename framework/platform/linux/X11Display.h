#pragma once
// Inside the Linux platform, and for Linux tests: the X11 display backend by
// name. The program itself asks for CreateNativeBackend (Display.h).
#include <memory>
#include <string>

#include "framework/platform/Display.h"

namespace fw {

// x11 when a display can be opened, else null with the reason in `error`.
std::unique_ptr<TDisplayBackend> CreateX11Backend(std::string& error);

}  // namespace fw
