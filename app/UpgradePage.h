#pragma once
// The wizard's pages, in the order of its page list: the order in which the
// form's definition creates them (UpgradeFormDefinition.cpp, CreatePages).
// A page's id is its index in that list. docs/NAMING.md gives each page's
// component name (WizardInteriorPage5 is FlashingLights) and what a new page
// must be added to.
enum class TUpgradePage : int {
  Welcome,         // WizardWelcomePage1
  Connection,      // WizardInteriorPage1
  FlashingLights,  // WizardInteriorPage5
  Result,          // WizardInteriorPage4
  Transfer,        // WizardInteriorPage2
  Completion,      // WizardInteriorPage6
  Final,           // WizardInteriorPage3
};

constexpr int kUpgradePageCount = static_cast<int>(TUpgradePage::Final) + 1;

constexpr int PageIndex(TUpgradePage page) {
  return static_cast<int>(page);
}
