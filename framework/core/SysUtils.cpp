/*
 * Implements text helpers that report errors as EConvertError in the runtime's wording. Format
 * walks the format once and takes one TFormatArg per specifier, checking its kind against the
 * conversion letter. StrToInt and StrToIntDef share their parsing through TryStrToInt. The case,
 * comparison and trimming functions treat only ASCII specially, and Sleep just blocks the calling
 * thread.
 */
#include "framework/core/SysUtils.h"

#include <cctype>
#include <climits>

#include "framework/core/Exception.h"

namespace fw {
namespace {

// Every malformed or mismatched specifier ends here, so all Format failures share one message
// naming the whole format text.
[[noreturn]] void FormatError(std::string_view format) {
  throw EConvertError("Format '" + std::string(format) +
                      "' invalid or incompatible with argument");
}

// Width only adds spaces and never cuts a longer piece. Example: "7" at width 3 gives "  7", or "7
// " when left-justified.
std::string Pad(std::string text, int width, bool left_justify) {
  if (width > 0 && static_cast<int>(text.size()) < width) {
    std::string fill(static_cast<size_t>(width) - text.size(), ' ');
    text = left_justify ? text + fill : fill + text;
  }
  return text;
}

// Builds the digits from the lowest nibble up; the do-while makes 0 produce "0" rather than an
// empty text.
std::string ToHex(uint64_t value, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), digits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return out;
}

// Pads with leading zeros to at least precision digits; a precision of zero or less leaves the
// digits unchanged. Example: "42" at precision 5 gives "00042".
std::string WithMinimumDigits(std::string digits, int precision) {
  if (precision > 0 && static_cast<int>(digits.size()) < precision)
    digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
  return digits;
}

}  // namespace

std::string Format(std::string_view format, std::initializer_list<TFormatArg> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // A lone % at the end of the format has no conversion letter and is an error.
    if (++i >= format.size()) FormatError(format);
    if (format[i] == '%') {
      out += '%';
      continue;
    }
    bool left = false;
    if (format[i] == '-') {
      left = true;
      if (++i >= format.size()) FormatError(format);
    }
    int width = 0;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
      width = width * 10 + (format[i++] - '0');
    // -1 means no precision was given, which matters for %s: an explicit .0 cuts the text to
    // nothing.
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      precision = 0;
      ++i;
      while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
        precision = precision * 10 + (format[i++] - '0');
    }
    if (i >= format.size() || arg == args.end()) FormatError(format);
    // Conversion letters are case-insensitive; only an upper-case X switches the hex digits to
    // upper case.
    char conv = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    bool upper_hex = format[i] == 'X';
    const TFormatArg& a = *arg++;
    std::string piece;
    switch (conv) {
      case 'd':
        if (a.IsText()) FormatError(format);
        if (a.IsSigned()) {
          int64_t v = a.Signed();
          // The magnitude is negated in unsigned arithmetic so the smallest int64 value does not
          // overflow, and the sign is added after zero padding. Example: -5 with %.3d gives
          // "-005".
          uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
          piece = WithMinimumDigits(std::to_string(magnitude), precision);
          if (v < 0) piece.insert(0, 1, '-');
        } else {
          piece = WithMinimumDigits(std::to_string(a.Unsigned()), precision);
        }
        break;
      case 'u':
        if (a.IsText()) FormatError(format);
        // A signed argument is cut to 32 bits first, so -1 prints as 4294967295; unsigned
        // arguments print at full width.
        piece = WithMinimumDigits(
            std::to_string(a.IsSigned() ? static_cast<uint32_t>(a.Signed()) : a.Unsigned()),
            precision);
        break;
      case 'x': {
        if (a.IsText()) FormatError(format);
        // Signed arguments are likewise shown as their 32-bit pattern, so -1 gives ffffffff.
        uint64_t v = a.IsSigned() ? static_cast<uint64_t>(static_cast<uint32_t>(a.Signed()))
                                  : a.Unsigned();
        piece = WithMinimumDigits(ToHex(v, upper_hex), precision);
        break;
      }
      case 's':
        if (!a.IsText()) FormatError(format);
        piece = a.Text();
        // For %s, the precision is a maximum length.
        if (precision >= 0 && static_cast<size_t>(precision) < piece.size())
          piece.resize(static_cast<size_t>(precision));
        break;
      case 'c':
        // %c needs a one-character text; an integer is refused rather than taken as a character
        // code.
        if (!a.IsText() || a.Text().size() != 1) FormatError(format);
        piece = a.Text();
        break;
      default:
        FormatError(format);
    }
    // Padding comes after the zeros and the sign, so width counts the sign too.
    out += Pad(std::move(piece), width, left);
  }
  return out;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(uint64_t value, int digits) {
  return WithMinimumDigits(ToHex(value, true), digits);
}

bool TryStrToInt(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  // "$" or "0x" after the sign switches to hexadecimal; a prefix with no digits after it fails at
  // the next check.
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int d;
    char c = text[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Checking after each digit keeps magnitude far below uint64 overflow and rejects anything
    // wider than 32 bits, in both bases.
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  if (base == 10) {
    // Decimal accepts -2147483648 but not +2147483648.
    if (negative ? magnitude > 2147483648ull : magnitude > 2147483647ull) return false;
    value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                     : static_cast<int32_t>(magnitude);
  } else {
    // Hexadecimal keeps the bit pattern, as the runtime does ($FFFFFFFF is -1).
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // Example: "-$1" gives bits 1, which are negated to 0xFFFFFFFF, that is -1; "$80000000" gives
    // the smallest int32.
    value = static_cast<int32_t>(negative ? 0u - bits : bits);
  }
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t value = 0;
  if (!TryStrToInt(text, value))
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

int32_t StrToIntDef(std::string_view text, int32_t default_value) {
  int32_t value = 0;
  // Any failure, an empty or all-space text included, yields default_value.
  return TryStrToInt(text, value) ? value : default_value;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Case is ignored only for ASCII letters; all other bytes must match exactly.
bool SameText(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace fw

#include <chrono>
#include <thread>

namespace fw {
void Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
}  // namespace fw
