// PLACEHOLDER until the backends land.
#include "framework/platform/display/Display.h"
namespace fw {
std::unique_ptr<TDisplayBackend> CreateX11Backend(std::string& error) { error = "no x11 backend yet"; return nullptr; }
std::unique_ptr<TDisplayBackend> CreateHeadlessBackend() { return nullptr; }
}  // namespace fw
