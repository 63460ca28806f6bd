// Uploads one file to the same tftpd-hpa with our client and with the Debian
// peers (tftp-hpa's tftp, atftp, curl), on loopback and through the relay
// with 2 ms added each way.
//
// Clients are only compared at the same block size, or the comparison
// measures the block size instead of the client: 512 bytes (every client;
// tftp-hpa's client has no block-size option, so it takes part only here)
// and 1024 bytes (the wizard's). Rounds are interleaved, each round running
// every client once in a rotating order, so that a busy machine slows all
// of them alike; ours/peer is the median of the per-round ratios (below 1:
// ours is faster). Through the relay each median time is also shown as a
// percentage of the lock-step limit, one block per round trip, the round
// trip being the median of pings shaped as the transfer's (a block-sized
// datagram out, a 4-byte answer back, as DATA and ACK) through a relay of
// the same kind, taken in every round. The uploads arrive whole (the
// server's copy has the file's SHA-256) or the row says FAILED.
//
// Everything runs on 127.0.0.1 and the files live in a temporary folder of
// its own; the peers are the Debian packages that scripts/setup installs.
//
// Usage: tftp_upload_bench [loopback_bytes [relay_bytes [rounds]]]
//        (loopback uploads are short and noisier: they get twice the rounds;
//        a size of 0 leaves that path out)
//        tftp_upload_bench --put port block local remote   (our client alone)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/RoundStats.h"
#include "framework/core/Exception.h"
#include "tests/support/udp-relay/TestUdpSocket.h"
#include "tests/support/udp-relay/TftpServerProcess.h"
#include "tests/support/udp-relay/UdpRelay.h"
#include "tftp/TrivialFTP.h"

using namespace uwtest;

