/*
 * Helpers that write a repeatable pseudo-random file and upload it through TTrivialFTP to a server
 * on 127.0.0.1. UploadTo records success, or the exception's typeid name and message. Its OnWork
 * callback stamps the time of each call, so longest_packet ends up as the largest gap between
 * successive calls, counted from the start of the upload to its end.
 */
#pragma once
// Writes a source file, uploads it with TTrivialFTP and records what
// happened, for the checks against real servers.
#include <chrono>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/core/Exception.h"

#include "tests/support/udp-relay/TftpServerProcess.h"
#include "tftp/TrivialFTP.h"

namespace uwtest {

// A shift-and-xor generator derived from `seed` fills each chunk, so the same seed and size always
// give the same bytes. The last chunk is generated in full but cut to what remains: size 70000
// writes 65536 bytes, then 4464.
inline void WritePatternFile(const std::string& path, size_t size, uint32_t seed) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> chunk(65536);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t done = 0; done < size;) {
    for (char& c : chunk) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    size_t n = std::min(chunk.size(), size - done);
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    done += n;
  }
}

struct UploadResult {
  bool succeeded = false;
  std::string error_class;
  std::string message;
  // Longest time the client spent on one packet (request or block).
  std::chrono::milliseconds longest_packet{0};
};

inline UploadResult UploadTo(tftp::TTrivialFTP& client, int port, const std::string& local,
                             const std::string& remote) {
  using TClock = std::chrono::steady_clock;
  UploadResult result;
  TClock::time_point last = TClock::now();
  auto mark = [&] {
    TClock::time_point now = TClock::now();
    auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
    if (gap > result.longest_packet) result.longest_packet = gap;
    last = now;
  };
  client.OnWork = [&](tftp::TNetComponent*, tftp::TWorkMode, int) { mark(); };
  client.SetHost("127.0.0.1");
  client.SetPort(port);
  client.SetActive(true);
  try {
    client.UploadFile(local, remote);
    result.succeeded = true;
  } catch (const fw::Exception& e) {
    // The name comes from typeid, so its spelling depends on the compiler.
    result.error_class = typeid(e).name();
    result.message = e.Message();
  }
  // This final mark counts the gap from the last OnWork call to the end of the upload, whether it
  // succeeded or threw.
  mark();
  // The callback refers to `result` and `last`, which live only until this function returns.
  client.OnWork = nullptr;
  return result;
}

}  // namespace uwtest
