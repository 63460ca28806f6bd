/*
 * Runs the listening side of the TFTP server inside a caller's wait loop: AddSockets and
 * NextDeadline tell the loop what to wait for, and Handle then serves whatever is readable.
 * ServeRequest parses and checks each datagram on the listening socket. An accepted write becomes
 * a TftpTransfer with its own socket in transfers_, and a refusal goes out as an ERROR from a
 * short-lived socket. Each Handle pass then feeds and times out every transfer, reports each
 * completion once and drops transfers whose session has closed.
 */
#include "tools/modem-sim/TftpWriteService.h"

#include <algorithm>
#include <charconv>

#include "framework/core/SysUtils.h"
#include "tools/modem-sim/Log.h"
#include "tools/modem-sim/SimErrors.h"

namespace modemsim {

using namespace fw::net;

namespace {

// Large enough for any datagram a client may send, so RecvFrom never truncates one.
constexpr int kReceiveBuffer = 65536;
// RFC 2348: the block size a client may ask for.
constexpr int kMinBlockSize = 8;
constexpr int kMaxBlockSize = 65464;

std::string AddressText(const TSockAddrIn& a) {
  return InetNtoA(a.Address) + ":" + std::to_string(NToHS(a.Port));
}

bool Contains(const std::vector<TSocket>& list, TSocket s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// The asked block size when it is a plain decimal in range; 0 otherwise, and
// the option is then ignored (RFC 2347: the server leaves out what it rejects).
int AskedBlockSize(const TftpRequest& request) {
  std::optional<std::string> text = request.Option("blksize");
  if (!text) return 0;
  int value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // Examples: "1428" gives 1428; "1428x", " 1428", "+1428", "" or a number too big for int give 0.
  if (text->empty() || error != std::errc() || end != text->data() + text->size()) return 0;
  // "4" parses but lies below 8, so it also gives 0.
  return value >= kMinBlockSize && value <= kMaxBlockSize ? value : 0;
}

}  // namespace

TftpWriteService::TftpWriteService(uint32_t address, uint16_t port, std::filesystem::path store,
                                   TftpFault fault)
    : address_(address),
      socket_(OwnedSocket::OpenBound(SOCK_DGRAM_, address, port, "tftp")),
      port_(socket_.LocalPort()),
      store_(std::move(store)),
      fault_(std::move(fault)) {}

// The listening socket comes first, then one socket per transfer.
void TftpWriteService::AddSockets(std::vector<TSocket>& read) const {
  read.push_back(socket_.Get());
  for (const auto& t : transfers_) read.push_back(t->Socket());
}

Clock::time_point TftpWriteService::NextDeadline(Clock::time_point limit) const {
  // limit caps the wait; with no transfers it comes back unchanged.
  for (const auto& t : transfers_) limit = std::min(limit, t->Deadline());
  return limit;
}

void TftpWriteService::Handle(const std::vector<TSocket>& readable, Clock::time_point now) {
  // A transfer started here is ticked in the same pass, but its deadline lies a second ahead, so
  // nothing fires yet.
  if (Contains(readable, socket_.Get())) ServeRequests(now);
  for (const auto& t : transfers_) {
    if (Contains(readable, t->Socket())) t->OnReadable(now);
    // Every transfer is ticked, readable or not; OnTick does nothing before its deadline.
    t->OnTick(now);
    // Reported in the pass where the session completes, before RemoveFinished can drop the
    // transfer.
    if (t->TakeCompletion()) ReportCompletion(*t);
  }
  // Erasing waits until after the loop, because erasing inside it would invalidate the range-for
  // iterators.
  RemoveFinished();
}

void TftpWriteService::ServeRequests(Clock::time_point now) {
  std::vector<uint8_t> buffer(kReceiveBuffer);
  // Drains every queued request; each one is served on its own.
  for (;;) {
    TSockAddrIn from;
    int got = RecvFrom(socket_.Get(), buffer.data(), kReceiveBuffer, 0, &from);
    if (got < 0) {
      // Would-block ends the drain quietly; any other failure is logged and also ends it.
      if (WSAGetLastError() != WSAEWOULDBLOCK) LogLine(SocketFailureText("tftp: receive"));
      return;
    }
    ServeRequest(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)), from, now);
  }
}

