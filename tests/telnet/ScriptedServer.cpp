#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tn::test {
namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int BoundListener(uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) throw std::runtime_error("bind");
  socklen_t len = sizeof(a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

}  // namespace

void TPeer::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string TPeer::Receive(size_t count, int timeout_ms) {
  std::string out;
  int64_t end = NowMs() + timeout_ms;
  while (out.size() < count) {
    pollfd p{fd_, POLLIN, 0};
    int left = static_cast<int>(end - NowMs());
    if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
    char buffer[4096];
    ssize_t n = ::recv(fd_, buffer, std::min(sizeof(buffer), count - out.size()), 0);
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
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TPeer::Reset() {
  linger l{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
  Close();
}

TScriptedServer::TScriptedServer(TScript script, int accept_timeout_ms) {
  listener_ = BoundListener(port_);
  ::listen(listener_, 4);
  thread_ = std::thread([this, script = std::move(script), accept_timeout_ms] {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, accept_timeout_ms) <= 0) return;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    TPeer peer(fd);
    script(peer);
    peer.Close();
  });
}

TScriptedServer::~TScriptedServer() {
  Join();
  if (listener_ >= 0) ::close(listener_);
}

void TScriptedServer::Join() {
  if (thread_.joinable()) thread_.join();
}

uint16_t TScriptedServer::ClosedPort() {
  uint16_t port = 0;
  int fd = BoundListener(port);
  ::close(fd);  // bound, never listened: connections are refused
  return port;
}

}  // namespace tn::test
