#include "ScriptedServer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace tn::test {
namespace {

namespace net = fw::net;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Binding to port 0 lets the system choose. The chosen port is read back with GetSockName and
// returned through port in host byte order. Throws if the socket or the bind fails.
net::TSocket BoundListener(uint16_t& port) {
  net::TSocket s = net::Socket(net::AF_INET_, net::SOCK_STREAM_, 0);
  if (s == net::INVALID_SOCKET) throw std::runtime_error("socket");
  int one = 1;
  net::SetSockOpt(s, net::SOL_SOCKET_, net::SO_REUSEADDR_, &one, sizeof(one));
  if (net::Bind(s, net::MakeAddress(net::HToNL(0x7F000001), 0)) != 0) {
    net::CloseSocket(s);
    throw std::runtime_error("bind");
  }
  net::TSockAddrIn a;
  net::GetSockName(s, &a);
  port = net::NToHS(a.Port);
  return s;
}

// Whether the socket becomes readable (data, a close or an error) within
// timeout_ms.
bool Readable(net::TSocket s, int timeout_ms) {
  std::vector<net::TSocket> read{s};
  return net::Select(&read, nullptr, nullptr, timeout_ms) > 0;
}

}  // namespace

void TPeer::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Sends at most 1 MiB per call so the length fits the int argument, and advances by what the
    // call took. A failed or zero-length send stops without an error.
    int chunk = static_cast<int>(std::min<size_t>(bytes.size() - done, 1 << 20));
    int n = net::Send(socket_, bytes.data() + done, chunk, 0);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string TPeer::Receive(size_t count, int timeout_ms) {
  std::string out;
  int64_t end = NowMs() + timeout_ms;
  while (out.size() < count) {
    // The time left is recomputed on each pass, so many small reads still end at the single
    // deadline.
    int left = static_cast<int>(end - NowMs());
    if (left <= 0 || !Readable(socket_, left)) break;
    char buffer[4096];
    // Never asks for more than is still needed, so bytes beyond count stay in the socket for the
    // next Receive. ReceiveAll's SIZE_MAX just means reads of up to 4096 bytes until the peer
    // closes or the deadline passes.
    int n = net::Recv(socket_, buffer, static_cast<int>(std::min(sizeof(buffer), count - out.size())), 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

std::string TPeer::ReceiveUntil(const std::string& text, int timeout_ms) {
  std::string out;
  int64_t end = NowMs() + timeout_ms;
  while (out.find(text) == std::string::npos) {
    int left = static_cast<int>(end - NowMs());
    if (left <= 0) break;
    // Each pass takes at least one byte. An empty result means a close or the timeout, and ends
    // the loop.
    std::string more = Receive(1, left);
    if (more.empty()) break;
    out += more;
  }
  return out;
}

std::string TPeer::ReceiveAll(int timeout_ms) {
  return Receive(SIZE_MAX, timeout_ms);
}

void TPeer::Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TPeer::Close() {
  if (socket_ != net::INVALID_SOCKET) net::CloseSocket(socket_);
  socket_ = net::INVALID_SOCKET;
}

void TPeer::Reset() {
  // Linger on with a zero time makes the close discard unsent data and reset the connection.
  net::TLinger abortive{1, 0};
  net::SetSockOpt(socket_, net::SOL_SOCKET_, net::SO_LINGER_, &abortive, sizeof(abortive));
  Close();
}

TScriptedServer::TScriptedServer(TScript script, int accept_timeout_ms) {
  listener_ = BoundListener(port_);
  net::Listen(listener_, 4);
  thread_ = std::thread([this, script = std::move(script), accept_timeout_ms] {
    // If no client connects within accept_timeout_ms, the thread ends without running the script.
    if (!Readable(listener_, accept_timeout_ms)) return;
    net::TSocket s = net::Accept(listener_, nullptr);
    if (s == net::INVALID_SOCKET) return;
    TPeer peer(s);
    script(peer);
    peer.Close();
  });
}

TScriptedServer::~TScriptedServer() {
  Join();
  if (listener_ != net::INVALID_SOCKET) net::CloseSocket(listener_);
}

void TScriptedServer::Join() {
  if (thread_.joinable()) thread_.join();
}

uint16_t TScriptedServer::ClosedPort() {
  uint16_t port = 0;
  net::TSocket s = BoundListener(port);
  net::CloseSocket(s);  // bound, never listened: connections are refused
  return port;
}

}  // namespace tn::test
