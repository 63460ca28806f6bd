/*
 * Stores the colour and visibility of a painted page part and sends a notification only when a
 * value really changes; a part attached to a page repaints that page.
 */
#include "ui/WizardGraphicObject.h"

#include "ui/WizardCustomPage.h"

namespace ui {

void TWizardGraphicObject::SetColor(fw::TColor value) {
  if (value == color_) return;
  color_ = value;
  ColorChanged();
}

void TWizardGraphicObject::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  VisibleChanged();
}

void TWizardPageObject::Attach(TWizardCustomPage* page) {
  page_ = page;
  Initialize();
}

void TWizardPageObject::NotifyChanged() {
  if (page_) page_->Invalidate();
}

}  // namespace ui
