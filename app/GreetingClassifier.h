#pragma once
// What the modem's greeting says: the right modem ("Welcome to Hollin"),
// already carrying the new firmware when "B07" is there too, or another
// device. Exact, case-sensitive matches anywhere in the text.
#include <string>

enum class TGreeting { UpToDate, UpgradeDue, WrongModem };

TGreeting ClassifyGreeting(const std::string& text);
const char* GreetingName(TGreeting greeting);
