#pragma once
// The modem's address, decided once from the text the user typed (or the
// Ethernet default) before anything is sent: white space around it is
// removed, a dotted-decimal text is taken as it is, a host name is looked
// up once, and every other text is refused. The probe connects to the
// result and the upload goes to the peer that connection reached, so no
// later step reads the text again.
#include <optional>
#include <string>

#include "framework/core/IPv4Address.h"

enum class TAddressOutcome {
  Address,     // Address holds the device's address
  Empty,       // nothing typed
  NotValid,    // neither a dotted-decimal address nor a host name
  NotFound,    // the name could not be looked up (ErrorCode says why)
  NotADevice,  // this host, multicast or broadcast: no single device
};

struct TModemAddress {
  TAddressOutcome Outcome = TAddressOutcome::Empty;
  std::string Text;  // the text as typed
  std::optional<fw::TIPv4> Address;
  int ErrorCode = 0;  // the look-up's Winsock code for NotFound
  // The address in dotted decimal; empty without one.
  std::string AddressText() const;
  // One line for the support log: the outcome in plain words.
  std::string Describe() const;
};

// Blocking while a name is looked up; the socket layer's blocking hook
// keeps the window painted meanwhile.
TModemAddress DecideModemAddress(const std::string& text);

// The text without the white space around it.
std::string TrimmedAddressText(const std::string& text);
