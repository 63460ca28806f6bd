#pragma once
// Where the Telnet parser's findings go. Data pointers point into the caller's
// block or the parser's own buffers and stay valid only during the call; the
// byte just after the data may be written (the engine puts a NUL there for its
// host and restores it afterwards).
#include <cstddef>
#include <cstdint>

namespace tn {

class TTelnetParserSink {
 public:
  virtual ~TTelnetParserSink() = default;
  virtual void ParsedData(uint8_t* data, size_t length) = 0;
  virtual void ParsedCommand(uint8_t command) = 0;
  // verb is WILL, WONT, DO or DONT.
  virtual void ParsedOption(uint8_t verb, uint8_t option) = 0;
  virtual void ParsedSubOption(uint8_t* data, size_t length) = 0;
  virtual void ParsedError(int code, const char* text) = 0;
};

}  // namespace tn
