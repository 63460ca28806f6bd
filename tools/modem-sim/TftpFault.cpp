/*
 * Parses the --tftp-fault text into a TftpFault. Plain words map straight to a kind;
 * "silent-after=" and "error-after=" carry a block count, and "error=" carries a code and a text.
 * Any text that fails to parse gives nullopt instead of a partial fault.
 */
#include "tools/modem-sim/TftpFault.h"

#include <charconv>

namespace modemsim {
namespace {

// Requires the whole text to be a decimal of type T; the range comes from from_chars, so "70000"
// fails for uint16_t.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<TftpFault> ParseAfter(TftpFaultKind kind, std::string_view count) {
  std::optional<uint32_t> n = ParseNumber<uint32_t>(count);
  if (!n) return std::nullopt;
  // The count goes into Blocks; Code and Text stay empty.
  return TftpFault{kind, *n, 0, {}};
}

}  // namespace

std::optional<TftpFault> TftpFault::Parse(std::string_view text) {
  // The default TftpFault has kind None.
  if (text == "none") return TftpFault{};
  if (text == "timeout") return TftpFault{TftpFaultKind::Timeout, 0, 0, {}};
  if (text == "no-options") return TftpFault{TftpFaultKind::NoOptions, 0, 0, {}};
  constexpr std::string_view kSilent = "silent-after=", kErrorAfter = "error-after=",
                             kError = "error=";
  if (text.starts_with(kSilent))
    return ParseAfter(TftpFaultKind::SilentAfter, text.substr(kSilent.size()));
  if (text.starts_with(kErrorAfter))
    return ParseAfter(TftpFaultKind::ErrorAfter, text.substr(kErrorAfter.size()));
  if (text.starts_with(kError)) {
    std::string_view rest = text.substr(kError.size());
    // Only the first colon splits the code from the text; the text keeps any later colons and may
    // be empty. For example, "error=2:Access denied" gives code 2 and the text "Access denied".
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::optional<uint16_t> code = ParseNumber<uint16_t>(rest.substr(0, colon));
    if (!code) return std::nullopt;
    return TftpFault{TftpFaultKind::Error, 0, *code, std::string(rest.substr(colon + 1))};
  }
  return std::nullopt;
}

}  // namespace modemsim
