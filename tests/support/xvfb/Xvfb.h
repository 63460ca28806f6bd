#pragma once
// A private X server for tests, stopped with the object. Xvfb picks a free
// display number itself (-displayfd) and reports it, so parallel tests never
// race for one.
#include <string>
#include <sys/types.h>

namespace testsupport {

class TXvfb {
 public:
  TXvfb();
  ~TXvfb();
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  // The server started and reported its display number.
  bool Started() const { return pid_ > 0 && number_ >= 0; }
  std::string Name() const { return ":" + std::to_string(number_); }

  static bool Installed(const char* program);

 private:
  pid_t pid_ = -1;
  int number_ = -1;
  int number_fd_ = -1;
};

// Runs a shell command and returns what it printed, trailing blanks and line
// ends removed (xdotool, import and the like).
std::string CommandOutput(const std::string& command);

}  // namespace testsupport
