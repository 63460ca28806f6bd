/*
 * Finds a visible windowed control by its caption, with accelerator marks stripped, in the tree of
 * a form's controls. It then clicks the control's centre on the headless display, after scaling
 * the form coordinates to device pixels.
 */
#include "tests/support/HeadlessInput.h"

#include "framework/controls/CustomForm.h"
#include "framework/controls/Screen.h"
#include "framework/platform/headless/HeadlessDisplay.h"

namespace fw {
namespace {

// Depth-first from the last child to the first, returning the first match. Invisible controls are
// skipped together with their subtrees, and a non-windowed control with the caption never matches.
TControl* FindByCaption(TWinControl* parent, const std::string& caption) {
  for (int i = parent->ControlCount() - 1; i >= 0; --i) {
    TControl* c = parent->Controls(i);
    if (!c->Visible()) continue;
    if (StripAccelChars(c->Caption()) == caption && dynamic_cast<TWinControl*>(c)) return c;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TControl* found = FindByCaption(w, caption)) return found;
  }
  return nullptr;
}

}  // namespace

bool ClickButtonByCaption(THeadlessDisplay& display, HWND window, const std::string& caption) {
  TCustomForm* form = Screen().FindForm(window);
  if (!form) return false;
  TControl* control = FindByCaption(form, caption);
  if (!control) return false;
  // The origin is relative to the form; the centre adds half the width and half the height.
  TPoint o = control->FormOrigin();
  // Where the button is on the screen, at the form's scale.
  TPoint at = form->DisplayScale().ToDevice(TPoint{o.X + control->Width() / 2, o.Y + control->Height() / 2});
  display.Click(window, at.X, at.Y);
  return true;
}

}  // namespace fw
