#pragma once
// What the modem's telnetd puts on the wire when a client connects.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

// Late: the upgrade-due greeting, but only after the wizard's pause is over.
// OptionsOnly: the option requests and no text. Reset: the connection is
// accepted and at once reset. NulFirst: the greeting of the right modem
// behind a NUL byte, which ends the text a text box shows.
enum class GreetingKind { UpToDate, UpgradeDue, WrongModem, Silent, Refuse, Late, OptionsOnly, Reset, NulFirst };

class Greeting {
 public:
  struct Segment {
    std::string Bytes;
    int DelayMs = 0;  // after the connection was accepted
    bool ResetAfter = false;  // then the connection is reset (RST)
  };

  Greeting(GreetingKind kind, bool split, int split_delay_ms);

  // The TCP segments to send, in order; empty for a silent modem.
  std::vector<Segment> Segments() const;
  GreetingKind Kind() const { return kind_; }

  static std::optional<GreetingKind> KindFromText(std::string_view text);
  static std::string KindText(GreetingKind kind);
  // The option requests a telnetd sends on connect, without waiting for answers.
  static std::string OptionRequests();
  // How long a late greeting waits: past the wizard's 2000 ms pause.
  static constexpr int kLateDelayMs = 2100;
  // The banner after the option requests (empty when there is no text).
  static std::string Banner(GreetingKind kind);

 private:
  GreetingKind kind_;
  bool split_;
  int split_delay_ms_;
};

}  // namespace modemsim
