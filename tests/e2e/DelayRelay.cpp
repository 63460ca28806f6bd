// e2e-delay-relay SERVER_PORT DELAY_MS READY_FILE: relays the wizard's TFTP
// traffic from 10.1.1.1:69 to the simulated modem's TFTP port on 127.0.0.1,
// each datagram held DELAY_MS each way, so that an upload lasts long enough
// to be watched. Runs in the modem's network namespace until SIGTERM.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/udp-relay/UdpRelay.h"

namespace {

int Number(const char* text) {
  int value = -1;
  std::string s(text);
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  return error == std::errc() && end == s.data() + s.size() ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int server_port = argc == 4 ? Number(argv[1]) : -1;
  int delay_ms = argc == 4 ? Number(argv[2]) : -1;
  if (server_port <= 0 || server_port > 65535 || delay_ms < 0) {
    std::fprintf(stderr, "usage: e2e-delay-relay SERVER_PORT DELAY_MS READY_FILE\n");
    return 2;
  }
  // Blocked before the relay's thread starts, so only sigwait sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  uwtest::TRelayFaults faults;
  faults.DelayMs = delay_ms;
  try {
    uwtest::UdpRelay relay(server_port, faults, "10.1.1.1", 69);
    std::ofstream(argv[3]) << "relay 10.1.1.1:69 -> 127.0.0.1:" << server_port << "\n";
    int signal = 0;
    sigwait(&stop, &signal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e-delay-relay: %s\n", e.what());
    return 1;
  }
  return 0;
}
