#pragma once
// TFTP packets (RFC 1350, OACK of RFC 2347) as a partner sends them, built
// byte for byte so the tests do not lean on the code under test.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tftp::test {

using TPacket = std::vector<uint8_t>;

inline TPacket Ack(int block) {
  return {0, 4, static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block & 0xFF)};
}

inline TPacket Oack(std::initializer_list<std::string> texts) {
  TPacket p{0, 6};
  for (const std::string& t : texts) {
    p.insert(p.end(), t.begin(), t.end());
    p.push_back(0);
  }
  return p;
}

inline TPacket Oack(const std::string& name, const std::string& value) {
  return Oack({name, value});
}

inline TPacket Error(int code, const std::string& text) {
  TPacket p{0, 5, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
  p.insert(p.end(), text.begin(), text.end());
  p.push_back(0);
  return p;
}

inline TPacket Data(int block, const TPacket& payload) {
  // Sized up front: GCC 12 at -O2 misreads an insert after a 4-byte list.
  TPacket p(4 + payload.size());
  p[1] = 3;
  p[2] = static_cast<uint8_t>(block >> 8);
  p[3] = static_cast<uint8_t>(block & 0xFF);
  std::copy(payload.begin(), payload.end(), p.begin() + 4);
  return p;
}

}  // namespace tftp::test
