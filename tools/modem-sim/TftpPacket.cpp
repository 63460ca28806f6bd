/*
 * Builds and reads TFTP datagrams as byte vectors. The opcode, block and code are 16-bit
 * big-endian fields, and strings end with a NUL byte. The readers accept short datagrams and give
 * 0 or an empty string instead of reading past the end.
 */
#include "tools/modem-sim/TftpPacket.h"

namespace modemsim {
namespace {

void Put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// Returns 0 when fewer than two bytes follow `at`; for example, Number on a 3-byte datagram gives
// 0.
uint16_t Get16(std::span<const uint8_t> d, size_t at) {
  if (d.size() < at + 2) return 0;
  // d[at] is promoted to int, so the shift by 8 keeps the high byte.
  return static_cast<uint16_t>(d[at] << 8 | d[at + 1]);
}

}  // namespace

Bytes TftpPacket::Ack(uint16_t block) {
  Bytes out;
  Put16(out, static_cast<uint16_t>(TftpOpcode::Ack));
  Put16(out, block);
  return out;
}

Bytes TftpPacket::Error(uint16_t code, const std::string& text) {
  Bytes out;
  Put16(out, static_cast<uint16_t>(TftpOpcode::Error));
  Put16(out, code);
  PutText(out, text);
  return out;
}

// Acknowledges a single option, written as its name and value, each ending in NUL.
Bytes TftpPacket::OptionAck(const std::string& name, const std::string& value) {
  Bytes out;
  Put16(out, static_cast<uint16_t>(TftpOpcode::Oack));
  PutText(out, name);
  PutText(out, value);
  return out;
}

Bytes TftpPacket::Data(uint16_t block, std::span<const uint8_t> payload) {
  Bytes out;
  Put16(out, static_cast<uint16_t>(TftpOpcode::Data));
  Put16(out, block);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

uint16_t TftpPacket::Opcode(std::span<const uint8_t> datagram) {
  return Get16(datagram, 0);
}

uint16_t TftpPacket::Number(std::span<const uint8_t> datagram) {
  return Get16(datagram, 2);
}

// The text starts after the opcode and the code (4 bytes) and stops at the first NUL or at the end
// of the datagram.
std::string TftpPacket::ErrorText(std::span<const uint8_t> datagram) {
  std::string text;
  for (size_t i = 4; i < datagram.size() && datagram[i] != 0; ++i)
    text.push_back(static_cast<char>(datagram[i]));
  return text;
}

}  // namespace modemsim
