/*
 * Turns the transcript notation into byte blocks and the parser's callbacks into text lines, the
 * two halves of a golden test. Blocks reads inputs written in readable form; Show makes bytes
 * readable again for every event line the sink writes. JoinData merges neighbouring DataIn lines
 * so that results of one input cut at different block boundaries compare equal.
 */
#include "TranscriptSink.h"

#include <cstdio>
#include <map>
#include <stdexcept>

namespace tn::test {

std::vector<std::string> Blocks(const std::string& notation) {
  static const std::map<std::string, int> kNames = {{"IAC", 255},  {"DONT", 254}, {"DO", 253},
                                                    {"WONT", 252}, {"WILL", 251}, {"SB", 250},
                                                    {"SE", 240},   {"NOP", 241}};
  // It starts with one block, so "" gives a single empty block and a trailing "|" gives an empty
  // last block.
  std::vector<std::string> blocks(1);
  for (size_t i = 0; i < notation.size(); ++i) {
    char c = notation[i];
    if (c == '|') {
      blocks.emplace_back();
    } else if (c == '{') {
      size_t end = notation.find('}', i);
      if (end == std::string::npos) throw std::runtime_error("unclosed { in " + notation);
      std::string name = notation.substr(i + 1, end - i - 1);
      auto it = kNames.find(name);
      // A name not in the table must be a decimal number; std::stoi throws otherwise.
      int value = it != kNames.end() ? it->second : std::stoi(name);
      blocks.back() += static_cast<char>(value);
      i = end;
    } else {
      blocks.back() += c;
    }
  }
  return blocks;
}

std::string Show(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // The backslash is escaped as well, so "\x" in output always starts an escape; a carriage
    // return shows as \x0d.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

void TTranscriptSink::ParsedData(uint8_t* data, size_t length) {
  Events.push_back("DataIn " + Show(std::string(reinterpret_cast<char*>(data), length)));
}

void TTranscriptSink::ParsedCommand(uint8_t command) {
  Events.push_back("Command " + std::to_string(command));
}

void TTranscriptSink::ParsedOption(uint8_t verb, uint8_t option) {
  static const char* const kVerbs[] = {"Will", "Wont", "Do", "Dont"};
  // Verbs 251 to 254 map to indices 0 to 3, WILL to DONT; no other verb has an entry.
  Events.push_back(std::string(kVerbs[verb - 251]) + " " + std::to_string(option));
}

void TTranscriptSink::ParsedSubOption(uint8_t* data, size_t length) {
  Events.push_back("SubOption " + Show(std::string(reinterpret_cast<char*>(data), length)));
}

void TTranscriptSink::ParsedError(int code, const char* text) {
  Events.push_back("Error " + std::to_string(code) + " " + text);
}

std::vector<std::string> JoinData(const std::vector<std::string>& events) {
  std::vector<std::string> joined;
  for (const std::string& e : events) {
    bool data = e.rfind("DataIn ", 0) == 0;
    if (data && !joined.empty() && joined.back().rfind("DataIn ", 0) == 0)
      joined.back() += e.substr(7);
    else
      joined.push_back(e);
  }
  return joined;
}

}  // namespace tn::test
