#pragma once
// A name server of the test's own on 127.0.0.1:53 inside the test's
// namespaces, which /etc/resolv.conf is bind-mounted to point at while it
// lives. It answers the A queries for one name from a script: the first
// query gets the first address, the second the second, and so on (the last
// one repeats); every other query gets an empty answer.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class NameServer {
 public:
  NameServer(const std::filesystem::path& folder, std::string name, std::vector<uint32_t> answers);
  ~NameServer();
  NameServer(const NameServer&) = delete;
  NameServer& operator=(const NameServer&) = delete;

  bool Ready() const { return ready_; }
  // A queries for the name answered so far.
  int Queries() const { return queries_; }

 private:
  void Serve();
  std::vector<uint8_t> Answer(const uint8_t* query, size_t length);

  std::string name_;
  std::vector<uint32_t> answers_;
  int fd_ = -1;
  bool ready_ = false;
  bool mounted_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> queries_{0};
  std::thread thread_;
};

}  // namespace e2e
