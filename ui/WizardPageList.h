#pragma once
// The ordered pages of one wizard. Adding a page binds it to the list's
// wizard, deleting unbinds it; extracting only takes it out.
#include <vector>

#include "ui/WizardTypes.h"

namespace ui {

class TWizardPageList {
 public:
  explicit TWizardPageList(TWizard* wizard) : wizard_(wizard) {}
  TWizard* Wizard() const { return wizard_; }
  int Count() const { return static_cast<int>(pages_.size()); }
  // EListError "List index out of bounds (<i>)" outside 0..Count()-1.
  TWizardCustomPage* Items(int index) const;
  int IndexOf(const TWizardCustomPage* page) const;
  void Add(TWizardCustomPage* page);
  void Delete(int index);
  void Extract(TWizardCustomPage* page);

 private:
  TWizard* wizard_;
  std::vector<TWizardCustomPage*> pages_;
};

}  // namespace ui
