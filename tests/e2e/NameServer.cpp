#include "NameServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <fstream>

namespace e2e {
namespace {

constexpr uint16_t kTypeA = 1;

// The query's name in dotted form, lower case; pos moves past it.
std::string ReadName(const uint8_t* data, size_t length, size_t& pos) {
  std::string name;
  while (pos < length && data[pos] != 0) {
    size_t label = data[pos++];
    // A label over 63 (compression pointers are 192 or more) or past the buffer ends the parse
    // with an empty name.
    if (label > 63 || pos + label > length) return {};
    if (!name.empty()) name += '.';
    for (size_t i = 0; i < label; ++i) name += static_cast<char>(std::tolower(data[pos + i]));
    pos += label;
  }
  // Steps over the zero terminator; a name running to the end leaves pos past length, which
  // Answer's size check rejects.
  ++pos;
  return name;
}

}  // namespace

NameServer::NameServer(const std::filesystem::path& folder, std::string name, std::vector<uint32_t> answers)
    : name_(std::move(name)), answers_(std::move(answers)) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(0x7F000001);
  a.sin_port = htons(53);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
  std::filesystem::path resolv = folder / "resolv.conf";
  // A one-second timeout with one attempt makes resolver lookups give up quickly.
  std::ofstream(resolv) << "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n";
  mounted_ = ::mount(resolv.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
  if (!mounted_) return;
  thread_ = std::thread([this] { Serve(); });
  ready_ = true;
}

NameServer::~NameServer() {
  stop_ = true;
  // The thread is joined before the fd closes, since Serve reads it; the 50 ms poll bounds this
  // wait.
  if (thread_.joinable()) thread_.join();
  if (mounted_) ::umount2("/etc/resolv.conf", MNT_DETACH);
  if (fd_ >= 0) ::close(fd_);
}

void NameServer::Serve() {
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    uint8_t query[512];
    sockaddr_in from{};
    socklen_t from_length = sizeof from;
    ssize_t n = ::recvfrom(fd_, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &from_length);
    // Twelve bytes is the DNS header size.
    if (n < 12) continue;
    std::vector<uint8_t> reply = Answer(query, static_cast<size_t>(n));
    if (!reply.empty())
      ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), from_length);
  }
}

std::vector<uint8_t> NameServer::Answer(const uint8_t* query, size_t length) {
  size_t pos = 12;
  std::string name = ReadName(query, length, pos);
  if (pos + 4 > length) return {};
  uint16_t type = static_cast<uint16_t>(query[pos] << 8 | query[pos + 1]);
  size_t question_end = pos + 4;
  // The reply starts as a copy of the header and question, so the id and question count match the
  // query.
  std::vector<uint8_t> reply(query, query + question_end);
  reply[2] = 0x81;  // a response, recursion desired
  reply[3] = 0x80;  // recursion available, no error
  reply[6] = reply[7] = reply[8] = reply[9] = reply[10] = reply[11] = 0;
  // Other names or types get a reply with no answer records.
  if (name != name_ || type != kTypeA) return reply;
  int index = queries_++;
  // The index is clamped: with answers {A, B}, the third and later queries get B.
  uint32_t address = answers_[std::min<size_t>(static_cast<size_t>(index), answers_.size() - 1)];
  reply[7] = 1;  // one answer
  // The name is a pointer to offset 12, then type A, class 1, TTL 0, length 4 and the address,
  // most significant byte first.
  const uint8_t record[] = {0xC0, 0x0C, 0, kTypeA, 0, 1, 0, 0, 0, 0, 0, 4,
                            static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                            static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
  reply.insert(reply.end(), std::begin(record), std::end(record));
  return reply;
}

}  // namespace e2e
