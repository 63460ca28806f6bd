// Receive-side parsing speed: our Telnet parser against libtelnet's
// telnet_recv (Debian's libtelnet, used here only as the yardstick), on the
// same 64 MB streams fed in 2048-byte blocks, measured in one run.
// Prints MB/s for each and the ratio ours/libtelnet.
#include <cstddef>  // libtelnet.h uses size_t without including it

#include <libtelnet.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "telnet/core/TelnetParser.h"

namespace {

constexpr size_t kStreamSize = 64u << 20;
constexpr size_t kBlock = 2048;
constexpr int kRounds = 5;

std::vector<uint8_t> PlainText() {
  std::vector<uint8_t> s(kStreamSize);
  const char line[] = "Welcome to Hollin ADSL router, firmware B07. Login: ";
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(line[i % (sizeof(line) - 1)]);
  return s;
}

// Plain text where 1 % of the positions start a command sequence: option
// requests, escaped 255s and NOPs, as a chatty server sends them.
std::vector<uint8_t> WithSequences() {
  std::vector<uint8_t> s = PlainText();
  std::mt19937 random(7);
  for (size_t i = 0; i + 3 < s.size(); ++i) {
    if (random() % 100 != 0) continue;
    switch (random() % 3) {
      case 0:
        s[i] = 255;
        s[i + 1] = 251;
        s[i + 2] = 1;
        i += 2;
        break;
      case 1:
        s[i] = 255;
        s[i + 1] = 255;
        i += 1;
        break;
      default:
        s[i] = 255;
        s[i + 1] = 241;
        i += 1;
        break;
    }
  }
  return s;
}

class TCountingSink : public tn::TTelnetParserSink {
 public:
  size_t bytes = 0, events = 0;
  void ParsedData(uint8_t*, size_t length) override {
    bytes += length;
    ++events;
  }
  void ParsedCommand(uint8_t) override { ++events; }
  void ParsedOption(uint8_t, uint8_t) override { ++events; }
  void ParsedSubOption(uint8_t*, size_t) override { ++events; }
  void ParsedError(int, const char*) override { ++events; }
};

struct Counts {
  size_t bytes = 0, events = 0;
};

void LibtelnetHandler(telnet_t*, telnet_event_t* ev, void* user) {
  auto* c = static_cast<Counts*>(user);
  if (ev->type == TELNET_EV_DATA) c->bytes += ev->data.size;
  ++c->events;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Best of kRounds, in MB/s; blocks are copied into a receive buffer first, as
// the engine's socket read does, for both parsers.
double Ours(const std::vector<uint8_t>& stream, size_t& bytes_out) {
  double best = 0;
  std::vector<uint8_t> buffer(kBlock + 1);
  for (int r = 0; r < kRounds; ++r) {
    TCountingSink sink;
    tn::TTelnetParser parser(sink);
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < stream.size(); i += kBlock) {
      size_t n = std::min(kBlock, stream.size() - i);
      std::copy_n(stream.data() + i, n, buffer.data());
      parser.Parse(buffer.data(), n);
    }
    best = std::max(best, stream.size() / Seconds(start) / 1e6);
    bytes_out = sink.bytes;
  }
  return best;
}

double Theirs(const std::vector<uint8_t>& stream, size_t& bytes_out) {
  static const telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};
  double best = 0;
  std::vector<char> buffer(kBlock);
  for (int r = 0; r < kRounds; ++r) {
    Counts counts;
    telnet_t* t = telnet_init(kNoOptions, LibtelnetHandler, 0, &counts);
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < stream.size(); i += kBlock) {
      size_t n = std::min(kBlock, stream.size() - i);
      std::copy_n(stream.data() + i, n, buffer.data());
      telnet_recv(t, buffer.data(), n);
    }
    best = std::max(best, stream.size() / Seconds(start) / 1e6);
    telnet_free(t);
    bytes_out = counts.bytes;
  }
  return best;
}

}  // namespace

int main() {
  std::printf("%-28s %12s %12s %8s %s\n", "stream (64 MB, 2048-byte blocks)", "ours MB/s",
              "libtelnet MB/s", "ratio", "data bytes (ours / libtelnet)");
  struct Stream {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  Stream streams[] = {{"plain text", PlainText()},
                      {"plain text, 1% IAC sequences", WithSequences()}};
  for (const Stream& s : streams) {
    size_t ours_bytes = 0, their_bytes = 0;
    double ours = Ours(s.bytes, ours_bytes);
    double theirs = Theirs(s.bytes, their_bytes);
    std::printf("%-32s %12.0f %14.0f %7.2fx %zu / %zu\n", s.name, ours, theirs, ours / theirs,
                ours_bytes, their_bytes);
  }
  return 0;
}
