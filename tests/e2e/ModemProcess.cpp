/*
 * Runs modem-sim as a child process whose received files go to one temporary folder, while a
 * second folder holds its log and ready file. The constructor blocks until the child creates the
 * ready file, and Stored polls the store folder until a file stops changing.
 */
#include "ModemProcess.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace e2e {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ModemProcess::ModemProcess(const std::string& address, const std::string& greeting,
                           const std::vector<std::string>& extra) {
  std::filesystem::path ready = work_.Path() / "ready";
  std::vector<std::string> argv = {MODEM_SIM_PATH, "--address", address,  "--greeting",  greeting,
                                   "--store",      store_.Path().string(), "--ready-file", ready.string()};
  argv.insert(argv.end(), extra.begin(), extra.end());
  process_ = std::make_unique<modemsim::test::ChildProcess>(argv, (work_.Path() / "log").string());
  // Polls up to 500 times at 10 ms, about 5 s; a true Wait(0) stops the wait early, and the check
  // below then throws with the log.
  for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i) {
    if (process_->Wait(0)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!std::filesystem::exists(ready)) throw std::runtime_error("modem-sim not ready:\n" + Log());
}

ModemProcess::~ModemProcess() = default;

bool ModemProcess::HasStored(const std::string& name) const {
  return std::filesystem::exists(store_.Path() / name);
}

// Checks every 50 ms; wait_ms 3000 gives 61 checks. A file that never appears yields empty, and
// one still changing at the deadline yields its last read.
std::string ModemProcess::Stored(const std::string& name, int wait_ms) const {
  std::filesystem::path path = store_.Path() / name;
  std::string last;
  bool seen = false;
  for (int waited = 0; waited <= wait_ms; waited += 50) {
    if (std::filesystem::exists(path)) {
      std::string now = ReadAll(path);
      // Two equal reads 50 ms apart are needed, so a file still being written is not returned half
      // done.
      if (seen && now == last) return now;
      last = now;
      seen = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return last;
}

std::string ModemProcess::Log() const { return ReadAll(work_.Path() / "log"); }

}  // namespace e2e
