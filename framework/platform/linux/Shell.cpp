// Implements for Linux (Shell.h): shell open, the program searched in its
// own folder and the absolute folders of PATH, started with posix_spawn.
#include "framework/platform/Shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

extern char** environ;

namespace fw {
namespace {

constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kStarted = 42;  // any value above 32 means "started"

bool IsRunnable(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> SplitBlanks(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string path(buffer.data(), static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileBesideProgram(const std::string& name) {
  std::string own = ProgramFolder();
  return own.empty() ? name : own + "/" + name;
}

std::string FindProgram(const std::string& file) {
  if (file.empty()) return {};
  if (file.find('/') != std::string::npos) return IsRunnable(file) ? file : std::string();
  std::string own = ProgramFolder();
  if (!own.empty() && IsRunnable(own + "/" + file)) return own + "/" + file;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty or relative entry would mean the working directory: a file
    // dropped there must not be started in the program's name.
    if (folder.empty() || folder[0] != '/') continue;
    std::string candidate = folder + "/" + file;
    if (IsRunnable(candidate)) return candidate;
  }
  return {};
}

int ShellExecute(HWND, const std::string& verb, const std::string& file, const std::string& params,
                 const std::string& dir, int) {
  if (!verb.empty() && verb != "open") return kFileNotFound;
  std::string program = FindProgram(file);
  if (program.empty()) return kFileNotFound;

  std::vector<std::string> words = SplitBlanks(params);
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The started program gets the standard streams only: not the display
  // connection, not the sockets of the wizard.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so that it outlives a terminal's signals to us.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The child is not waited for: the shell does not wait either, and the
  // program ends right after starting it.
  if (error == 0) return kStarted;
  return error == EACCES ? kAccessDenied : kFileNotFound;
}

}  // namespace fw
