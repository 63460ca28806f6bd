#pragma once
// A read or write request (RFC 1350) with its options (RFC 2347):
//   | 01/02 | file name | 0 | mode | 0 | option | 0 | value | 0 | ...
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace modemsim {

struct TftpRequest {
  uint16_t Opcode = 0;
  std::string FileName;
  std::string Mode;
  std::vector<std::pair<std::string, std::string>> Options;

  // nullopt for anything that is not a well-formed RRQ or WRQ.
  static std::optional<TftpRequest> Parse(std::span<const uint8_t> datagram);
  // The value of an option, its name compared without regard to case.
  std::optional<std::string> Option(std::string_view name) const;
  // The name may be stored as given: no path parts, no parent reference,
  // nothing that is not a printable character.
  bool FileNameIsPlain() const;
};

}  // namespace modemsim
