#pragma once
// The bytes of the Telnet protocol and the result codes the engine reports as
// its own. Shared by the I/O-free core and the engine above it.
#include <cstdint>

namespace tn {

// Telnet bytes (RFC 854).
enum : uint8_t {
  tnSE = 240,
  tnNOP = 241,
  tnSB = 250,
  tnWILL = 251,
  tnWONT = 252,
  tnDO = 253,
  tnDONT = 254,
  tnIAC = 255,
};

// Result codes of the engine's own (Winsock codes are used as they are).
enum : int {
  rcUnknownSetting = -1,
  rcRemotePortBusy = 100,
  rcRemoteHostBusy = 101,
  rcInvalidAddress = 102,
  rcAlreadyConnected = 104,
  rcLocalPortBusy = 106,
  rcMaxLineBusy = 112,
  rcInvalidPort = 116,
  rcFirewall = 118,
  rcSubOptionTooLong = 191,
  rcOutOfMemory = 200,
  rcInterrupted = 301,
};

}  // namespace tn
