// Plays an arbitrary proxy against each handshake: the first byte picks the
// proxy kind, credentials and target form and how the reply is cut; the rest
// is what the proxy sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "telnet/core/ProxyHandshake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  tn::TProxySettings settings;
  settings.FirewallType = 1 + data[0] % 3;
  settings.RemoteHost = (data[0] & 0x04) ? "*modem.example" : "10.1.1.1";
  settings.RemotePort = 23;
  if (data[0] & 0x08) {
    settings.User = "user";
    settings.Password = "password";
  }
  size_t piece = 1 + (data[0] >> 4);
  tn::TProxyHandshake handshake;
  auto resolve = [](const std::string&, int& error) {
    error = 0;
    return uint32_t{0x0101010A};
  };
  tn::THandshakeResult result = handshake.Start(settings, resolve);
  std::string fed;
  bool over = false;
  for (size_t i = 1; i < size; i += piece) {
    size_t length = std::min(piece, size - i);
    fed.append(reinterpret_cast<const char*>(data + i), length);
    result = handshake.Received(data + i, length);
    if (over && result.Outcome != tn::THandshakeOutcome::Pending) std::abort();  // reported once
    if (result.Outcome == tn::THandshakeOutcome::Succeeded) {
      // What is handed back is the tail of what came in.
      if (result.Rest.size() > fed.size() ||
          fed.compare(fed.size() - result.Rest.size(), std::string::npos, result.Rest) != 0)
        std::abort();
      over = true;
    }
    if (result.Outcome == tn::THandshakeOutcome::Failed) {
      if (result.Failure.empty()) std::abort();
      over = true;
    }
    if (handshake.Reply().size() > tn::TProxyHandshake::kMaxReply + piece) std::abort();
  }
  handshake.Closed();
  return 0;
}
