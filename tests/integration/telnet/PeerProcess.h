#pragma once
// A Debian peer program started by a test on loopback, in its own process
// group, with its output in a log file; stopped (the whole group) when the
// object goes.
#include <cstdint>
#include <string>
#include <vector>

namespace tn::test {

class TPeerProcess {
 public:
  TPeerProcess(const std::vector<std::string>& argv, const std::string& log_path);
  ~TPeerProcess();
  TPeerProcess(const TPeerProcess&) = delete;
  TPeerProcess& operator=(const TPeerProcess&) = delete;

  // Waits until something accepts connections on 127.0.0.1:port.
  bool WaitListening(uint16_t port, int timeout_ms = 5000) const;
  bool Running() const;

  static uint16_t FreePort();
  // Connects to 127.0.0.1:port, reads for ms milliseconds and returns what came.
  static std::string ReadFor(uint16_t port, int ms);
  static bool Installed(const std::string& path);
  // A fresh folder under the system's temporary folder.
  static std::string MakeTempDir();
  static void WriteFile(const std::string& path, const std::string& text, bool executable = false);

 private:
  int pid_ = -1;
};

}  // namespace tn::test
