#pragma once
// The published face of one wizard button: its caption, glyph, width and
// modal result, read from and written to the button.
#include <string>

#include "framework/controls/BitBtn.h"

namespace ui {

class TWizardButtonControl;

class TWizardNavigateButton : public fw::TPersistent {
 public:
  explicit TWizardNavigateButton(TWizardButtonControl* button) : button_(button) {}
  std::string ClassName() const override { return "TWizardNavigateButton"; }
  TWizardButtonControl* Button() const { return button_; }

  fw::TBitmap Glyph() const;
  void SetGlyph(const fw::TBitmap& value);
  std::string Caption() const;
  void SetCaption(const std::string& value);
  int NumGlyphs() const;
  void SetNumGlyphs(int value);
  fw::TButtonLayout Layout() const;
  void SetLayout(fw::TButtonLayout value);
  int ModalResult() const;
  void SetModalResult(int value);
  int Width() const;
  // A new width lays the bar out again.
  void SetWidth(int value);

 private:
  TWizardButtonControl* button_;
};

}  // namespace ui
