#pragma once
// A program started by a test: the simulated modem or a Debian peer client.
// The destructor kills and reaps it, so no test leaves a process behind.
#include <optional>
#include <string>
#include <vector>

namespace modemsim::test {

class ChildProcess {
 public:
  // Starts argv[0] (a path) with stdout and stderr going to log_path
  // (appended; /dev/null when empty). Throws std::runtime_error on failure.
  ChildProcess(const std::vector<std::string>& argv, const std::string& log_path = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit status (128 + signal when killed), or nullopt if it still runs
  // after timeout_ms.
  std::optional<int> Wait(int timeout_ms);
  void Terminate();  // SIGTERM

 private:
  int pid_ = -1;
  std::optional<int> status_;
};

// Runs a program to its end (killed after timeout_ms); its exit status.
int RunProgram(const std::vector<std::string>& argv, int timeout_ms,
               const std::string& log_path = {});

}  // namespace modemsim::test
