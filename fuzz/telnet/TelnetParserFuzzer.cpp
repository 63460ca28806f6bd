// Feeds arbitrary bytes to the Telnet parser in blocks of varying size, with
// Transparent switched on and off, and checks what it reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "telnet/core/TelnetParser.h"

namespace {

class TCheckingSink : public tn::TTelnetParserSink {
 public:
  void ParsedData(uint8_t* data, size_t length) override { Touch(data, length + 1); }
  void ParsedCommand(uint8_t command) override {
    if (command >= tn::tnSB) std::abort();
  }
  void ParsedOption(uint8_t verb, uint8_t) override {
    if (verb < tn::tnWILL || verb > tn::tnDONT) std::abort();
  }
  void ParsedSubOption(uint8_t* data, size_t length) override {
    if (length < 3 || length > 1023 || data[0] != tn::tnIAC || data[1] != tn::tnSB) std::abort();
    Touch(data, length + 1);
  }
  void ParsedError(int code, const char*) override {
    if (code != 191) std::abort();
  }

 private:
  // Reads and writes every byte handed out, the spare one included, so the
  // sanitizer sees any pointer outside the buffers.
  void Touch(uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      uint8_t b = data[i];
      data[i] = 0;
      data[i] = b;
      sum_ += b;
    }
  }
  unsigned sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TCheckingSink sink;
  tn::TTelnetParser parser(sink);
  size_t block = 1 + data[0] % 64;
  bool toggle = data[0] & 0x80;
  size_t i = 1;
  int n = 0;
  while (i < size) {
    size_t length = std::min(block, size - i);
    std::vector<uint8_t> copy(data + i, data + i + length);
    copy.push_back(0);  // the spare byte the parser may use
    if (toggle) parser.SetTransparent(++n % 7 == 0);
    parser.Parse(copy.data(), length);
    if (parser.CommandState() < 0 || parser.CommandState() > 1023) std::abort();
    i += length;
  }
  return 0;
}
