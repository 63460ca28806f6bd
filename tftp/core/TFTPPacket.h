#pragma once
// TFTP packets (RFC 1350; the block size option of RFC 2347/2348): building
// the ones this client sends and reading the fields of the ones it gets.
// Numbers on the wire are 16-bit big-endian; texts end with a zero byte.
//
//   WRQ    | 2 | name 0 | mode 0 | "blksize" 0 | n 0 |
//   DATA   | 3 | block | up to block size bytes |
//   ACK    | 4 | block |
//   ERROR  | 5 | code | text 0 |
//   OACK   | 6 | option 0 | value 0 | ...
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tftp::packet {

enum : uint16_t { opWRQ = 2, opDATA = 3, opACK = 4, opERROR = 5, opOACK = 6 };
enum : int { errUnknownTransferID = 5, errOptionNegotiation = 8 };

uint16_t Read16(const uint8_t* data);
void Append16(std::vector<uint8_t>& packet, uint16_t value);
void AppendText(std::vector<uint8_t>& packet, const std::string& text);
// The text from pos up to the next zero byte (or the end); pos moves past the zero.
std::string ReadText(const uint8_t* data, size_t length, size_t& pos);

std::vector<uint8_t> BuildRequest(const std::string& remote_name, const std::string& mode_text,
                                  int block_size);
std::vector<uint8_t> BuildError(int code, const std::string& text);
// Raises the exception class of an ERROR packet's code with its text.
[[noreturn]] void RaiseTftpError(const uint8_t* data, size_t length);

}  // namespace tftp::packet
