#pragma once
// What the modem's telnetd puts on the wire when a client connects.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

enum class GreetingKind { UpToDate, UpgradeDue, WrongModem, Silent, Refuse };

class Greeting {
 public:
  struct Segment {
    std::string Bytes;
    int DelayMs = 0;  // after the connection was accepted
  };

  Greeting(GreetingKind kind, bool split, int split_delay_ms);

  // The TCP segments to send, in order; empty for a silent modem.
  std::vector<Segment> Segments() const;
  GreetingKind Kind() const { return kind_; }

  static std::optional<GreetingKind> KindFromText(std::string_view text);
  static std::string KindText(GreetingKind kind);
  // The option requests a telnetd sends on connect, without waiting for answers.
  static std::string OptionRequests();
  // The banner after the option requests (empty for silent and refuse).
  static std::string Banner(GreetingKind kind);

 private:
  GreetingKind kind_;
  bool split_;
  int split_delay_ms_;
};

}  // namespace modemsim
