#pragma once
// TFTP packet layouts (RFC 1350; OACK from RFC 2347). All numbers are 16-bit,
// network order:
//   DATA  | 03 | block | payload (0..blksize) |
//   ACK   | 04 | block |
//   ERROR | 05 | code  | text | 0 |
//   OACK  | 06 | name | 0 | value | 0 | ...
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace modemsim {

using Bytes = std::vector<uint8_t>;

enum class TftpOpcode : uint16_t { Rrq = 1, Wrq = 2, Data = 3, Ack = 4, Error = 5, Oack = 6 };

class TftpPacket {
 public:
  static Bytes Ack(uint16_t block);
  static Bytes Error(uint16_t code, const std::string& text);
  static Bytes OptionAck(const std::string& name, const std::string& value);
  static Bytes Data(uint16_t block, std::span<const uint8_t> payload);

  // 0 when the datagram is too short to hold one.
  static uint16_t Opcode(std::span<const uint8_t> datagram);
  // The second 16-bit field: block number or error code; 0 when missing.
  static uint16_t Number(std::span<const uint8_t> datagram);
  // An ERROR packet's text, up to its zero byte or the end of the datagram.
  static std::string ErrorText(std::span<const uint8_t> datagram);
};

}  // namespace modemsim
