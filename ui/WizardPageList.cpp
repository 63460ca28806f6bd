/*
 * Holds one wizard's pages in order as plain pointers and keeps each page's wizard_ pointer
 * matching membership. Add sets it, Delete clears it and Extract leaves it unchanged. None of
 * these methods deletes a page.
 */
#include "ui/WizardPageList.h"

#include <algorithm>

#include "framework/core/SysUtils.h"
#include "ui/WizardCustomPage.h"

namespace ui {

TWizardCustomPage* TWizardPageList::Items(int index) const {
  if (index < 0 || index >= Count()) throw fw::EListError(fw::Format("List index out of bounds (%d)", {index}));
  return pages_[static_cast<size_t>(index)];
}

int TWizardPageList::IndexOf(const TWizardCustomPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TWizardPageList::Add(TWizardCustomPage* page) {
  pages_.push_back(page);
  page->wizard_ = wizard_;
}

void TWizardPageList::Delete(int index) {
  // Items checks the index first, so a bad index throws before the list or the page changes.
  TWizardCustomPage* page = Items(index);
  pages_.erase(pages_.begin() + index);
  page->wizard_ = nullptr;
}

// Removes every entry equal to page; an absent page is ignored.
void TWizardPageList::Extract(TWizardCustomPage* page) { std::erase(pages_, page); }

}  // namespace ui
