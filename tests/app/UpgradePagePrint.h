#pragma once
// Page ids as gtest prints them in a failed check: by name, not as bytes.
#include <ostream>

#include "app/UpgradePage.h"

inline void PrintTo(TUpgradePage page, std::ostream* os) {
  static constexpr const char* kNames[kUpgradePageCount] = {
      "Welcome", "Connection", "FlashingLights", "Result", "Transfer", "Completion", "Final"};
  const int index = PageIndex(page);
  if (index >= 0 && index < kUpgradePageCount)
    *os << kNames[index];
  else
    *os << "page " << index;
}
