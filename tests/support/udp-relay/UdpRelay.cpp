#include "tests/support/udp-relay/UdpRelay.h"

#include <poll.h>

#include <algorithm>

namespace uwtest {

namespace net = fw::net;

UdpRelay::UdpRelay(int server_port, TRelayFaults faults, const std::string& client_side_address,
                   int front_port)
    : faults_(faults),
      server_port_(server_port),
      client_side_address_(client_side_address),
      front_(front_port, client_side_address),
      spoofer_(0, client_side_address),
      random_(faults.Seed) {
  thread_ = std::thread([this] { Run(); });
}

UdpRelay::~UdpRelay() {
  stop_ = true;
  thread_.join();
}

std::vector<TDatagram> UdpRelay::SpooferReceived() {
  std::lock_guard<std::mutex> lock(spoofer_lock_);
  return spoofer_received_;
}

bool UdpRelay::Chance(double percent) {
  return percent > 0 && std::uniform_real_distribution<double>(0, 100)(random_) < percent;
}

void UdpRelay::Run() {
  while (!stop_) {
    WaitForTraffic();
    TDatagram d;
    while (front_.Receive(d, 0)) {
      client_address_ = d.Address;
      client_port_ = d.Port;
      // A request (to the server's own port) is never sent twice: tftpd-hpa
      // serves each copy in a session of its own, and the second one opens
      // the file again, emptying what the first had written when it comes
      // late. That is the server's race, which no client can stop.
      Forward(&server_side_, d.Bytes, "127.0.0.1", server_port_, false, true);
    }
    while (server_side_.Receive(d, 0)) FromServer(d);
    for (auto& [port, socket] : front_by_server_port_) FromClient(*socket, port);
    while (spoofer_.Receive(d, 0)) {
      std::lock_guard<std::mutex> lock(spoofer_lock_);
      spoofer_received_.push_back(d);
    }
    FlushDue();
  }
}

// Sleeps until a socket is readable or the next delayed datagram is due, to
// the microsecond: a busy loop would steal the CPU from the peers measured.
void UdpRelay::WaitForTraffic() {
  std::vector<pollfd> fds;
  auto add = [&fds](const TestUdpSocket& s) {
    fds.push_back(pollfd{static_cast<int>(s.Handle()), POLLIN, 0});
  };
  add(front_);
  add(server_side_);
  add(spoofer_);
  for (auto& [port, socket] : front_by_server_port_) add(*socket);
  auto wait = std::chrono::microseconds(2000);
  if (!queue_.empty())
    wait = std::min(wait, std::chrono::duration_cast<std::chrono::microseconds>(
                              queue_.begin()->first - TClock::now()));
  if (wait.count() < 0) wait = std::chrono::microseconds(0);
  timespec ts{0, static_cast<long>(wait.count()) * 1000};
  ::ppoll(fds.data(), fds.size(), &ts, nullptr);
}

void UdpRelay::FromClient(TestUdpSocket& socket, int server_port) {
  TDatagram d;
  while (socket.Receive(d, 0)) {
    // DATA from the client: it has picked its partner, so forgeries from now
    // on test the transfer-ID check and not the race for the first answer.
    if (d.Bytes.size() >= 2 && d.Bytes[1] == 3) client_has_partner_ = true;
    Forward(&server_side_, d.Bytes, "127.0.0.1", server_port, false);
  }
}

void UdpRelay::FromServer(const TDatagram& datagram) {
  std::unique_ptr<TestUdpSocket>& via = front_by_server_port_[datagram.Port];
  if (!via) via = std::make_unique<TestUdpSocket>(0, client_side_address_);
  int index = answers_++;
  if (faults_.SilentAfter >= 0 && index >= faults_.SilentAfter) return;
  TBytes bytes = datagram.Bytes;
  if (index == faults_.ErrorAfter) {
    const char text[] = "Disk full or allocation exceeded";
    bytes = {0, 5, 0, 3};
    bytes.insert(bytes.end(), text, text + sizeof(text));
  }
  if (Chance(faults_.CorruptPercent) && !bytes.empty())
    bytes[random_() % bytes.size()] ^= static_cast<uint8_t>(1u << (random_() % 8));
  if (faults_.Spoof) Spoof(bytes);
  Forward(via.get(), bytes, client_address_, client_port_, true);
}

void UdpRelay::Spoof(const TBytes& answer) {
  if (!client_has_partner_ || answer.size() < 4 || !Chance(50)) return;
  TBytes forged = answer;
  switch (random_() % 4) {
    case 0:  // the acknowledgement of a block not yet sent
      forged = {0, 4, answer[2], static_cast<uint8_t>(answer[3] + 1)};
      break;
    case 1:  // a copy of the real answer, from the wrong port
      break;
    case 2: {
      const char text[] = "forged";
      forged = {0, 5, 0, 1};
      forged.insert(forged.end(), text, text + sizeof(text));
      break;
    }
    default:  // too long for any receive buffer the client uses
      forged.assign(9000, 0);
      forged[1] = 4;
      break;
  }
  spoofer_.SendTo(forged, client_address_, client_port_);
  ++spoofed_;
}

void UdpRelay::Forward(TestUdpSocket* via, TBytes bytes, const std::string& address, int port,
                       bool to_client, bool once) {
  if (Chance(faults_.LossPercent)) return;
  // The chance is drawn all the same, so that a seed gives the other
  // datagrams the faults it gave them before.
  int copies = Chance(faults_.DuplicatePercent) && !once ? 2 : 1;
  TClock::time_point due = TClock::now() + std::chrono::milliseconds(faults_.DelayMs);
  for (int i = 0; i < copies; ++i) {
    TPending pending{via, bytes, address, port};
    if (Chance(faults_.ReorderPercent)) {
      held_[to_client].push_back(std::move(pending));
      held_since_[to_client] = TClock::now();
      continue;
    }
    Schedule(due, std::move(pending));
    // What was held back goes out right behind this one.
    for (TPending& h : held_[to_client]) Schedule(due, std::move(h));
    held_[to_client].clear();
  }
}

void UdpRelay::Schedule(TClock::time_point due, TPending pending) {
  queue_.emplace(due, std::move(pending));
}

void UdpRelay::FlushDue() {
  TClock::time_point now = TClock::now();
  for (bool direction : {false, true}) {
    if (!held_[direction].empty() && now - held_since_[direction] > std::chrono::milliseconds(40)) {
      for (TPending& h : held_[direction]) Schedule(now, std::move(h));
      held_[direction].clear();
    }
  }
  while (!queue_.empty() && queue_.begin()->first <= now) {
    TPending& p = queue_.begin()->second;
    p.Via->SendTo(p.Bytes, p.Address, p.Port);
    queue_.erase(queue_.begin());
  }
}

}  // namespace uwtest
