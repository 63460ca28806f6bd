// Receive-side parsing: our Telnet parser against libtelnet's telnet_recv
// (Debian's libtelnet, used here only as the yardstick), on the same
// streams, the whole path a received block takes: copied into the receive
// buffer as the engine's socket read does, parsed, and its data bytes
// appended to the text the program keeps. Both must give the same data
// bytes, checked before timing.
//
// Streams (16 MB each, fed in 2048-byte blocks): a modem's session as it
// comes off the wire (greeting, option negotiation, a subnegotiation,
// prompts, command output with CRLF line ends and CR NUL), plain text
// without commands, and text with a command sequence at 1 % of positions.
// Interleaved rounds (ours, libtelnet | libtelnet, ours | ...); the figure
// is the median of the per-round ratios libtelnet time / our time (above 1:
// ours is faster) with the spread over the rounds.
//
//   telnet_parser_bench [--rounds N]
#include <cstddef>  // libtelnet.h uses size_t without including it

#include <libtelnet.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/common/RoundStats.h"
#include "telnet/core/TelnetParser.h"

namespace {

constexpr size_t kStreamSize = 16u << 20;
constexpr size_t kBlock = 2048;

std::vector<uint8_t> Repeat(const std::string& piece) {
  std::vector<uint8_t> s(kStreamSize);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(piece[i % piece.size()]);
  return s;
}

// What a modem sends in a session: negotiation, greeting, login, output.
std::string Session() {
  const std::string iac = "\xff";
  std::string s;
  s += iac + "\xfd\x18" + iac + "\xfd\x20" + iac + "\xfd\x23" + iac + "\xfd\x27";  // DO TTYPE, TSPEED, XDISPLOC, NEW-ENVIRON
  s += iac + "\xfb\x03" + iac + "\xfb\x01";                                     // WILL SGA, WILL ECHO
  s += iac + "\xfa\x18\x01" + iac + "\xf0";                                     // SB TTYPE SEND SE
  s += "\r\nHollin ADSL router, firmware B07\r\n\r\nLogin: admin\r\nPassword: \r\n";
  s += "\r\nBusyBox v1.00 (2006.04.11-04:42+0000) Built-in shell (msh)\r\n# ";
  s += "cat /proc/meminfo\r\n";
  s += "MemTotal:        14336 kB\r\nMemFree:          2124 kB\r\nBuffers:           512 kB\r\n"
       "Cached:           3040 kB\r\nSwapCached:          0 kB\r\n# ";
  s += "ls -l /var\r\n";
  for (int i = 0; i < 8; ++i)
    s += "drwxr-xr-x    2 0        0               0 Jan  1 00:0" + std::to_string(i) +
         " log" + std::to_string(i) + "\r\n";
  s += "# echo\r\0\r\n";  // a bare CR goes as CR NUL
  s.push_back('\0');
  s += iac + "\xf1" + iac + "\xfe\x01" + iac + "\xfc\x01";  // NOP, DONT ECHO, WONT ECHO
  s += "# ";
  return s;
}

std::vector<uint8_t> PlainText() {
  return Repeat("Welcome to Hollin ADSL router, firmware B07.\r\nLogin: admin\r\nPassword: \r\n# ");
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
        s[i] = 255, s[i + 1] = 251, s[i + 2] = 1;
        i += 2;
        break;
      case 1:
        s[i] = 255, s[i + 1] = 255;
        i += 1;
        break;
      default:
        s[i] = 255, s[i + 1] = 241;
        i += 1;
        break;
    }
  }
  return s;
}

class TDataSink : public tn::TTelnetParserSink {
 public:
  std::string& text;
  explicit TDataSink(std::string& out) : text(out) {}
  void ParsedData(uint8_t* data, size_t length) override {
    text.append(reinterpret_cast<const char*>(data), length);
  }
  void ParsedCommand(uint8_t) override {}
  void ParsedOption(uint8_t, uint8_t) override {}
  void ParsedSubOption(uint8_t*, size_t) override {}
  void ParsedError(int, const char*) override {}
};

