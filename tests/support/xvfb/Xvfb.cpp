/*
 * Starts an Xvfb server with -displayfd pointing at a pipe, then reads the display number it
 * writes there, waiting at most 10 s. The destructor closes the pipe and terminates the server.
 * Installed asks the shell's command -v, and CommandOutput returns a command's standard output
 * without trailing newlines and spaces.
 */
#include "tests/support/xvfb/Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testsupport {

bool TXvfb::Installed(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buf;
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

TXvfb::TXvfb() {
  int fds[2];
  // On pipe or fork failure the object returns with no server started.
  if (::pipe(fds) != 0) return;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // Xvfb writes its display number to the file descriptor passed to -displayfd, here the write
    // end.
    std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset", nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  // The write end is already closed in the parent, so a read returns 0 if Xvfb exits without
  // writing.
  if (pid < 0) {
    ::close(fds[0]);
    return;
  }
  pid_ = pid;
  // The number arrives as a line once the server listens; 10 s at most.
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  // The non-blocking read lets the deadline be checked: a read with no data yet sleeps 20 ms, and
  // end of file stops the loop.
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    char c;
    ssize_t n = ::read(fds[0], &c, 1);
    if (n == 1)
      line += c;
    else if (n == 0)
      break;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Kept open: a server that writes its number again must not get SIGPIPE.
  number_fd_ = fds[0];
  // atoi on "99\n" gives 99; without a complete line the number is left unset.
  if (line.find('\n') != std::string::npos) number_ = std::atoi(line.c_str());
}

TXvfb::~TXvfb() {
  // Closing the pipe before the signal is harmless, because the number has already been read.
  if (number_fd_ >= 0) ::close(number_fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

}  // namespace testsupport
