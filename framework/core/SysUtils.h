#pragma once
// Text helpers with the runtime's own messages.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace fw {

// One argument of Format: an integer, an unsigned integer, a character or a text.
class TFormatArg {
 public:
  TFormatArg(int v) : value_(static_cast<int64_t>(v)) {}
  TFormatArg(long v) : value_(static_cast<int64_t>(v)) {}
  TFormatArg(long long v) : value_(static_cast<int64_t>(v)) {}
  TFormatArg(unsigned v) : value_(static_cast<uint64_t>(v)) {}
  TFormatArg(unsigned long v) : value_(static_cast<uint64_t>(v)) {}
  TFormatArg(unsigned long long v) : value_(static_cast<uint64_t>(v)) {}
  TFormatArg(const char* v) : value_(std::string(v ? v : "")) {}
  TFormatArg(std::string v) : value_(std::move(v)) {}
  TFormatArg(std::string_view v) : value_(std::string(v)) {}
  TFormatArg(char v) : value_(std::string(1, v)) {}

  bool IsText() const { return std::holds_alternative<std::string>(value_); }
  bool IsSigned() const { return std::holds_alternative<int64_t>(value_); }
  bool IsUnsigned() const { return std::holds_alternative<uint64_t>(value_); }
  const std::string& Text() const { return std::get<std::string>(value_); }
  int64_t Signed() const { return std::get<int64_t>(value_); }
  uint64_t Unsigned() const { return std::get<uint64_t>(value_); }

 private:
  std::variant<int64_t, uint64_t, std::string> value_;
};

// Format specifiers: %[-][width][.precision](d|u|x|X|s|c|%).
// A specifier that does not fit its argument, or a missing argument, raises
// EConvertError "Format '<fmt>' invalid or incompatible with argument".
std::string Format(std::string_view format, std::initializer_list<TFormatArg> args);

std::string IntToStr(int64_t value);
std::string IntToHex(uint64_t value, int digits);
// Leading blanks, a sign, and "$"/"0x" hexadecimal are accepted; anything else
// (also an empty text or a value outside 32 bits) raises EConvertError
// "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);
bool TryStrToInt(std::string_view text, int32_t& value);
int32_t StrToIntDef(std::string_view text, int32_t default_value);

std::string UpperCase(std::string_view text);  // ASCII letters only
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
std::string Trim(std::string_view text);

}  // namespace fw

namespace fw {
// Suspends the thread; nothing is dispatched meanwhile.
void Sleep(uint32_t milliseconds);
}  // namespace fw
