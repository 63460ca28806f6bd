/*
 * Starts a test program with posix_spawn, with stdin from /dev/null and stdout and stderr appended
 * to one log file, then tracks it by pid until it is reaped. Wait polls waitpid without blocking
 * and caches the decoded status in status_, which Terminate and the destructor check before
 * sending any signal. RunProgram combines the two: start, wait up to a limit, and let the
 * destructor kill whatever still runs.
 */
#include "ChildProcess.h"

// Process control is test-only plumbing; the product's code never starts programs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace modemsim::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& log_path) {
  std::vector<char*> args;
  // The char pointers point into the caller's strings, so they stay valid only while argv lives,
  // which covers the posix_spawn call below.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string log = log_path.empty() ? "/dev/null" : log_path;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The dup runs after descriptor 1 is opened on the log, so stderr shares the same appending
  // file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // posix_spawn does not search PATH, so argv[0] must be a usable path to the program.
  int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

ChildProcess::~ChildProcess() {
  // Signals go only to a child not yet reaped; once status_ is set the pid may already belong to
  // another process.
  if (!status_) {
    ::kill(pid_, SIGKILL);
    Wait(5000);
  }
}

std::optional<int> ChildProcess::Wait(int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!status_) {
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      // A child killed by SIGKILL (9) reports 128 + 9 = 137; a normal exit reports its own code.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    // The deadline is checked after the poll, so Wait(0) still looks at the child once.
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

void ChildProcess::Terminate() {
  if (!status_) ::kill(pid_, SIGTERM);
}

int RunProgram(const std::vector<std::string>& argv, int timeout_ms, const std::string& log_path) {
  ChildProcess child(argv, log_path);
  std::optional<int> status = child.Wait(timeout_ms);
  // -1 means the child outlived timeout_ms; the ChildProcess destructor then kills and reaps it.
  return status ? *status : -1;
}

}  // namespace modemsim::test
