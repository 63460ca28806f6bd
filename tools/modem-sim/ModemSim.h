#pragma once
// The simulated modem: the Telnet greeting and the TFTP write server on one
// thread, driven by one Select loop over every socket.
#include <functional>
#include <memory>

#include "tools/modem-sim/ModemOptions.h"
#include "tools/modem-sim/TelnetService.h"
#include "tools/modem-sim/TftpWriteService.h"

namespace modemsim {

class ModemSim {
 public:
  // Opens both services, then writes the port file and the ready file.
  // Raises ESimSocketError / EStoreError.
  explicit ModemSim(const ModemOptions& options);

  // Serves until StopRequested says so, or with --once until the first
  // completed upload has ended. Returns the exit status.
  int Run(const std::function<bool()>& stop_requested);

 private:
  void Announce() const;
  void Step();

  ModemOptions options_;
  std::unique_ptr<TelnetService> telnet_;  // none when the modem refuses connections
  TftpWriteService tftp_;
  int uploads_ = 0;
};

}  // namespace modemsim
