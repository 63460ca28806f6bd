/*
 * Turns the argument list into a ModemOptions, starting from the struct's defaults and overwriting
 * one field for each option it recognises. Flags set a bool on their own; valued options look up a
 * setter in a map, and the setter checks the following argument through the parse helpers. A bad
 * value, a missing value or an unknown argument raises EUsageError, so the caller never gets
 * partly parsed options. An option given twice keeps its last value. Usage holds the matching help
 * text.
 */
#include "tools/modem-sim/ModemOptions.h"

#include <charconv>
#include <functional>
#include <map>

#include "framework/platform/Socket.h"
#include "tools/modem-sim/SimErrors.h"

namespace modemsim {
namespace {

// Takes only a whole decimal number up to 65535: "8080" gives 8080, "80x" stops at 'x' and fails
// the end check, "70000" is over the range, and "-1" is refused by from_chars for an unsigned
// type.
uint16_t ParsePort(const std::string& name, const std::string& text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters; an overflow of unsigned shows up as the error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535)
    throw EUsageError(name + ": not a port number: \"" + text + "\"");
  return static_cast<uint16_t>(value);
}

int ParseDelay(const std::string& name, const std::string& text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The int parse accepts a minus sign, so negative delays get this far and are refused by the
  // range check, which allows 0 to 600000 ms.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > 600000)
    throw EUsageError(name + ": not a delay in milliseconds (0..600000): \"" + text + "\"");
  return value;
}

uint32_t ParseAddress(const std::string& text) {
  // Dotted addresses only: the modem never resolves names.
  uint32_t address = fw::net::InetAddr(text);
  // An all-ones result from InetAddr is taken as the failure mark.
  if (address == 0xFFFFFFFFu)
    throw EUsageError("--address: not a dotted IPv4 address: \"" + text + "\"");
  return address;
}

}  // namespace

ModemOptions ModemOptions::Parse(const std::vector<std::string>& args) {
  ModemOptions o;
  using Setter = std::function<void(const std::string&)>;
  // Each setter captures o by reference, which holds because the map lives only for this call.
  const std::map<std::string, Setter> valued = {
      {"--address", [&o](const std::string& v) { o.Address = ParseAddress(v); }},
      {"--telnet-port",
       [&o](const std::string& v) { o.TelnetPort = ParsePort("--telnet-port", v); }},
      {"--tftp-port", [&o](const std::string& v) { o.TftpPort = ParsePort("--tftp-port", v); }},
      {"--greeting",
       [&o](const std::string& v) {
         // An unknown kind is refused here, so the modem never starts with an unnamed greeting.
         auto kind = Greeting::KindFromText(v);
         if (!kind) throw EUsageError("--greeting: unknown kind \"" + v + "\"");
         o.Greeting = *kind;
       }},
      {"--split-delay",
       [&o](const std::string& v) { o.SplitDelayMs = ParseDelay("--split-delay", v); }},
      {"--store",
       [&o](const std::string& v) {
         // Only emptiness is checked here; whether the folder exists is checked when the modem
         // opens its store.
         if (v.empty()) throw EUsageError("--store: empty folder name");
         o.Store = v;
       }},
      {"--tftp-fault",
       [&o](const std::string& v) {
         auto fault = TftpFault::Parse(v);
         if (!fault) throw EUsageError("--tftp-fault: unknown fault \"" + v + "\"");
         o.Fault = *fault;
       }},
      {"--ready-file", [&o](const std::string& v) { o.ReadyFile = v; }},
      {"--port-file", [&o](const std::string& v) { o.PortFile = v; }},
  };
  // An index loop, because a valued option consumes the element after it.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--split-greeting") {
      o.SplitGreeting = true;
    } else if (arg == "--once") {
      o.Once = true;
    } else if (arg == "--help" || arg == "-h") {
      o.Help = true;
    } else if (auto it = valued.find(arg); it != valued.end()) {
      // For example, args {"--greeting"} gives i + 1 == 1, which is not below the size 1, so
      // "value missing" is raised.
      if (i + 1 >= args.size()) throw EUsageError(arg + ": value missing");
      // The pre-increment moves past the value, so it is never read as an argument.
      it->second(args[++i]);
    } else {
      throw EUsageError("unknown argument \"" + arg + "\"");
    }
  }
  return o;
}

// The names and defaults listed here must match Parse and the ModemOptions initialisers.
std::string ModemOptions::Usage() {
  return "usage: modem-sim [options]\n"
         "  --address A        address of both services (default 0.0.0.0)\n"
         "  --telnet-port N    Telnet port (default 23; 0 = any free port)\n"
         "  --tftp-port N      TFTP port (default 69; 0 = any free port)\n"
         "  --greeting KIND    up-to-date | upgrade-due | wrong-modem | silent | refuse |\n"
         "                     late | options-only | reset | nul-first\n"
         "  --split-greeting   send the greeting in two segments\n"
         "  --split-delay MS   pause before the second segment (default 300)\n"
         "  --store DIR        folder for received files (default: current folder)\n"
         "  --tftp-fault F     none | timeout | silent-after=N | error=CODE:TEXT |\n"
         "                     error-after=N | no-options\n"
         "  --once             exit after the first completed upload\n"
         "  --ready-file PATH  created once both services listen\n"
         "  --port-file PATH   written with the ports in use (\"telnet N\", \"tftp N\")\n";
}

}  // namespace modemsim
