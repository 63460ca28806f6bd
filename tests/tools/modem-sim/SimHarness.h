#pragma once
// Test side of the simulated modem: a running modem-sim on 127.0.0.1 with
// ports of the system's choosing, a private store folder, and small raw
// clients that speak to it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "framework/platform/Socket.h"

namespace modemsim::test {

using Bytes = std::vector<uint8_t>;

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return path_; }
  // File names in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

class RunningSim {
 public:
  // Starts modem-sim with --address 127.0.0.1, free ports, the store in its
  // own folder, plus `extra` arguments; waits until it is ready.
  explicit RunningSim(const std::vector<std::string>& extra);
  ~RunningSim();

  uint16_t TelnetPort() const { return telnet_port_; }
  uint16_t TftpPort() const { return tftp_port_; }
  const std::filesystem::path& Store() const { return store_.Path(); }
  std::filesystem::path StoredFile(const std::string& name) const { return store_.Path() / name; }
  ChildProcess& Process() { return *process_; }
  std::string Log() const;

 private:
  TempFolder work_;
  TempFolder store_;
  std::unique_ptr<ChildProcess> process_;
  uint16_t telnet_port_ = 0;
  uint16_t tftp_port_ = 0;
};

// A UDP socket on 127.0.0.1 for hand-made TFTP packets.
class UdpPeer {
 public:
  UdpPeer();
  ~UdpPeer();
  void SendTo(uint16_t port, const Bytes& datagram);
  struct Received {
    Bytes Data;
    uint16_t Port = 0;
  };
  std::optional<Received> Receive(int timeout_ms);

 private:
  fw::net::TSocket socket_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
uint16_t FreeTcpPort();
// Connects to 127.0.0.1:port; the Winsock code of a failure, else 0.
int ConnectCode(uint16_t port);
// Everything a fresh connection to 127.0.0.1:port receives within window_ms.
std::string ReadGreeting(uint16_t port, int window_ms);

// A write request: name, "octet", and the options as name/value pairs.
Bytes WriteRequest(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& options = {},
                   uint16_t opcode = 2, const std::string& mode = "octet");
Bytes DataPacket(uint16_t block, const Bytes& payload);
Bytes RandomBytes(size_t n, unsigned seed);
Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& data);

}  // namespace modemsim::test
