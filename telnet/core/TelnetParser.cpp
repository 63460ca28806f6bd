#include "telnet/core/TelnetParser.h"

#include <cstring>

namespace tn {

void TTelnetParser::Parse(uint8_t* block, size_t length) {
  if (transparent_) {
    command_state_ = 0;
    if (length > 0) sink_.ParsedData(block, length);
    return;
  }
  size_t i = 0;
  size_t run_start = 0;
  while (i < length) {
    if (command_state_ == 0) {
      // Plain data is the common case: jump to the next IAC instead of
      // looking at every byte.
      const void* hit = std::memchr(block + i, tnIAC, length - i);
      if (!hit) break;
      size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - block);
      if (at > run_start) sink_.ParsedData(block + run_start, at - run_start);
      sub_option_[0] = tnIAC;
      command_state_ = 1;
      i = at + 1;
      run_start = i;
      continue;
    }
    command_state_ = Step(block[i++]);
    run_start = i;
  }
  if (command_state_ == 0 && length > run_start)
    sink_.ParsedData(block + run_start, length - run_start);
}

int TTelnetParser::Step(uint8_t byte) {
  switch (command_state_) {
    case 0:
      return 0;  // plain data is handled by Parse
    case 1:
      if (byte == tnIAC) {
        sink_.ParsedData(single_iac_, 1);  // an escaped 255 is one data byte
        return 0;
      }
      if (byte < tnSB) {
        sink_.ParsedCommand(byte);
        return 0;
      }
      pending_verb_ = byte;
      sub_option_[1] = byte;
      return 2;
    case 2:
      if (pending_verb_ == tnSB) {
        sub_option_[2] = byte;
        return 3;
      }
      sink_.ParsedOption(pending_verb_, byte);
      return 0;
    default:
      return StepSubOption(byte);
  }
}

int TTelnetParser::StepSubOption(uint8_t byte) {
  int n = command_state_;
  if (byte == tnSE) {
    // The collected bytes end with the IAC before SE, if there was one; a bare
    // SE ends the subnegotiation too.
    sink_.ParsedSubOption(sub_option_.data(), static_cast<size_t>(n));
    return 0;
  }
  if (n < kSubOptionLimit) {
    sub_option_[static_cast<size_t>(n)] = byte;
    return n + 1;
  }
  // Full: report, keep the newest byte in the last kept position so the
  // collected bytes still end with what came last.
  sink_.ParsedError(rcSubOptionTooLong, "SubOption string too long. Truncated.");
  sub_option_[static_cast<size_t>(kSubOptionLimit) - 1] = byte;
  return kSubOptionLimit;
}

}  // namespace tn
