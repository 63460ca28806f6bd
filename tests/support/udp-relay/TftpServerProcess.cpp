/*
 * Runs a real TFTP server as a child in its own process group, on a free loopback port and a fresh
 * temporary directory. The constructor makes up to three Start attempts, each with a new port, and
 * Start kills and reaps what it spawned whenever it fails. The destructor signals the group and
 * removes the directory. Helpers create and remove temporary directories, hash files with
 * sha256sum and run programs under a timeout.
 */
#include "tests/support/udp-relay/TftpServerProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/support/udp-relay/TestUdpSocket.h"

#ifndef UW_ATFTPD_PATH
// The atftpd path can be overridden at build time; tftpd-hpa's is fixed.
#define UW_ATFTPD_PATH "/usr/sbin/atftpd"
#endif

namespace uwtest {

namespace {

const char* ProgramOf(TServerKind kind) {
  return kind == TServerKind::TftpdHpa ? "/usr/sbin/in.tftpd" : UW_ATFTPD_PATH;
}

// execv does not search PATH, so argv[0] must be a full path. The child leads its own process
// group so that kill(-pid) also reaches its children. Output goes to /dev/null, and exit code 127
// means exec failed.
int Spawn(const std::vector<std::string>& argv, int stdin_fd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    // The child goes with the test process, even when that one is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::setpgid(0, 0);
    // A negative stdin_fd leaves the inherited stdin in place.
    if (stdin_fd >= 0) ::dup2(stdin_fd, 0);
    FILE* null = std::fopen("/dev/null", "w");
    if (null) {
      ::dup2(fileno(null), 1);
      ::dup2(fileno(null), 2);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace

bool TftpServerProcess::Available(TServerKind kind) { return ::access(ProgramOf(kind), X_OK) == 0; }

const char* TftpServerProcess::Name(TServerKind kind) {
  return kind == TServerKind::TftpdHpa ? "tftpd-hpa" : "atftpd";
}

TftpServerProcess::TftpServerProcess(TServerKind kind) {
  directory_ = MakeTempDirectory("uw-tftpd");
  // The servers drop privileges; the directory must be writable for them.
  std::filesystem::permissions(directory_, std::filesystem::perms::all);
  // The free port we pick can be taken by someone else before the server
  // binds it (parallel tests make many UDP sockets), and a loaded machine may
  // start it slowly: try a few ports, each with a generous wait.
  for (int attempt = 0; attempt < 3; ++attempt)
    if (Start(kind)) return;
  // A constructor that throws runs no destructor, so the directory has to be removed here.
  RemoveDirectory(directory_);
  throw std::runtime_error(std::string(Name(kind)) + " did not start");
}

bool TftpServerProcess::Start(TServerKind kind) {
  port_ = FreeUdpPort();
  std::string port = std::to_string(port_);
  std::vector<std::string> argv;
  if (kind == TServerKind::TftpdHpa)
    argv = {ProgramOf(kind), "--foreground", "--listen", "--address", "127.0.0.1:" + port,
            "--create", "--secure", directory_};
  else
    argv = {ProgramOf(kind), "--daemon", "--no-fork", "--port", port, "--bind-address",
            "127.0.0.1", "--logfile", "/dev/null", directory_};
  pid_ = Spawn(argv, -1);
  // Ready once something listens on the port: a bind to it then fails.
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    // If waitpid reaps the child, the server has already exited, so the attempt fails.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) break;  // it gave up (port taken)
    try {
      // If the probe binds, nothing listens yet, and it closes again at the end of the block. If
      // the bind throws, the port is held, which is taken as the server being up.
      TestUdpSocket probe(port_);
    } catch (const std::exception&) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // Reset so that the destructor does not signal a process that has already been reaped.
  pid_ = -1;
  return false;
}

// SIGTERM goes to the group and to the leader, the leader is reaped, and a final SIGKILL to the
// group removes anything left behind.
TftpServerProcess::~TftpServerProcess() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::kill(-pid_, SIGKILL);
  }
  RemoveDirectory(directory_);
}

std::string MakeTempDirectory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in place, so the returned string is the created directory.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  return pattern;
}

void RemoveDirectory(const std::string& path) {
  std::error_code ignored;
  // The error_code overload keeps a missing or partly removed directory from throwing, including
  // inside the destructor.
  std::filesystem::remove_all(path, ignored);
}

std::string Sha256OfFile(const std::string& path) {
  std::string command = "sha256sum '" + path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  // The first 64 characters of sha256sum's output are the hex digest; a shorter read yields an
  // empty string.
  char hash[65] = {};
  size_t n = std::fread(hash, 1, 64, pipe);
  ::pclose(pipe);
  return n == 64 ? std::string(hash, 64) : std::string();
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               int timeout_ms, const std::string& stdin_text) {
  int fds[2] = {-1, -1};
  if (::pipe(fds) != 0) return -1;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The child reads its stdin from the pipe. Once the parent closes both of its ends, the child
  // sees end of file after stdin_text.
  int pid = Spawn(argv, fds[0]);
  ::close(fds[0]);
  if (!stdin_text.empty()) {
    ssize_t ignored = ::write(fds[1], stdin_text.data(), stdin_text.size());
    (void)ignored;
  }
  ::close(fds[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  // Polls every 2 ms; at the deadline it kills the whole group and reaps the child.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A child that ends by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace uwtest
