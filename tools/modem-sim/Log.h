#pragma once
// One line per event on stderr, so tests and the demo can follow the modem.
#include <string_view>

namespace modemsim {

void LogLine(std::string_view text);

}  // namespace modemsim
