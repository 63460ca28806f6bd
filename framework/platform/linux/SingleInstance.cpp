// Implements for Linux (SingleInstance.h): one copy per session, flock() on a
// lock file. The lock belongs to the open file, which the kernel closes when
// the process ends however it ends; the descriptor is not inherited by
// programs the wizard starts (restart.exe must not hold it). The first copy
// writes its window id into the file as one line, "<id>\n"; a reader takes the
// id only with its line end, so a half-written record is never used.
#include "framework/platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace fw {

namespace {

// The folder for the lock: $XDG_RUNTIME_DIR (private to the user by
// definition), else /tmp/NAME-UID made private here. Empty when neither is
// usable: a folder there that is not ours, or not a folder, is not trusted.
std::string LockFolder(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  std::string folder = "/tmp/" + name + "-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 0077) != 0)
    return {};
  return folder;
}

// The X display the copy shows on, as part of a file name: ":1",
// "unix:1" and ":1.0" are one display; no display is "none".
std::string DisplayPart() {
  const char* display = std::getenv("DISPLAY");
  std::string text = display && *display ? display : "none";
  size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    std::string host = text.substr(0, colon);
    std::string number = text.substr(colon);
    number.erase(std::min(number.find('.'), number.size()));
    text = (host == "unix" ? std::string() : host) + number;
  }
  for (char& c : text)
    if (c == '/') c = '_';
  return text;
}

}  // namespace

struct TSingleInstance::TState {
  int fd = -1;
  bool first = true;
  ~TState() {
    if (fd >= 0) ::close(fd);
  }
};

TSingleInstance::TSingleInstance(const std::string& name) : state_(std::make_unique<TState>()) {
  std::string folder = LockFolder(name);
  if (folder.empty()) return;
  std::string path = folder + "/" + name + "." + DisplayPart() + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  state_->fd = fd;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    // An earlier first copy's record is stale now.
    bool cleared = ::ftruncate(fd, 0) == 0;
    (void)cleared;
    return;
  }
  if (errno == EWOULDBLOCK) {
    state_->first = false;
    return;
  }
  // The file system refuses locks: run unchecked.
  ::close(fd);
  state_->fd = -1;
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::First() const { return state_->first; }

void TSingleInstance::PublishWindow(uint64_t native_window) {
  if (!state_->first || state_->fd < 0 || native_window == 0) return;
  std::string line = std::to_string(native_window) + "\n";
  if (::ftruncate(state_->fd, 0) != 0) return;
  // Nothing to do when it fails: a later copy then only ends.
  bool written = ::pwrite(state_->fd, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
  (void)written;
}

uint64_t TSingleInstance::FirstWindow(int timeout_ms) const {
  if (state_->first || state_->fd < 0) return 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    char buffer[32];
    ssize_t n = ::pread(state_->fd, buffer, sizeof buffer - 1, 0);
    if (n > 1 && buffer[n - 1] == '\n') {
      buffer[n - 1] = '\0';
      char* end = nullptr;
      unsigned long long id = std::strtoull(buffer, &end, 10);
      if (end && *end == '\0') return id;
    }
    if (std::chrono::steady_clock::now() >= deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace fw
