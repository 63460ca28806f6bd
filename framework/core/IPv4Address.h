#pragma once
// IPv4 addresses as values, and their one accepted text form: four decimal
// parts 0-255 without leading zeros ("10.1.1.1"). Texts that other readers
// take as octal ("010"), hexadecimal ("0x0a") or as fewer parts ("10.1")
// are refused here, so that no two parts of the program can read one text as
// two different addresses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// Host byte order: 10.1.1.1 is 0x0A010101.
using TIPv4 = uint32_t;

// The address of a text in the accepted form; nothing for any other text.
std::optional<TIPv4> ParseDottedDecimal(std::string_view text);
std::string DottedDecimal(TIPv4 address);

// Whether some reader would take the text as a number-form address: every
// dot-separated part is decimal, octal or 0x-hexadecimal digits. Such a
// text is never looked up as a name.
bool LooksLikeNumericAddress(std::string_view text);

// Whether the text can be a host name: letters, digits and hyphens in
// dot-separated labels of 1 to 63 characters, no label starting or ending
// with a hyphen, at most 253 characters, and not number-form.
bool IsHostName(std::string_view text);

// Whether a device can be reached at the address: not 0.0.0.0/8 (this
// host), not multicast or reserved (224.0.0.0 and up, the limited broadcast
// among them).
bool IsUnicastDeviceAddress(TIPv4 address);

// Both texts in the accepted form and the same address.
bool SameAddress(std::string_view a, std::string_view b);

}  // namespace fw