namespace {

constexpr int kDelayMs = 2;
constexpr int kUploadLimitMs = 600000;
constexpr int kPingsPerRound = 100;
// What "at parity" and "at the limit" mean in the verdict lines.
constexpr double kParityTolerance = 0.10;
constexpr double kAtLimitPercent = 90;

using TUpload = std::function<bool(int port, int block, const std::string& local,
                                   const std::string& remote)>;

struct Tool {
  const char* name;
  const char* program;  // must be installed for the tool to take part
  bool any_block;       // false: 512-byte blocks only
  TUpload upload;
};

struct Path {
  const char* name;
  int delay_ms;
  size_t size;
  int rounds;
};

struct Outcome {
  bool parity = true;    // every median ratio within the tolerance
  bool at_limit = true;  // every client near the lock-step limit (relay only)
  bool intact = true;    // every upload arrived whole
};

bool OurUpload(int port, int block, const std::string& local, const std::string& remote) {
  tftp::TTrivialFTP client(nullptr);
  client.SetHost("127.0.0.1");
  client.SetPort(port);
  client.SetRequestedBlockSize(block);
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
  const std::string host = "127.0.0.1";
  return {
      // Our client runs in a process of its own, as the peers do.
      {"ours", "/proc/self/exe", true,
       [=](int port, int block, const std::string& local, const std::string& remote) {
         return RunProgram(self, {"--put", std::to_string(port), std::to_string(block), local,
                                  remote},
                           kUploadLimitMs) == 0;
       }},
      {"tftp-hpa", "/usr/bin/tftp", false,
       [=](int port, int, const std::string& local, const std::string& remote) {
         return RunProgram("/usr/bin/tftp",
                           {"-m", "binary", host, std::to_string(port), "-c", "put", local, remote},
                           kUploadLimitMs) == 0;
       }},
      {"atftp", "/usr/bin/atftp", true,
       [=](int port, int block, const std::string& local, const std::string& remote) {
         return RunProgram("/usr/bin/atftp",
                           {"--option", "blksize " + std::to_string(block), "-p", "-l", local, "-r",
                            remote, host, std::to_string(port)},
                           kUploadLimitMs) == 0;
       }},
      // -q: no personal configuration file; no proxy from the environment.
      {"curl", "/usr/bin/curl", true,
       [=](int port, int block, const std::string& local, const std::string& remote) {
         return RunProgram("/usr/bin/curl",
                           {"-q", "-s", "--noproxy", "*", "--tftp-blksize", std::to_string(block),
                            "-T", local, "tftp://" + host + ":" + std::to_string(port) + "/" + remote},
                           kUploadLimitMs) == 0;
       }},
  };
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Round trips through a relay with the delay to an echo: a block-sized
// datagram out and a 4-byte answer back, as a DATA and its ACK.
void PingThroughRelay(int delay_ms, int block, int count, std::vector<double>& round_trips) {
  TestUdpSocket echo;
  std::atomic<bool> stop{false};
  std::thread echoer([&] {
    TDatagram d;
    while (!stop)
      if (echo.Receive(d, 50)) echo.SendTo(TBytes(4, 0x04), d.Address, d.Port);
  });
  TRelayFaults faults;
  faults.DelayMs = delay_ms;
  UdpRelay relay(echo.Port(), faults);
  TestUdpSocket client;
  TBytes ping(static_cast<size_t>(block) + 4, 0x55);
  TDatagram pong;
  for (int i = 0; i < count; ++i) {
    auto start = std::chrono::steady_clock::now();
    client.SendTo(ping, relay.Port());
    if (client.Receive(pong, 1000))
      round_trips.push_back(Seconds(std::chrono::steady_clock::now() - start));
  }
  stop = true;
  echoer.join();
}

std::string MakeSource(const std::string& dir, size_t size) {
  std::string path = dir + "/source-" + std::to_string(size) + ".bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::vector<char> chunk(65536);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + i / 7);
  for (size_t done = 0; done < size; done += chunk.size())
    std::fwrite(chunk.data(), 1, std::min(chunk.size(), size - done), f);
  std::fclose(f);
  return path;
}

// One path at one block size: interleaved rounds, then the table rows and
// the verdict line.
Outcome Compare(const Path& path, int block, const std::vector<Tool>& all_tools,
                TftpServerProcess& server, const std::string& local) {
  std::vector<const Tool*> tools;
  for (const Tool& t : all_tools)
    if ((t.any_block || block == 512) && ::access(t.program, X_OK) == 0) tools.push_back(&t);
  std::string hash = Sha256OfFile(local);
  std::vector<std::vector<double>> times(tools.size());
  std::vector<bool> intact(tools.size(), true);
  std::vector<double> round_trips;
  for (int round = 0; round < path.rounds; ++round) {
    if (path.delay_ms > 0) PingThroughRelay(path.delay_ms, block, kPingsPerRound, round_trips);
    for (size_t i = 0; i < tools.size(); ++i) {
      size_t t = (i + static_cast<size_t>(round)) % tools.size();
      std::string remote = "b" + std::to_string(block) + "-" + tools[t]->name + ".bin";
      std::error_code ignored;
      std::filesystem::remove(server.PathOf(remote), ignored);
      std::unique_ptr<UdpRelay> relay;
      int port = server.Port();
      if (path.delay_ms > 0) {
        TRelayFaults faults;
        faults.DelayMs = path.delay_ms;
        relay = std::make_unique<UdpRelay>(server.Port(), faults);
        port = relay->Port();
      }
      auto start = std::chrono::steady_clock::now();
      bool ok = tools[t]->upload(port, block, local, remote);
      times[t].push_back(Seconds(std::chrono::steady_clock::now() - start));
      if (!ok || Sha256OfFile(server.PathOf(remote)) != hash) intact[t] = false;
    }
  }

  double rtt = round_trips.empty() ? 0 : Median(round_trips);
  double limit = static_cast<double>(path.size / static_cast<size_t>(block) + 1) * rtt;
  Outcome outcome;
  double low = 1, high = 1;
  for (size_t t = 0; t < tools.size(); ++t) {
    std::vector<double> ratios;
    for (size_t r = 0; r < times[t].size(); ++r) ratios.push_back(times[0][r] / times[t][r]);
    double ratio = Median(ratios);
    double median = Median(times[t]);
    double percent = limit > 0 ? 100 * limit / median : 0;
    low = std::min(low, ratio);
    high = std::max(high, ratio);
    outcome.parity = outcome.parity && std::abs(ratio - 1) <= kParityTolerance;
    outcome.at_limit = outcome.at_limit && (limit == 0 || percent >= kAtLimitPercent);
    outcome.intact = outcome.intact && intact[t];
    char limit_text[32] = "-";
    if (limit > 0) std::snprintf(limit_text, sizeof limit_text, "%.1f", percent);
    std::printf("%-10s %5d  %-9s %9.3f %9.2f %10s%s\n", path.name, block, tools[t]->name, median,
                ratio, limit_text, intact[t] ? "" : "  (FAILED)");
    std::string row = std::string("TFTP upload, ") + path.name + ", " + std::to_string(block) + "-byte blocks";
    bench::TRatios per_round;  // the peer's time / ours: above 1, ours is faster
    if (t == 0) {
      if (limit > 0) {
        for (double time : times[0]) per_round.PerRound.push_back(limit / time);
        bench::PrintResult(row + ": share of the lock-step limit", "ours", "limit", per_round, ">=0.85",
                           intact[0] ? "identical" : "DIFFERENT");
      }
      continue;
    }
    for (size_t r = 0; r < times[t].size(); ++r) per_round.PerRound.push_back(times[t][r] / times[0][r]);
    // On loopback the figure is the cost per packet of each client and the
    // server, which a busy machine scatters widely: shown, not judged.
    bench::PrintResult(row, "ours", tools[t]->name, per_round, limit > 0 ? ">=0.9" : "-",
                       intact[0] && intact[t] ? "identical" : "DIFFERENT");
  }
  std::printf("%-10s %5d  -> ours/x %.2f..%.2f: %s", path.name, block, low, high,
              outcome.parity ? "parity (within 10%)" : "NOT at parity");
  if (limit > 0)
    std::printf("; %s (limit %.3f s: %zu blocks x median round trip %.3f ms)",
                outcome.at_limit ? "every client at the lock-step limit (>= 90%)"
                                 : "NOT every client at the lock-step limit",
                limit, path.size / static_cast<size_t>(block) + 1, rtt * 1000);
  if (limit > 0) std::printf(" (median round trip of %zu DATA/ACK-shaped pings)", round_trips.size());
  std::printf("%s\n", outcome.intact ? "" : "; SOME UPLOADS FAILED");
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--put")
    return OurUpload(std::stoi(argv[2]), std::stoi(argv[3]), argv[4], argv[5]) ? 0 : 1;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows show as they are measured
  size_t loopback_size = argc > 1 ? std::stoul(argv[1]) : 4u << 20;
  size_t relay_size = argc > 2 ? std::stoul(argv[2]) : 512u << 10;
  int rounds = std::max(1, argc > 3 ? std::stoi(argv[3]) : 11);
  if (!TftpServerProcess::Available(TServerKind::TftpdHpa)) {
    std::fprintf(stderr, "tftpd-hpa is not installed: run scripts/setup\n");
    return 1;
  }
  TftpServerProcess server(TServerKind::TftpdHpa);
  std::string dir = MakeTempDirectory("uw-tftp-bench");
  std::vector<Tool> tools = Tools("/proc/self/exe");
  for (const Tool& t : tools)
    if (::access(t.program, X_OK) != 0) std::printf("%s is not installed: left out\n", t.name);

  std::printf("uploads to tftpd-hpa on 127.0.0.1 in interleaved rounds: %zu bytes on loopback "
              "(%d rounds), %zu bytes through the relay with %d ms each way (%d rounds)\n",
              loopback_size, 3 * rounds, relay_size, kDelayMs, rounds);
  std::printf("ours/x: median of the per-round ratios of ours to the client's time (below 1: ours "
              "is faster); %% limit: lock-step limit / median time\n");
  std::printf("%-10s %5s  %-9s %9s %9s %10s\n", "path", "block", "client", "median s", "ours/x",
              "% limit");
  Outcome loopback, relayed;
  for (const Path& path : {Path{"loopback", 0, loopback_size, 2 * rounds + 1},
                           Path{"relay 2ms", kDelayMs, relay_size, rounds}}) {
    if (path.size == 0) continue;
    std::string local = MakeSource(dir, path.size);
    Outcome& sum = path.delay_ms > 0 ? relayed : loopback;
    for (int block : {512, 1024}) {
      Outcome o = Compare(path, block, tools, server, local);
      sum.parity = sum.parity && o.parity;
      sum.at_limit = sum.at_limit && o.at_limit;
      sum.intact = sum.intact && o.intact;
    }
  }
  // Through the relay the round trip sets the pace, as on the line to a
  // modem; on loopback only the clients' and the server's own cost per packet.
  if (relay_size > 0)
    std::printf("verdict: through the relay, at the same block size, %s\n",
                relayed.parity && relayed.at_limit && relayed.intact
                    ? "all clients run at parity and at the lock-step limit"
                    : "NOT all clients at parity and at the limit (see above)");
  if (loopback_size > 0)
    std::printf("verdict: on loopback (no delay: the cost per packet), at the same block size, "
                "%s\n",
                loopback.parity && loopback.intact ? "all clients run at parity"
                                                   : "NOT all clients at parity (see above)");
  RemoveDirectory(dir);
  return relayed.intact && loopback.intact ? 0 : 1;
}
