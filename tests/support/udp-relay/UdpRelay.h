#pragma once
// A fault-injecting UDP relay between a TFTP client and a server on
// loopback. The client sends its request to Port(); each port the server
// answers from gets its own client-facing socket, so the client still sees
// the "new port" of a real server. Faults are drawn from a seeded generator.
// The client side may sit on another address of the machine (the simulated
// modem's 10.1.1.1 in its namespace); the server is always on 127.0.0.1.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/udp-relay/TestUdpSocket.h"

namespace uwtest {

struct TRelayFaults {
  double LossPercent = 0;       // each way
  double DuplicatePercent = 0;  // each way, requests to the server's port excepted
  double ReorderPercent = 0;    // held back behind the next datagram (at most 40 ms)
  int DelayMs = 0;              // added each way
  // Corruption only on the way to the client: a TFTP client cannot see a
  // flipped payload byte (UDP's checksum would have caught it on a real link).
  double CorruptPercent = 0;
  int SilentAfter = -1;  // the server's answers after this many are dropped
  int ErrorAfter = -1;   // the server's answer with this index becomes ERROR 3
  bool Spoof = false;    // a third party sends ACKs, ERRORs and oversized datagrams
  uint32_t Seed = 1;
};

class UdpRelay {
 public:
  UdpRelay(int server_port, TRelayFaults faults, const std::string& client_side_address = "127.0.0.1",
           int front_port = 0);
  ~UdpRelay();
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  int Port() const { return front_.Port(); }
  // Everything the client sent to the spoofer.
  std::vector<TDatagram> SpooferReceived();
  int SpoofedCount() const { return spoofed_; }

 private:
  using TClock = std::chrono::steady_clock;
  struct TPending {
    TestUdpSocket* Via;
    TBytes Bytes;
    std::string Address;
    int Port;
  };

  void Run();
  void WaitForTraffic();
  void FromClient(TestUdpSocket& socket, int server_port);
  void FromServer(const TDatagram& datagram);
  void Forward(TestUdpSocket* via, TBytes bytes, const std::string& address, int port,
               bool to_client, bool once = false);
  void Schedule(TClock::time_point due, TPending pending);
  void Spoof(const TBytes& answer);
  void FlushDue();
  bool Chance(double percent);

  TRelayFaults faults_;
  int server_port_;
  std::string client_side_address_;
  TestUdpSocket front_;
  TestUdpSocket server_side_;
  TestUdpSocket spoofer_;
  std::map<int, std::unique_ptr<TestUdpSocket>> front_by_server_port_;
  std::string client_address_;
  int client_port_ = 0;
  int answers_ = 0;
  bool client_has_partner_ = false;
  std::mt19937 random_;
  std::multimap<TClock::time_point, TPending> queue_;
  std::map<bool, std::vector<TPending>> held_;  // reordering, per direction
  std::map<bool, TClock::time_point> held_since_;
  std::mutex spoofer_lock_;
  std::vector<TDatagram> spoofer_received_;
  std::atomic<int> spoofed_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace uwtest