void LibtelnetHandler(telnet_t*, telnet_event_t* ev, void* user) {
  if (ev->type == TELNET_EV_DATA) static_cast<std::string*>(user)->append(ev->data.buffer, ev->data.size);
}

// CPU time of this thread: time spent waiting for a core on a shared
// machine falls on neither parser.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double Ours(const std::vector<uint8_t>& stream, std::string& text) {
  text.clear();
  std::vector<uint8_t> buffer(kBlock + 1);
  double start = CpuSeconds();
  TDataSink sink(text);
  tn::TTelnetParser parser(sink);
  for (size_t i = 0; i < stream.size(); i += kBlock) {
    size_t n = std::min(kBlock, stream.size() - i);
    std::copy_n(stream.data() + i, n, buffer.data());
    parser.Parse(buffer.data(), n);
  }
  return CpuSeconds() - start;
}

double Theirs(const std::vector<uint8_t>& stream, std::string& text) {
  static const telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};
  text.clear();
  std::vector<char> buffer(kBlock);
  double start = CpuSeconds();
  telnet_t* t = telnet_init(kNoOptions, LibtelnetHandler, 0, &text);
  for (size_t i = 0; i < stream.size(); i += kBlock) {
    size_t n = std::min(kBlock, stream.size() - i);
    std::copy_n(stream.data() + i, n, buffer.data());
    telnet_recv(t, buffer.data(), n);
  }
  telnet_free(t);
  return CpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int rounds = 21;
  if (argc == 3 && std::string(argv[1]) == "--rounds") rounds = std::max(1, std::atoi(argv[2]));
  std::printf("Telnet receive path (16 MB streams, 2048-byte blocks): libtelnet time / our time, "
              "median of %d interleaved rounds (min-max, +- half the interquartile range)\n", rounds);
  struct TStream {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* goal;
  };
  // The goals are floors: what ours reached on this path when the
  // benchmark was set up (2026-12), less the noise of a busy machine.
  TStream streams[] = {{"modem session (CRLF, options)", Repeat(Session()), ">=2.5"},
                       {"plain text", PlainText(), ">=4"},
                       {"text, 1% IAC sequences", WithSequences(), ">=2.3"}};
  int status = 0;
  for (const TStream& s : streams) {
    std::string ours_text, their_text;
    ours_text.reserve(kStreamSize);
    their_text.reserve(kStreamSize);
    Ours(s.bytes, ours_text);
    Theirs(s.bytes, their_text);
    bool same = ours_text == their_text;
    if (!same) status = 1;
    // Each half of a round parses the stream enough times to take about
    // 0.2 s of ours.
    int repeats = std::max(1, static_cast<int>(0.2 / Ours(s.bytes, ours_text)));
    auto ours = [&] {
      double total = 0;
      for (int i = 0; i < repeats; ++i) total += Ours(s.bytes, ours_text);
      return total;
    };
    auto theirs = [&] {
      double total = 0;
      for (int i = 0; i < repeats; ++i) total += Theirs(s.bytes, their_text);
      return total;
    };
    bench::TRatios r;
    for (int round = 0; round < rounds; ++round) {
      double o = 0, t = 0;
      if (bench::OursFirst(round)) {
        o = ours();
        t = theirs();
      } else {
        t = theirs();
        o = ours();
      }
      r.PerRound.push_back(t / o);
    }
    std::printf("%-32s ours %7.0f MB/s  libtelnet %6.0f MB/s  ratio %.2f (%.2f-%.2f, +-%.1f%%)  "
                "data bytes %zu / %zu, %s\n",
                s.name, double(kStreamSize) / 1e6 / Ours(s.bytes, ours_text),
                double(kStreamSize) / 1e6 / Theirs(s.bytes, their_text), r.Median(), r.Min(),
                r.Max(), r.SpreadPercent(), ours_text.size(), their_text.size(),
                same ? "identical" : "DIFFERENT");
    bench::PrintResult(std::string("Telnet receive: ") + s.name, "ours", "libtelnet", r, s.goal,
                       same ? "identical" : "DIFFERENT");
  }
  return status;
}
