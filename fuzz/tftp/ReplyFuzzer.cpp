// Feeds sequences of datagrams, time-outs and oversized receives to the
// packet rules of a write transfer. Besides memory safety it checks that a
// transfer only finishes after every byte went out in blocks no larger than
// agreed, that nothing but ERROR 5 ever goes to a stranger, and that a host
// other than the server never becomes the partner.
//
// Input: size selector, block-size selector, then records of
//   kind (0 and 1: from one of two ports of the server's host, 2 time-out,
//         3 and 4: oversized from one of the two ports, 5: from another
//         host) · length · bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "tftp/core/TFTPWriteTransfer.h"

namespace {

constexpr int kServerPort = 69;
constexpr int kPartnerPort = 40000;
constexpr int kStrangerPort = 40001;
const char* const kServer = "127.0.0.1";
const char* const kOtherHost = "127.0.0.2";

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t file_size = static_cast<size_t>(data[0]) * 37;
  int requested = 8 + data[1] * 8;
  fw::TMemoryStream stream(std::vector<uint8_t>(file_size, 0xA5));
  tftp::TTFTPWriteTransfer transfer(stream, "f", "octet", requested, 3);
  int64_t progressed = 0;
  transfer.OnProgress = [&](int n) { progressed += n; };
  transfer.OnSend = [&](const std::string& address, int port, const std::vector<uint8_t>& bytes) {
    Check(bytes.size() >= 4);
    // Only the server's host can become the partner; anyone else only hears ERROR 5.
    Check(transfer.PartnerAddress() != kOtherHost);
    if (address == kOtherHost || (port != kServerPort && port != transfer.PartnerPort()))
      Check(bytes[1] == 5 && bytes[3] == 5);
    if (bytes[1] == 3) Check(bytes.size() <= static_cast<size_t>(transfer.BlockSize()) + 4);
  };
  try {
    transfer.Start(kServer, kServerPort);
    size_t pos = 2;
    while (pos + 2 <= size && !transfer.Finished()) {
      uint8_t kind = data[pos] % 6;
      size_t length = data[pos + 1];
      pos += 2;
      if (length > size - pos) length = size - pos;
      const uint8_t* packet = data + pos;
      pos += length;
      switch (kind) {
        case 0: transfer.Datagram(packet, length, kServer, kPartnerPort); break;
        case 1: transfer.Datagram(packet, length, kServer, kStrangerPort); break;
        case 2: transfer.Timeout(); break;
        case 3: if (transfer.Oversized(kServer, kPartnerPort)) return 0; break;
        case 4: if (transfer.Oversized(kServer, kStrangerPort)) return 0; break;
        default: transfer.Datagram(packet, length, kOtherHost, kPartnerPort); break;
      }
    }
  } catch (const fw::Exception&) {
    return 0;
  }
  if (transfer.Finished()) {
    Check(progressed == static_cast<int64_t>(file_size));
    // Negotiated, or 512 when the server ignored the option.
    Check(transfer.BlockSize() == 512 ||
          (transfer.BlockSize() >= 8 && transfer.BlockSize() <= requested));
  }
  return 0;
}
