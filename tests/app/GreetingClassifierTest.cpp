// What a modem's greeting says, as a table: the greeting's bytes and the
// state the classifier gives them. The classifier reads every byte it is
// given; the form gives it the result page's text box, which ends at the
// first NUL (HandlersTest's Greetings). "None", the not-detected result, is
// not a greeting: the probe decides it when no byte came at all (the e2e
// Safety.NoText cases).
#include <gtest/gtest.h>

#include <string>

#include "app/GreetingClassifier.h"

namespace {

struct GreetingRow {
  const char* name;
  std::string bytes;
  TGreeting state;
};
// Its name, where ctest and gtest print the case.
void PrintTo(const GreetingRow& c, std::ostream* os) { *os << c.name; }

class GreetingTable : public ::testing::TestWithParam<GreetingRow> {};

TEST_P(GreetingTable, GivesTheState) {
  const GreetingRow& row = GetParam();
  EXPECT_EQ(ClassifyGreeting(row.bytes), row.state)
      << "got " << GreetingName(ClassifyGreeting(row.bytes)) << ", want "
      << GreetingName(row.state);
}

using std::string_literals::operator""s;
constexpr TGreeting kUpToDate = TGreeting::UpToDate;
constexpr TGreeting kUpgradeDue = TGreeting::UpgradeDue;
constexpr TGreeting kWrongModem = TGreeting::WrongModem;

INSTANTIATE_TEST_SUITE_P(
    Greeting, GreetingTable,
    ::testing::Values(
        // The right modem, with and without the new firmware's tag.
        GreetingRow{"UpgradeDue", "\r\nWelcome to Hollin Gateway B05\r\nlogin: ", kUpgradeDue},
        GreetingRow{"UpToDate", "Welcome to Hollin - B07", kUpToDate},
        GreetingRow{"TagBeforeTheName", "B07 firmware. Welcome to Hollin", kUpToDate},
        GreetingRow{"NameAlone", "Welcome to Hollin", kUpgradeDue},
        GreetingRow{"TagInALongerWord", "Welcome to Hollin B0715", kUpToDate},
        GreetingRow{"OtherTag", "Welcome to Hollin B7 B08", kUpgradeDue},
        // Extra text around the greeting: option negotiation, a prompt.
        GreetingRow{"AfterTelnetOptions", "\xff\xfb\x01\xff\xfb\x03Welcome to Hollin B05\r\n",
                    kUpgradeDue},
        GreetingRow{"InsideOtherText", "ADSL router\r\nWelcome to Hollin firmware B07 ready\r\n# ",
                    kUpToDate},
        // Partial greetings: a greeting cut short is not the right modem.
        GreetingRow{"PartialName", "Welcome to Holl", kWrongModem},
        GreetingRow{"PartialTag", "Welcome to Hollin B0", kUpgradeDue},
        GreetingRow{"NameSplitBySpace", "Welcome to  Hollin B07", kWrongModem},
        // Another device, or nothing the classifier can read.
        GreetingRow{"TagOnly", "Gateway - firmware B07", kWrongModem},
        GreetingRow{"OtherCase", "welcome to hollin B07", kWrongModem},
        GreetingRow{"OtherDevice", "Kestrel B07\r\nlogin: ", kWrongModem},
        GreetingRow{"Empty", "", kWrongModem},
        // NULs: the classifier does not stop at one (the text box does).
        GreetingRow{"StartsWithNul", "\0Welcome to Hollin B07"s, kUpToDate},
        GreetingRow{"NulInTheName", "Welcome to\0Hollin B07"s, kWrongModem},
        GreetingRow{"NulBeforeTheTag", "Welcome to Hollin\0B07"s, kUpToDate},
        GreetingRow{"OnlyNul", "\0"s, kWrongModem}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
