// modem-sim: a simulated Vexmor DSL-318K modem for the demo and the tests.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/modem-sim/ModemSim.h"
#include "tools/modem-sim/SimErrors.h"

namespace {

// Set by SIGINT/SIGTERM; the loop then ends and unfinished uploads are removed.
volatile std::sig_atomic_t stop_signal = 0;

void RequestStop(int) {
  stop_signal = 1;
}

}  // namespace

int main(int argc, char** argv) {
  modemsim::ModemOptions options;
  try {
    options = modemsim::ModemOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const modemsim::EUsageError& e) {
    std::cerr << "modem-sim: " << e.Message() << "\n" << modemsim::ModemOptions::Usage();
    return 2;
  }
  if (options.Help) {
    std::cout << modemsim::ModemOptions::Usage();
    return 0;
  }
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  try {
    modemsim::ModemSim sim(options);
    return sim.Run([] { return stop_signal != 0; });
  } catch (const fw::Exception& e) {
    std::cerr << "modem-sim: " << e.Message() << "\n";
    return 1;
  }
}
