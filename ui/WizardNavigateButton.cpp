/*
 * Forwards caption, glyph, glyph count, layout, modal result and width to one wizard button.
 * Without a button, each getter returns an empty default (zero, an empty string, an empty bitmap
 * or blGlyphLeft), and each setter does nothing.
 */
#include "ui/WizardNavigateButton.h"

#include "ui/Wizard.h"
#include "ui/WizardButtons.h"

namespace ui {

fw::TBitmap TWizardNavigateButton::Glyph() const { return button_ ? button_->Glyph() : fw::TBitmap(); }

void TWizardNavigateButton::SetGlyph(const fw::TBitmap& value) {
  if (button_) button_->SetGlyph(value);
}

std::string TWizardNavigateButton::Caption() const { return button_ ? button_->Caption() : std::string(); }

void TWizardNavigateButton::SetCaption(const std::string& value) {
  if (button_) button_->SetCaption(value);
}

int TWizardNavigateButton::NumGlyphs() const { return button_ ? button_->NumGlyphs() : 0; }

void TWizardNavigateButton::SetNumGlyphs(int value) {
  if (button_) button_->SetNumGlyphs(value);
}

fw::TButtonLayout TWizardNavigateButton::Layout() const {
  return button_ ? button_->Layout() : fw::TButtonLayout::blGlyphLeft;
}

void TWizardNavigateButton::SetLayout(fw::TButtonLayout value) {
  if (button_) button_->SetLayout(value);
}

int TWizardNavigateButton::ModalResult() const { return button_ ? button_->ModalResult() : 0; }

void TWizardNavigateButton::SetModalResult(int value) {
  if (button_) button_->SetModalResult(value);
}

int TWizardNavigateButton::Width() const { return button_ ? button_->Width() : 0; }

void TWizardNavigateButton::SetWidth(int value) {
  // An unchanged width skips the relayout, and the bar is laid out again only once the button has
  // a wizard.
  if (!button_ || value == button_->Width()) return;
  button_->SetWidth(value);
  if (button_->Wizard()) button_->Wizard()->LayOutButtons();
}

}  // namespace ui
