/*
 * Decides once what the typed text means as a modem address. It trims white space, takes a
 * dotted-decimal text as it is and looks a host name up once. Each failure records its outcome,
 * and a look-up failure also records an error code.
 */
#include "app/ModemAddress.h"

#include "framework/platform/Socket.h"

namespace {

// The same six characters as isspace in the C locale, without relying on any locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::string TrimmedAddressText(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string TModemAddress::AddressText() const { return Address ? fw::DottedDecimal(*Address) : std::string(); }

std::string TModemAddress::Describe() const {
  switch (Outcome) {
    case TAddressOutcome::Address: return AddressText();
    case TAddressOutcome::Empty: return "none (no address given)";
    case TAddressOutcome::NotValid: return "none (not a dotted-decimal address or a host name)";
    case TAddressOutcome::NotFound: return "none (name not found, error " + std::to_string(ErrorCode) + ")";
    case TAddressOutcome::NotADevice:
      return "none (" + AddressText() + " is not the address of a single device)";
  }
  return {};
}

TModemAddress DecideModemAddress(const std::string& text) {
  TModemAddress result;
  result.Text = text;
  std::string trimmed = TrimmedAddressText(text);
  if (trimmed.empty()) {
    result.Outcome = TAddressOutcome::Empty;
    return result;
  }
  if (std::optional<fw::TIPv4> address = fw::ParseDottedDecimal(trimmed)) {
    result.Address = address;
  } else if (fw::IsHostName(trimmed)) {
    uint32_t found = fw::net::GetHostByName(trimmed);
    // Zero from the look-up means failure. When the last error is 0, WSAHOST_NOT_FOUND is stored,
    // so NotFound always carries a nonzero code.
    if (found == 0) {
      result.Outcome = TAddressOutcome::NotFound;
      int code = fw::net::WSAGetLastError();
      result.ErrorCode = code != 0 ? code : fw::net::WSAHOST_NOT_FOUND;
      return result;
    }
    // The looked-up address is turned from network into host byte order to match what
    // ParseDottedDecimal returns.
    result.Address = fw::net::NToHL(found);
  } else {
    result.Outcome = TAddressOutcome::NotValid;
    return result;
  }
  // Parsed and looked-up addresses both go through the single-device check; NotADevice keeps
  // Address so that Describe can name it.
  result.Outcome =
      fw::IsUnicastDeviceAddress(*result.Address) ? TAddressOutcome::Address : TAddressOutcome::NotADevice;
  return result;
}
