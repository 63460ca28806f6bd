/*
 * Builds the simulated modem from its options: a Telnet service, which is absent when the greeting
 * is Refuse, and a TFTP write service. The modem then announces both services and serves them from
 * one thread. Each Step collects every socket, takes the earliest deadline capped at kMaxWait, and
 * waits in Select. It then lets each service handle its readable sockets and any timers that are
 * due. The upload counter is raised by the TFTP callback, which lets Run stop under --once.
 */
#include "tools/modem-sim/ModemSim.h"

#include <fstream>

#include "tools/modem-sim/Log.h"
#include "tools/modem-sim/SimErrors.h"

namespace modemsim {

using namespace fw::net;

namespace {

// The loop wakes at least this often, so a stop request is seen promptly.
constexpr auto kMaxWait = std::chrono::milliseconds(100);

// With the error_code form, a missing folder and a failed check both become an EStoreError instead
// of a filesystem exception.
std::filesystem::path CheckedStore(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    throw EStoreError("--store: not a folder: " + folder);
  return folder;
}

// Written under a temporary name and renamed, so a reader sees all or nothing.
void WriteWhole(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw EStoreError("cannot write " + temp);
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) throw EStoreError("cannot write " + path + ": " + error.message());
}

}  // namespace

// Members are built in declaration order, Telnet before TFTP; Announce runs after both exist, so a
// port of 0 has already been resolved.
ModemSim::ModemSim(const ModemOptions& options)
    : options_(options),
      telnet_(options.Greeting == GreetingKind::Refuse
                  ? nullptr
                  : std::make_unique<TelnetService>(
                        options.Address, options.TelnetPort,
                        Greeting(options.Greeting, options.SplitGreeting, options.SplitDelayMs))),
      tftp_(options.Address, options.TftpPort, CheckedStore(options.Store), options.Fault) {
  // Counts completed uploads only; the name and size are ignored.
  tftp_.OnUploadDone = [this](const std::string&, uint64_t) { ++uploads_; };
  Announce();
}

void ModemSim::Announce() const {
  std::string where = InetNtoA(options_.Address);
  std::string telnet = telnet_ ? where + ":" + std::to_string(telnet_->Port()) : "refusing";
  LogLine("started: telnet " + telnet + " (greeting " + Greeting::KindText(options_.Greeting) +
          (options_.SplitGreeting ? ", split" : "") + "), tftp " + where + ":" +
          std::to_string(tftp_.Port()) + ", store " + options_.Store);
  if (!options_.PortFile.empty()) {
    std::string ports = "tftp " + std::to_string(tftp_.Port()) + "\n";
    if (telnet_) ports = "telnet " + std::to_string(telnet_->Port()) + "\n" + ports;
    // The Telnet line comes first when present, for example "telnet 2323\ntftp 6969\n".
    WriteWhole(options_.PortFile, ports);
  }
  // Written after the port file, so a reader that waits for the ready file finds the ports already
  // there.
  if (!options_.ReadyFile.empty()) WriteWhole(options_.ReadyFile, "ready\n");
}

int ModemSim::Run(const std::function<bool()>& stop_requested) {
  while (!stop_requested()) {
    Step();
    // Waiting until no transfer is active keeps a second upload that is already running from being
    // cut off.
    if (options_.Once && uploads_ > 0 && tftp_.ActiveTransfers() == 0) {
      LogLine("exiting after the first completed upload");
      return 0;
    }
  }
  LogLine("stopped");
  return 0;
}

void ModemSim::Step() {
  std::vector<TSocket> read;
  if (telnet_) telnet_->AddSockets(read);
  tftp_.AddSockets(read);
  Clock::time_point now = Clock::now();
  // The deadline is chained: it starts at now + 100 ms and each service can only lower it, so a
  // segment due in 30 ms gives a wake-up at now + 30 ms.
  Clock::time_point wake = tftp_.NextDeadline(now + kMaxWait);
  if (telnet_) wake = telnet_->NextDeadline(wake);
  // Rounding up keeps the wait from ending just before a deadline and spinning; a deadline already
  // past is clamped to 0.
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
  if (Select(&read, nullptr, nullptr, static_cast<int>(std::max<int64_t>(wait, 0))) < 0)
    throw ESimSocketError(SocketFailureText("select"));
  // Time is read again after the wait, so the handlers judge due times against the moment they
  // run.
  now = Clock::now();
  if (telnet_) telnet_->Handle(read, now);
  tftp_.Handle(read, now);
}

}  // namespace modemsim
