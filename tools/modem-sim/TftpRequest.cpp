/*
 * Turns an RRQ or WRQ datagram into a TftpRequest: the opcode comes from TftpPacket, then TakeText
 * moves one shared cursor over the zero-terminated file name, mode and option/value pairs. Option
 * lookup and the file-name check then work on the parsed fields only.
 */
#include "tools/modem-sim/TftpRequest.h"

#include "framework/core/SysUtils.h"
#include "tools/modem-sim/TftpPacket.h"

namespace modemsim {
namespace {

// Options beyond this are ignored: a request is one small datagram.
constexpr size_t kMaxOptions = 16;
// FileNameIsPlain refuses longer names, so 255 bytes is the longest name stored.
constexpr size_t kMaxFileName = 255;

// Reads one zero-terminated text at `at`; nullopt when the zero is missing.
std::optional<std::string> TakeText(std::span<const uint8_t> d, size_t& at) {
  size_t start = at;
  while (at < d.size() && d[at] != 0) ++at;
  // With no terminator the cursor is left at the end, so Parse stops at this text.
  if (at >= d.size()) return std::nullopt;
  std::string text(d.begin() + static_cast<std::ptrdiff_t>(start),
                   d.begin() + static_cast<std::ptrdiff_t>(at));
  // Steps past the terminator: bytes 'a',0,'b',0 read from 0 give "a" and leave the cursor at 2.
  ++at;
  return text;
}

}  // namespace

std::optional<TftpRequest> TftpRequest::Parse(std::span<const uint8_t> datagram) {
  TftpRequest r;
  r.Opcode = TftpPacket::Opcode(datagram);
  if (r.Opcode != static_cast<uint16_t>(TftpOpcode::Rrq) &&
      r.Opcode != static_cast<uint16_t>(TftpOpcode::Wrq))
    return std::nullopt;
  // Texts begin right after the two-byte opcode.
  size_t at = 2;
  auto name = TakeText(datagram, at);
  auto mode = name ? TakeText(datagram, at) : std::nullopt;
  if (!name || !mode) return std::nullopt;
  r.FileName = *name;
  r.Mode = *mode;
  // A trailing option without its value is ignored, as is padding.
  while (at < datagram.size() && r.Options.size() < kMaxOptions) {
    auto option = TakeText(datagram, at);
    auto value = option ? TakeText(datagram, at) : std::nullopt;
    // An option name with no value, or one missing its zero, ends the scan; pairs already read are
    // kept.
    if (!value) break;
    // A pair with an empty name, such as two zero bytes of padding, is read but not kept.
    if (!option->empty()) r.Options.emplace_back(*option, *value);
  }
  return r;
}

std::optional<std::string> TftpRequest::Option(std::string_view name) const {
  for (const auto& [option, value] : Options)
    if (fw::SameText(option, name)) return value;
  return std::nullopt;
}

bool TftpRequest::FileNameIsPlain() const {
  if (FileName.empty() || FileName.size() > kMaxFileName) return false;
  // Any "..", even inside a name such as "a..b", is refused.
  if (FileName == "." || FileName.find("..") != std::string::npos) return false;
  for (unsigned char c : FileName)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace modemsim
