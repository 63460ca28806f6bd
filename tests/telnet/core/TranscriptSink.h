#pragma once
// Test helpers: a readable notation for Telnet byte streams and a parser sink
// that writes what it hears as lines of text.
//
// Notation: plain characters stand for themselves; {IAC} {DONT} {DO} {WONT}
// {WILL} {SB} {SE} {NOP} are the command bytes, {n} is the byte with decimal
// value n, and | separates receive blocks.
#include <string>
#include <vector>

#include "telnet/core/TelnetParserSink.h"

namespace tn::test {

// The blocks of a transcript input.
std::vector<std::string> Blocks(const std::string& notation);
// Bytes for display: printable ASCII as is, everything else as \xNN.
std::string Show(const std::string& bytes);

class TTranscriptSink : public TTelnetParserSink {
 public:
  std::vector<std::string> Events;
  void ParsedData(uint8_t* data, size_t length) override;
  void ParsedCommand(uint8_t command) override;
  void ParsedOption(uint8_t verb, uint8_t option) override;
  void ParsedSubOption(uint8_t* data, size_t length) override;
  void ParsedError(int code, const char* text) override;
};

// Joins neighbouring DataIn lines: how data runs are cut depends on the block
// boundaries, their content does not.
std::vector<std::string> JoinData(const std::vector<std::string>& events);

}  // namespace tn::test
