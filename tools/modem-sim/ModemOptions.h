#pragma once
// The command line of modem-sim.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/modem-sim/Greeting.h"
#include "tools/modem-sim/TftpFault.h"

namespace modemsim {

struct ModemOptions {
  uint32_t Address = 0;  // network order; 0.0.0.0 by default
  uint16_t TelnetPort = 23;
  uint16_t TftpPort = 69;
  GreetingKind Greeting = GreetingKind::UpToDate;
  bool SplitGreeting = false;
  int SplitDelayMs = 300;
  std::string Store = ".";
  TftpFault Fault;
  bool Once = false;
  std::string ReadyFile;
  std::string PortFile;
  bool Help = false;

  // Raises EUsageError with a one-line reason on bad input.
  static ModemOptions Parse(const std::vector<std::string>& args);
  static std::string Usage();
};

}  // namespace modemsim
