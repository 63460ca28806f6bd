// Uploads one 8 MiB file to the same tftpd-hpa with our client and with the
// Debian peers (tftp-hpa's tftp, atftp, curl), on loopback and through the
// relay with 2 ms added each way. Prints each time, our time as a ratio of
// the peer's, and the time against the lock-step limit
// (blocks x measured round trip through the relay) where the delay dominates.
//
// Usage: tftp_upload_bench [size_in_bytes [rounds [relay_rounds]]]
//        tftp_upload_bench --put port local remote   (our client alone)
// Each client runs rounds times, in turn with the others; the best time counts,
// as the machine may be shared.
#include <atomic>
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Exception.h"
#include "tests/support/udp-relay/TestUdpSocket.h"
#include "tests/support/udp-relay/TftpServerProcess.h"
#include "tests/support/udp-relay/UdpRelay.h"
#include "tftp/TrivialFTP.h"

using namespace uwtest;

namespace {

constexpr int kBlock = 1024;
constexpr int kDelayMs = 2;

struct Tool {
  const char* name;
  int block;  // block size the tool uses
  std::function<bool(int port, const std::string& local, const std::string& remote)> upload;
};

bool OurUpload(int port, const std::string& local, const std::string& remote) {
  tftp::TTrivialFTP client(nullptr);
  client.SetHost("127.0.0.1");
  client.SetPort(port);
  client.SetRequestedBlockSize(kBlock);
  client.SetActive(true);
  try {
    client.UploadFile(local, remote);
    return true;
  } catch (const fw::Exception& e) {
    std::fprintf(stderr, "ours: %s\n", e.Message().c_str());
    return false;
  }
}

std::vector<Tool> Tools(const std::string& self) {
  const int limit = 600000;
  return {
      // Our client runs in a process of its own, as the peers do.
      {"ours", kBlock,
       [=](int port, const std::string& local, const std::string& remote) {
         return RunProgram(self, {"--put", std::to_string(port), local, remote}, limit) == 0;
       }},
      // tftp-hpa's client has no block-size option: 512 bytes.
      {"tftp-hpa", 512,
       [=](int port, const std::string& local, const std::string& remote) {
         return RunProgram("/usr/bin/tftp",
                           {"-m", "binary", "127.0.0.1", std::to_string(port), "-c", "put", local,
                            remote},
                           limit) == 0;
       }},
      {"atftp", kBlock,
       [=](int port, const std::string& local, const std::string& remote) {
         return RunProgram("/usr/bin/atftp",
                           {"--option", "blksize " + std::to_string(kBlock), "-p", "-l", local,
                            "-r", remote, "127.0.0.1", std::to_string(port)},
                           limit) == 0;
       }},
      {"curl", kBlock,
       [=](int port, const std::string& local, const std::string& remote) {
         return RunProgram("/usr/bin/curl",
                           {"-s", "--tftp-blksize", std::to_string(kBlock), "-T", local,
                            "tftp://127.0.0.1:" + std::to_string(port) + "/" + remote},
                           limit) == 0;
       }},
  };
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Median round trip of a block-sized datagram through the relay to an echo.
double MeasuredRoundTripSeconds(int delay_ms) {
  TestUdpSocket echo;
  std::atomic<bool> stop{false};
  std::thread echoer([&] {
    TDatagram d;
    while (!stop)
      if (echo.Receive(d, 50)) echo.SendTo(d.Bytes, d.Address, d.Port);
  });
  TRelayFaults faults;
  faults.DelayMs = delay_ms;
  UdpRelay relay(echo.Port(), faults);
  TestUdpSocket client;
  TBytes ping(kBlock + 4, 0x55);
  TDatagram pong;
  std::vector<double> rtts;
  for (int i = 0; i < 300; ++i) {
    auto start = std::chrono::steady_clock::now();
    client.SendTo(ping, relay.Port());
    client.Receive(pong, 1000);
    rtts.push_back(Seconds(std::chrono::steady_clock::now() - start));
  }
  stop = true;
  echoer.join();
  std::sort(rtts.begin(), rtts.end());
  return rtts[rtts.size() / 2];
}


}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--put")
    return OurUpload(std::stoi(argv[2]), argv[3], argv[4]) ? 0 : 1;
  size_t size = argc > 1 ? std::stoul(argv[1]) : 8u << 20;
  int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
  int relay_rounds = argc > 3 ? std::stoi(argv[3]) : rounds;
  TftpServerProcess server(TServerKind::TftpdHpa);
  std::string dir = MakeTempDirectory("uw-tftp-bench");
  std::string local = dir + "/source.bin";
  {
    std::FILE* f = std::fopen(local.c_str(), "wb");
    std::vector<char> chunk(65536);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + i / 7);
    for (size_t done = 0; done < size; done += chunk.size())
      std::fwrite(chunk.data(), 1, std::min(chunk.size(), size - done), f);
    std::fclose(f);
  }
  std::string source_hash = Sha256OfFile(local);

  double rtt = MeasuredRoundTripSeconds(kDelayMs);
  std::printf("upload of %zu bytes to tftpd-hpa; relay round trip %.3f ms (nominal %d ms)\n",
              size, rtt * 1000, 2 * kDelayMs);
  std::printf("%-10s %-9s %9s %9s %10s %9s\n", "path", "client", "seconds", "ours/x", "limit s",
              "x/limit");
  for (int delay : {0, kDelayMs}) {
    std::vector<Tool> tools = Tools("/proc/self/exe");
    std::vector<double> best(tools.size(), 1e9);
    std::vector<bool> all_same(tools.size(), true);
    int runs = delay > 0 ? relay_rounds : rounds;
    if (runs <= 0) continue;
    for (int round = 0; round < runs; ++round) {
      for (size_t t = 0; t < tools.size(); ++t) {
        std::string remote = "b" + std::to_string(delay) + "-" + tools[t].name + ".bin";
        std::unique_ptr<UdpRelay> relay;
        int port = server.Port();
        if (delay > 0) {
          TRelayFaults faults;
          faults.DelayMs = delay;
          relay = std::make_unique<UdpRelay>(server.Port(), faults);
          port = relay->Port();
        }
        auto start = std::chrono::steady_clock::now();
        bool ok = tools[t].upload(port, local, remote);
        best[t] = std::min(best[t], Seconds(std::chrono::steady_clock::now() - start));
        if (!ok || Sha256OfFile(server.PathOf(remote)) != source_hash) all_same[t] = false;
      }
    }
    for (size_t t = 0; t < tools.size(); ++t) {
      size_t blocks = size / static_cast<size_t>(tools[t].block) + 1;
      // Lock-step limit: one block per measured round trip.
      double limit = delay > 0 ? static_cast<double>(blocks) * rtt : 0;
      std::printf("%-10s %-9s %9.3f %9.2f %10.3f %9.3f%s\n", delay > 0 ? "relay 2ms" : "loopback",
                  tools[t].name, best[t], best[0] / best[t], limit,
                  limit > 0 ? best[t] / limit : 0.0, all_same[t] ? "" : "  (FAILED)");
    }
  }
  RemoveDirectory(dir);
  return 0;
}
