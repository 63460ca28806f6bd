/*
 * Runs a peer program for integration tests and provides small socket and file helpers. The
 * constructor forks; the child puts itself in a new process group, sends its stdout and stderr to
 * the log and execs argv. The destructor signals the whole group and reaps the child. Running and
 * WaitListening poll the child without blocking. The static helpers pick ports, read from a port,
 * check for programs and prepare files.
 */
#include "PeerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace tn::test {

TPeerProcess::TPeerProcess(const std::vector<std::string>& argv, const std::string& log_path) {
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setpgid(0, 0);
    int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  // The parent also sets the group, so the group exists before any kill, whichever process runs
  // first.
  if (pid_ > 0) ::setpgid(pid_, pid_);
}

TPeerProcess::~TPeerProcess() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  // Up to 100 checks 20 ms apart, about 2 s, before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

bool TPeerProcess::Running() const {
  // waitpid with WNOHANG returns 0 while the child lives. Once it has exited, this call reaps it,
  // and later calls return false.
  return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
}

bool TPeerProcess::WaitListening(uint16_t port, int timeout_ms) const {
  // Tries a connection every 50 ms, and gives up early if the process has exited.
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    if (ok) return true;
    if (!Running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

uint16_t TPeerProcess::FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

std::string TPeerProcess::ReadFor(uint16_t port, int ms) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string out;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      // Short polls keep the deadline checked. A recv of 0 or less means the peer closed or
      // failed, and reading stops.
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[1024];
      ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return out;
}

bool TPeerProcess::Installed(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

std::string TPeerProcess::MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the XXXXXX part. An empty string means it failed.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/uw-telnet-XXXXXX";
  char* made = ::mkdtemp(pattern.data());
  if (!made) return "";
  ::chmod(made, 0755);  // daemons that drop privileges still read their files
  return made;
}

void TPeerProcess::WriteFile(const std::string& path, const std::string& text, bool executable) {
  // The temporary stream is flushed and closed at the end of this statement, before chmod.
  std::ofstream(path) << text;
  ::chmod(path.c_str(), executable ? 0755 : 0644);
}

}  // namespace tn::test
