#pragma once
// A simulated modem for the flows: modem-sim on a given address with the
// Telnet service on port 23 and the TFTP service on port 69 (or one of the
// system's choosing), keeping what it receives in a folder of its own.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SimHarness.h"

namespace e2e {

class ModemProcess {
 public:
  // Starts modem-sim on `address` with the greeting kind and extra options;
  // returns once both services listen.
  ModemProcess(const std::string& address, const std::string& greeting,
               const std::vector<std::string>& extra = {});
  ~ModemProcess();

  // The bytes of the file the modem stored under `name`, once its size has
  // stopped changing (empty when it never appears within wait_ms).
  std::string Stored(const std::string& name, int wait_ms = 3000) const;
  bool HasStored(const std::string& name) const;
  std::string Log() const;

 private:
  modemsim::test::TempFolder work_;
  modemsim::test::TempFolder store_;
  std::unique_ptr<modemsim::test::ChildProcess> process_;
};

std::string ReadAll(const std::filesystem::path& path);

}  // namespace e2e
