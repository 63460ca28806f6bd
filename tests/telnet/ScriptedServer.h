#pragma once
// A one-connection TCP server on 127.0.0.1 that plays a script in its own
// thread: the greeting servers and fake proxies of the tests. It uses the
// framework's socket layer in blocking mode only, never its asynchronous
// notifications, so the code under test sees an ordinary peer.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "framework/platform/Socket.h"

namespace tn::test {

class TPeer {
 public:
  explicit TPeer(fw::net::TSocket socket) : socket_(socket) {}
  void Send(const std::string& bytes);
  // Reads until `count` bytes came, the peer closed or timeout_ms passed.
  std::string Receive(size_t count, int timeout_ms = 3000);
  // Reads until the text came (returns everything read), or timeout.
  std::string ReceiveUntil(const std::string& text, int timeout_ms = 3000);
  // Reads until the peer closes; returns everything read.
  std::string ReceiveAll(int timeout_ms = 3000);
  void Pause(int ms);
  void Close();
  void Reset();  // abortive close: the client sees a connection reset

 private:
  fw::net::TSocket socket_;
};

class TScriptedServer {
 public:
  using TScript = std::function<void(TPeer& peer)>;
  explicit TScriptedServer(TScript script, int accept_timeout_ms = 5000);
  ~TScriptedServer();
  TScriptedServer(const TScriptedServer&) = delete;
  TScriptedServer& operator=(const TScriptedServer&) = delete;

  uint16_t Port() const { return port_; }
  // Waits for the script to finish.
  void Join();

  // A loopback port where nothing listens.
  static uint16_t ClosedPort();

 private:
  fw::net::TSocket listener_ = fw::net::INVALID_SOCKET;
  uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace tn::test
