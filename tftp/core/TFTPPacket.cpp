/*
 * Builds the WRQ and ERROR packets this client sends and takes received packets apart. Append16
 * and AppendText add big-endian numbers and zero-ended texts to a growing byte vector, Read16 and
 * ReadText read them back, and RaiseTftpError turns an ERROR packet into the matching exception.
 */
#include "tftp/core/TFTPPacket.h"

#include "framework/core/SysUtils.h"
#include "tftp/core/TFTPExceptions.h"

namespace tftp::packet {

// The caller must supply two readable bytes; the bytes 0x01 0x02 give 258.
uint16_t Read16(const uint8_t* data) { return static_cast<uint16_t>(data[0] << 8 | data[1]); }

void Append16(std::vector<uint8_t>& packet, uint16_t value) {
  packet.push_back(static_cast<uint8_t>(value >> 8));
  packet.push_back(static_cast<uint8_t>(value & 0xFF));
}

void AppendText(std::vector<uint8_t>& packet, const std::string& text) {
  packet.insert(packet.end(), text.begin(), text.end());
  packet.push_back(0);
}

std::string ReadText(const uint8_t* data, size_t length, size_t& pos) {
  size_t start = pos;
  while (pos < length && data[pos] != 0) ++pos;
  std::string text(reinterpret_cast<const char*>(data) + start, pos - start);
  // pos skips the zero only when one was found, so it never passes length; "ab\0" read from 0
  // gives "ab" with pos 3.
  if (pos < length) ++pos;
  return text;
}

// The blksize option is always sent, its value as decimal text, so 1500 becomes "1500".
std::vector<uint8_t> BuildRequest(const std::string& remote_name, const std::string& mode_text,
                                  int block_size) {
  std::vector<uint8_t> packet;
  Append16(packet, opWRQ);
  AppendText(packet, remote_name);
  AppendText(packet, mode_text);
  AppendText(packet, "blksize");
  AppendText(packet, fw::IntToStr(block_size));
  return packet;
}

std::vector<uint8_t> BuildError(int code, const std::string& text) {
  std::vector<uint8_t> packet;
  Append16(packet, opERROR);
  Append16(packet, static_cast<uint16_t>(code));
  AppendText(packet, text);
  return packet;
}

void RaiseTftpError(const uint8_t* data, size_t length) {
  // A packet shorter than 4 bytes gets code 0 and so the generic ETFTPException; exactly 4 bytes
  // gives the code's class with an empty text.
  int code = length >= 4 ? Read16(data + 2) : 0;
  size_t pos = 4;
  std::string text = length > 4 ? ReadText(data, length, pos) : std::string();
  switch (code) {
    case 1: throw ETFTPFileNotFound(text);
    case 2: throw ETFTPAccessViolation(text);
    case 3: throw ETFTPAllocationExceeded(text);
    case 4: throw ETFTPIllegalOperation(text);
    case 5: throw ETFTPUnknownTransferID(text);
    case 6: throw ETFTPFileAlreadyExists(text);
    case 7: throw ETFTPNoSuchUser(text);
    case 8: throw ETFTPOptionNegotiationFailed(text);
    default: throw ETFTPException(text);
  }
}

}  // namespace tftp::packet
