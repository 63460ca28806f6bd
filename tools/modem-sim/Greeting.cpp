#include "tools/modem-sim/Greeting.h"

namespace modemsim {
namespace {

// RFC 854 command bytes and the option codes a login daemon asks about.
constexpr char kIac = static_cast<char>(255);
constexpr char kDo = static_cast<char>(253);
constexpr char kWill = static_cast<char>(251);
constexpr char kSb = static_cast<char>(250);
constexpr char kSe = static_cast<char>(240);
constexpr char kEcho = 1;
constexpr char kSuppressGoAhead = 3;
constexpr char kTerminalType = 24;
constexpr char kNaws = 31;
constexpr char kTerminalTypeSend = 1;  // RFC 1091

// Both halves of a split greeting must be tested on their own by the wizard,
// so the cut lies between the gateway name and the firmware tag.
constexpr std::string_view kSplitMarker = " - firmware";

struct KindName {
  GreetingKind Kind;
  const char* Text;
};
constexpr KindName kKindNames[] = {
    {GreetingKind::UpToDate, "up-to-date"},    {GreetingKind::UpgradeDue, "upgrade-due"},
    {GreetingKind::WrongModem, "wrong-modem"}, {GreetingKind::Silent, "silent"},
    {GreetingKind::Refuse, "refuse"},         {GreetingKind::Late, "late"},
    {GreetingKind::OptionsOnly, "options-only"}, {GreetingKind::Reset, "reset"},
    {GreetingKind::NulFirst, "nul-first"},
};

}  // namespace

Greeting::Greeting(GreetingKind kind, bool split, int split_delay_ms)
    : kind_(kind), split_(split), split_delay_ms_(split_delay_ms) {}

std::optional<GreetingKind> Greeting::KindFromText(std::string_view text) {
  for (const KindName& k : kKindNames)
    if (text == k.Text) return k.Kind;
  return std::nullopt;
}

std::string Greeting::KindText(GreetingKind kind) {
  for (const KindName& k : kKindNames)
    if (k.Kind == kind) return k.Text;
  return "?";
}

std::string Greeting::OptionRequests() {
  return {kIac, kDo,   kTerminalType,    kIac, kWill, kEcho,
          kIac, kWill, kSuppressGoAhead, kIac, kDo,   kNaws};
}

std::string Greeting::Banner(GreetingKind kind) {
  switch (kind) {
    case GreetingKind::UpToDate:
      return "\r\nVexmor DSL-318K ADSL Modem\r\nWelcome to Hollin Broadband Gateway - firmware "
             "B07\r\n\r\nlogin: ";
    case GreetingKind::UpgradeDue:
    case GreetingKind::Late:
      return "\r\nVexmor DSL-318K ADSL Modem\r\nWelcome to Hollin Broadband Gateway - firmware "
             "B05\r\n\r\nlogin: ";
    case GreetingKind::WrongModem:
      // Carries the current firmware tag on purpose: the tag alone must not pass.
      return "\r\nKestrel KR-200 Cable Router\r\nKestrel Networks Gateway - firmware "
             "B07\r\n\r\nUsername: ";
    case GreetingKind::NulFirst:
      return std::string("\0Welcome to Hollin\r\n", 20);
    case GreetingKind::Silent:
    case GreetingKind::Refuse:
    case GreetingKind::OptionsOnly:
    case GreetingKind::Reset:
      return {};
  }
  return {};
}

std::vector<Greeting::Segment> Greeting::Segments() const {
  switch (kind_) {
    case GreetingKind::OptionsOnly:
      return {Segment{OptionRequests(), 0}};
    case GreetingKind::Reset:
      return {Segment{{}, 0, true}};
    case GreetingKind::Late:
      return {Segment{OptionRequests() + Banner(kind_), kLateDelayMs}};
    default:
      break;
  }
  std::string banner = Banner(kind_);
  if (banner.empty()) return {};
  std::string whole = OptionRequests() + banner;
  if (!split_) return {Segment{whole, 0}};
  // The second segment starts with the terminal-type request a telnetd sends
  // next, so the client's parser sees two data runs around it.
  size_t cut = whole.find(kSplitMarker);
  if (cut == std::string::npos) return {Segment{whole, 0}};
  std::string second =
      std::string{kIac, kSb, kTerminalType, kTerminalTypeSend, kIac, kSe} + whole.substr(cut);
  return {Segment{whole.substr(0, cut), 0}, Segment{second, split_delay_ms_}};
}

}  // namespace modemsim
