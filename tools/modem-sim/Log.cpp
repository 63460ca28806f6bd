#include "tools/modem-sim/Log.h"

#include <cstdio>
#include <string>

namespace modemsim {

void LogLine(std::string_view text) {
  // One write per line keeps lines whole when stderr is shared with a test.
  std::string line = "modem-sim: ";
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace modemsim
