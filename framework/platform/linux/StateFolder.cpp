// Implements for Linux (StateFolder.h): the user's state folder, after the XDG
// base directory rules.
#include "framework/platform/StateFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace fw {

const char kPathDelimiter = '/';

namespace {

// Relative values are to be ignored (XDG base directory rules); a relative
// HOME would put the folder wherever the program was started.
std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::string HomeFromPasswd() {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || found->pw_dir[0] != '/')
    return {};
  return found->pw_dir;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string UserStateFolder() {
  std::string state = AbsoluteFromEnvironment("XDG_STATE_HOME");
  if (!state.empty()) return WithoutTrailingSlashes(state);
  std::string home = AbsoluteFromEnvironment("HOME");
  if (home.empty()) home = HomeFromPasswd();
  if (home.empty()) return {};
  home = WithoutTrailingSlashes(home);
  return (home == "/" ? "" : home) + "/.local/state";
}

bool ForceDirectories(const std::string& folder) {
  if (folder.empty()) return false;
  // Each prefix that ends before a slash, then the whole path.
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    std::string prefix = folder.substr(0, end);
    if (!prefix.empty() && prefix.back() != '/' && ::mkdir(prefix.c_str(), 0700) != 0 &&
        errno != EEXIST)
      return false;
    if (end == std::string::npos) break;
  }
  return IsFolder(folder);
}

}  // namespace fw
