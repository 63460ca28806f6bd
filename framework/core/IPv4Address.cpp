/*
 * Parses, formats and classifies IPv4 addresses and host names held as text, with the first dotted
 * part of a TIPv4 in bits 24 to 31. Parsing accepts only the strict four-part decimal form, while
 * LooksLikeNumericAddress flags looser numeric spellings so IsHostName can refuse them.
 */
#include "framework/core/IPv4Address.h"

#include <vector>

namespace fw {
namespace {

// Every dot splits, so an empty string gives one empty part, and "a..b" or "a." give an empty part
// that later checks refuse.
std::vector<std::string_view> SplitDots(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsNumberPart(std::string_view part) {
  if (part.empty()) return false;
  // Hex needs at least one digit after 0x; a bare "0x" falls to the decimal test and fails.
  if (part.size() > 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    for (char c : part.substr(2))
      if (!IsHexDigit(c)) return false;
    return true;
  }
  for (char c : part)
    if (!IsDigit(c)) return false;
  return true;
}

bool IsLabel(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  for (char c : label)
    if (!IsLetter(c) && !IsDigit(c) && c != '-') return false;
  return true;
}

}  // namespace

std::optional<TIPv4> ParseDottedDecimal(std::string_view text) {
  std::vector<std::string_view> parts = SplitDots(text);
  if (parts.size() != 4) return std::nullopt;
  TIPv4 address = 0;
  for (std::string_view part : parts) {
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return std::nullopt;
    unsigned value = 0;
    for (char c : part) {
      if (!IsDigit(c)) return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255) return std::nullopt;
    address = address << 8 | value;
  }
  return address;
}

std::string DottedDecimal(TIPv4 address) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((address >> shift) & 0xFF);
  }
  return text;
}

bool LooksLikeNumericAddress(std::string_view text) {
  if (text.empty()) return false;
  for (std::string_view part : SplitDots(text))
    if (!IsNumberPart(part)) return false;
  return true;
}

bool IsHostName(std::string_view text) {
  // Anything that looks numeric, such as "1.2.3" or "0x7f.1", is refused before its labels are
  // checked.
  if (text.empty() || text.size() > 253 || LooksLikeNumericAddress(text)) return false;
  // One trailing dot names the root, as resolvers allow.
  if (text.back() == '.') text.remove_suffix(1);
  for (std::string_view label : SplitDots(text))
    if (!IsLabel(label)) return false;
  return true;
}

bool IsUnicastDeviceAddress(TIPv4 address) {
  unsigned first = address >> 24;
  // First parts 1 to 223 pass; 0 and 224 and above fail.
  return first != 0 && first < 224;
}

bool SameAddress(std::string_view a, std::string_view b) {
  std::optional<TIPv4> x = ParseDottedDecimal(a);
  std::optional<TIPv4> y = ParseDottedDecimal(b);
  // Text that fails strict parsing never matches, even when both strings are equal.
  return x && y && *x == *y;
}

}  // namespace fw
