/*
 * Sorts a modem greeting by exact substring search: no "Welcome to Hollin" means the wrong modem;
 * with it, "B07" decides between up to date and upgrade due.
 */
#include "app/GreetingClassifier.h"

TGreeting ClassifyGreeting(const std::string& text) {
  bool hollin = text.find("Welcome to Hollin") != std::string::npos;
  if (!hollin) return TGreeting::WrongModem;
  // "B07" is looked for only after the welcome is found, so another device's "B07" still gives
  // WrongModem.
  return text.find("B07") != std::string::npos ? TGreeting::UpToDate : TGreeting::UpgradeDue;
}

const char* GreetingName(TGreeting greeting) {
  switch (greeting) {
    case TGreeting::UpToDate: return "up to date";
    case TGreeting::UpgradeDue: return "upgrade due";
    case TGreeting::WrongModem: return "wrong modem";
  }
  return "";
}
