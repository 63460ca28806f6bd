/*
 * Runs modem-sim as a child process and gives tests raw loopback clients and packet builders for
 * it. RunningSim starts the program with system-chosen ports and its own work and store folders,
 * then polls for the ready file and reads the real ports from the port file the program writes.
 * UdpPeer, ReadGreeting and ConnectCode speak to those ports directly, while WriteRequest and
 * DataPacket build TFTP datagrams by hand. TempFolder gives each run its own folders and removes
 * them afterwards.
 */
#include "SimHarness.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace modemsim::test {

using namespace fw::net;

namespace {

const uint32_t kLoopback = HToNL(0x7F000001);

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("modem-sim-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Errors are ignored so that a destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

RunningSim::RunningSim(const std::vector<std::string>& extra) {
  std::filesystem::path ready = work_.Path() / "ready", ports = work_.Path() / "ports";
  std::vector<std::string> argv = {
      MODEM_SIM_PATH, "--address",   "127.0.0.1",   "--telnet-port",        "0",
      "--tftp-port",  "0",           "--store",     store_.Path().string(), "--ready-file",
      ready.string(), "--port-file", ports.string()};
  argv.insert(argv.end(), extra.begin(), extra.end());
  process_ = std::make_unique<ChildProcess>(argv, (work_.Path() / "log").string());
  // Polls up to 500 times with Wait(10), about 5 s in all; Wait returning a status means the
  // program exited before it was ready.
  for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i) {
    if (process_->Wait(10)) throw std::runtime_error("modem-sim ended early:\n" + Log());
  }
  if (!std::filesystem::exists(ready)) throw std::runtime_error("modem-sim not ready:\n" + Log());
  std::istringstream lines(ReadText(ports));
  std::string service;
  unsigned port = 0;
  // The file holds "service port" pairs; any name other than "telnet" sets the TFTP port, and a
  // missing telnet line leaves TelnetPort at 0.
  while (lines >> service >> port)
    (service == "telnet" ? telnet_port_ : tftp_port_) = static_cast<uint16_t>(port);
}

RunningSim::~RunningSim() {
  // process_ is declared after both folders, so it is destroyed first and the child is reaped
  // before its folders are removed; a child still running after 5 s is killed by the ChildProcess
  // destructor.
  process_->Terminate();
  process_->Wait(5000);
}

std::string RunningSim::Log() const {
  return ReadText(work_.Path() / "log");
}

UdpPeer::UdpPeer() : socket_(Socket(AF_INET_, SOCK_DGRAM_, 0)) {
  // Port 0 binds a system-chosen local port, which the modem's answers come back to.
  Bind(socket_, MakeAddress(kLoopback, 0));
}

UdpPeer::~UdpPeer() {
  CloseSocket(socket_);
}

void UdpPeer::SendTo(uint16_t port, const Bytes& datagram) {
  fw::net::SendTo(socket_, datagram.data(), static_cast<int>(datagram.size()), 0,
                  MakeAddress(kLoopback, port));
}

std::optional<UdpPeer::Received> UdpPeer::Receive(int timeout_ms) {
  std::vector<TSocket> read = {socket_};
  // Zero means the timeout passed and a negative value means failure; both report no datagram.
  if (Select(&read, nullptr, nullptr, timeout_ms) <= 0) return std::nullopt;
  Received r;
  // 65536 bytes hold any UDP datagram, so nothing gets cut off before the resize to the real
  // length.
  r.Data.resize(65536);
  TSockAddrIn from;
  int got = RecvFrom(socket_, r.Data.data(), static_cast<int>(r.Data.size()), 0, &from);
  if (got < 0) return std::nullopt;
  r.Data.resize(static_cast<size_t>(got));
  // The sender's port tells the tests whether the answer came from the listening port or from a
  // transfer port.
  r.Port = NToHS(from.Port);
  return r;
}

uint16_t FreeTcpPort() {
  TSocket s = Socket(AF_INET_, SOCK_STREAM_, 0);
  Bind(s, MakeAddress(kLoopback, 0));
  TSockAddrIn bound;
  // The port stays free only after the socket closes, so another process may take it before the
  // test uses it.
  GetSockName(s, &bound);
  CloseSocket(s);
  return NToHS(bound.Port);
}

int ConnectCode(uint16_t port) {
  TSocket s = Socket(AF_INET_, SOCK_STREAM_, 0);
  // WSAGetLastError is read only on failure and before the close, which could change it.
  int code = Connect(s, MakeAddress(kLoopback, port)) == 0 ? 0 : WSAGetLastError();
  CloseSocket(s);
  return code;
}

// A refused connection returns an empty string, the same as a connection on which nothing arrives.
std::string ReadGreeting(uint16_t port, int window_ms) {
  TSocket s = Socket(AF_INET_, SOCK_STREAM_, 0);
  std::string text;
  if (Connect(s, MakeAddress(kLoopback, port)) == 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(window_ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      std::vector<TSocket> read = {s};
      // The remaining time is recomputed each round, so many small reads still stop at window_ms.
      if (left.count() <= 0 || Select(&read, nullptr, nullptr, static_cast<int>(left.count())) <= 0)
        break;
      char buffer[4096];
      int got = Recv(s, buffer, sizeof(buffer), 0);
      // Zero means the modem closed the connection, and a negative value is an error; both end the
      // read.
      if (got <= 0) break;
      text.append(buffer, static_cast<size_t>(got));
    }
  }
  CloseSocket(s);
  return text;
}

Bytes WriteRequest(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& options, uint16_t opcode,
                   const std::string& mode) {
  // The opcode goes out big-endian with a zero high byte, so WriteRequest("f") gives 0, 2, 'f', 0,
  // "octet", 0.
  Bytes out = {0, static_cast<uint8_t>(opcode)};
  auto put = [&out](const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  };
  put(name);
  put(mode);
  for (const auto& [option, value] : options) {
    put(option);
    put(value);
  }
  return out;
}

Bytes DataPacket(uint16_t block, const Bytes& payload) {
  // The block number is written big-endian: block 258 becomes the bytes 1, 2.
  Bytes out = {0, 3, static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block & 0xFF)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes RandomBytes(size_t n, unsigned seed) {
  // A fixed seed gives the same content every run, so a failing size can be reproduced.
  std::mt19937 random(seed);
  Bytes out(n);
  for (uint8_t& b : out) b = static_cast<uint8_t>(random());
  return out;
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

}  // namespace modemsim::test
