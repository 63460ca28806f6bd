#pragma once
// The receive side of Telnet (RFC 854/855): strips command sequences from the
// byte stream and reports them. Free of I/O: blocks go in through Parse, events
// come out through the sink. State is kept across blocks, so a sequence split
// between two receives is handled as if it were contiguous.
#include <array>
#include <cstddef>
#include <cstdint>

#include "telnet/core/TelnetCodes.h"
#include "telnet/core/TelnetParserSink.h"

namespace tn {

class TTelnetParser {
 public:
  static constexpr size_t kSubOptionCapacity = 1024;
  // The parser keeps at most this many bytes of one subnegotiation
  // (IAC SB option ... IAC); every byte beyond fires error 191.
  static constexpr int kSubOptionLimit = static_cast<int>(kSubOptionCapacity) - 1;

  explicit TTelnetParser(TTelnetParserSink& sink) : sink_(sink) {}

  // Transparent: every block goes out unchanged as one data event.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  // 0 plain data, 1 after IAC, 2 after a verb, n >= 3 inside a subnegotiation
  // with n bytes collected.
  int CommandState() const { return command_state_; }
  void Reset() { command_state_ = 0; }

  // block[length] must be writable (one spare byte past the data).
  void Parse(uint8_t* block, size_t length);

 private:
  // Handles one byte outside plain data; returns the next state.
  int Step(uint8_t byte);
  int StepSubOption(uint8_t byte);

  TTelnetParserSink& sink_;
  bool transparent_ = false;
  int command_state_ = 0;
  uint8_t pending_verb_ = 0;
  std::array<uint8_t, kSubOptionCapacity> sub_option_{};
  uint8_t single_iac_[2] = {tnIAC, 0};  // the one data byte of IAC IAC, plus a spare
};

}  // namespace tn