void TftpWriteService::ServeRequest(std::span<const uint8_t> datagram, const TSockAddrIn& from,
                                    Clock::time_point now) {
  uint16_t opcode = TftpPacket::Opcode(datagram);
  if (opcode != static_cast<uint16_t>(TftpOpcode::Rrq) &&
      opcode != static_cast<uint16_t>(TftpOpcode::Wrq)) {
    // Only requests belong on this port; answering strays could start a loop.
    LogLine("tftp: ignored a packet with opcode " + std::to_string(opcode) + " from " +
            AddressText(from));
    return;
  }
  std::optional<TftpRequest> request = TftpRequest::Parse(datagram);
  // With an RRQ or WRQ opcode, a failed parse means the name or mode has no terminator: ERROR 4.
  if (!request) return Refuse(from, 4, "Illegal TFTP operation.", "malformed request");
  std::string what = opcode == static_cast<uint16_t>(TftpOpcode::Rrq) ? "read" : "write";
  LogLine("tftp: " + what + " request \"" + request->FileName + "\" mode " + request->Mode +
          " from " + AddressText(from));
  // The checks run in this order, so a read request is refused as a read even when its name or
  // mode is also bad.
  if (opcode == static_cast<uint16_t>(TftpOpcode::Rrq))
    return Refuse(from, 2, "Access violation.", "reading is not offered");
  if (!request->FileNameIsPlain())
    return Refuse(from, 2, "Access violation.", "file name is not a plain name");
  // The mode is compared without case, so "OCTET" passes and "netascii" is refused.
  if (!fw::SameText(request->Mode, "octet"))
    return Refuse(from, 4, "Illegal TFTP operation.", "mode is not octet");
  // Request faults apply only to a request that passed every check. Timeout drops it silently,
  // Error refuses it with the configured code and text, and any other kind goes on to a normal
  // transfer.
  switch (fault_.Kind) {
    case TftpFaultKind::Timeout:
      LogLine("tftp: not answering (fault timeout)");
      return;
    case TftpFaultKind::Error:
      return Refuse(from, fault_.Code, fault_.Text, "fault error");
    default:
      break;
  }
  if (AwaitingFirstBlock(from)) {
    // The client sent its request again before our answer reached it; that
    // transfer's own retransmission answers it, a second one would compete.
    LogLine("tftp: repeated request from " + AddressText(from) + " ignored");
    return;
  }
  // Counted before the new transfer is added, so at most kMaxTransfers run at once and the ninth
  // concurrent request gets ERROR 3.
  if (transfers_.size() >= kMaxTransfers)
    return Refuse(from, 3, "Disk full or allocation exceeded.", "too many transfers at once");
  StartTransfer(*request, from, now);
}

// Only a transfer from the same address and port that has stored nothing yet counts; once it has
// stored a block, a request from that peer opens a second transfer.
bool TftpWriteService::AwaitingFirstBlock(const TSockAddrIn& peer) const {
  return std::any_of(transfers_.begin(), transfers_.end(), [&peer](const auto& t) {
    return t->Peer().Address == peer.Address && t->Peer().Port == peer.Port &&
           t->Session().State() == TftpSessionState::Receiving && t->Session().BlocksStored() == 0;
  });
}

void TftpWriteService::StartTransfer(const TftpRequest& request, const TSockAddrIn& from,
                                     Clock::time_point now) {
  std::unique_ptr<StoredFile> file;
  try {
    // Opening the file may raise EStoreError; its message becomes the logged reason for ERROR 2.
    file = std::make_unique<StoredFile>(store_, request.FileName);
  } catch (const EStoreError& e) {
    return Refuse(from, 2, "Access violation.", e.Message());
  }
  // The NoOptions fault ignores blksize, so the client gets ACK 0 and 512-byte blocks.
  int asked = fault_.Kind == TftpFaultKind::NoOptions ? 0 : AskedBlockSize(request);
  // blksize "1428" gives 1428-byte blocks and an OACK; a missing or rejected option gives 512 and
  // ACK 0.
  uint16_t block_size = asked ? static_cast<uint16_t>(asked) : TftpWriteSession::kDefaultBlockSize;
  // Port 0 lets the system pick the transfer's port, which is the server's transfer ID.
  OwnedSocket socket = OwnedSocket::OpenBound(SOCK_DGRAM_, address_, 0, "tftp transfer");
  auto transfer = std::make_unique<TftpTransfer>(std::move(socket), from, request.FileName,
                                                 std::move(file), block_size, asked != 0, fault_);
  LogLine("tftp: receiving \"" + request.FileName + "\" from " + AddressText(from) + " on port " +
          std::to_string(transfer->LocalPort()) + ", blksize " + std::to_string(block_size) +
          (asked ? " (option acknowledged)" : ""));
  // Start sends the first OACK or ACK 0 from the new socket and sets the deadline before the
  // transfer joins the list.
  transfer->Start(now);
  transfers_.push_back(std::move(transfer));
}

void TftpWriteService::Refuse(const TSockAddrIn& to, uint16_t code, const std::string& text,
                              const std::string& why) {
  LogLine("tftp: refused " + AddressText(to) + " with ERROR " + std::to_string(code) + " \"" +
          text + "\": " + why);
  // reply is a local, so this socket is held only for this one send.
  OwnedSocket reply = OwnedSocket::OpenBound(SOCK_DGRAM_, address_, 0, "tftp error reply");
  Bytes packet = TftpPacket::Error(code, text);
  if (SendTo(reply.Get(), packet.data(), static_cast<int>(packet.size()), 0, to) < 0)
    LogLine(SocketFailureText("tftp: send error to " + AddressText(to)));
}

void TftpWriteService::ReportCompletion(const TftpTransfer& t) {
  const TftpWriteSession& s = t.Session();
  LogLine("tftp: done \"" + t.Name() + "\" from " + t.PeerText() + ": " +
          std::to_string(s.BytesStored()) + " bytes in " + std::to_string(s.BlocksStored()) +
          " blocks, " + std::to_string(s.Duplicates()) + " duplicates");
  // OnUploadDone is optional; when it is unset, the completion is only logged.
  if (OnUploadDone) OnUploadDone(t.Name(), s.BytesStored());
}

void TftpWriteService::RemoveFinished() {
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    const TftpTransfer& t = **it;
    if (!t.Finished()) {
      ++it;
      continue;
    }
    const TftpWriteSession& s = t.Session();
    // A completed transfer was already reported by ReportCompletion; only the others are logged
    // here, with the session's outcome text.
    if (!s.Completed())
      LogLine("tftp: failed \"" + t.Name() + "\" from " + t.PeerText() + ": " + s.Outcome() + " (" +
              std::to_string(s.BytesStored()) + " bytes received, nothing stored)");
    // erase returns the next element, so the loop neither skips one nor steps twice.
    it = transfers_.erase(it);
  }
}

}  // namespace modemsim
