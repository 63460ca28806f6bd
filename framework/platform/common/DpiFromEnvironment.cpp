// DpiFromEnvironment (Display.h): UW_SCALE as a factor over 96 dpi.
#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/platform/Display.h"

namespace fw {

int DpiFromEnvironment() {
  const char* text = std::getenv("UW_SCALE");
  if (!text || !*text) return 0;
  std::string value(text);
  char* end = nullptr;
  double factor = std::strtod(value.c_str(), &end);
  // A factor with trailing text, one that is not finite, or one outside 1 to 4 gives 0, the same
  // as an unset or empty variable.
  if (end == value.c_str() || *end != '\0' || !std::isfinite(factor) || factor < 1.0 || factor > 4.0) return 0;
  // Rounds to whole dpi: a factor of 1.25 gives 120, and 1.5 gives 144.
  return static_cast<int>(std::lround(factor * 96));
}

}  // namespace fw
