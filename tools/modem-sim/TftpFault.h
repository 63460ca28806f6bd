#pragma once
// A misbehaviour the TFTP side can be told to show, for the wizard's failure paths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace modemsim {

enum class TftpFaultKind {
  None,
  Timeout,      // never answer a request
  SilentAfter,  // stop answering after Blocks data blocks
  Error,        // answer the request with ERROR Code / Text
  ErrorAfter,   // ERROR 3 after Blocks data blocks
  NoOptions,    // ignore options: ACK 0, 512-byte blocks
};

struct TftpFault {
  TftpFaultKind Kind = TftpFaultKind::None;
  uint32_t Blocks = 0;
  uint16_t Code = 0;
  std::string Text;

  // "none", "timeout", "silent-after=N", "error=CODE:TEXT", "error-after=N",
  // "no-options"; nullopt for anything else.
  static std::optional<TftpFault> Parse(std::string_view text);
};

}  // namespace modemsim
