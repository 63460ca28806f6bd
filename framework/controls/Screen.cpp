/*
 * Keeps the process-wide list of forms in order of last showing and answers screen size, scale and
 * active-form queries from it and the display backend. Without a form host, the size falls back to
 * 1024 by 768 and the scale to a default TDisplayScale.
 */
#include "framework/controls/Screen.h"

#include <algorithm>

#include "framework/controls/FormHost.h"
#include "framework/controls/CustomForm.h"
#include "framework/graphics/Bitmap.h"
#include "framework/platform/Display.h"

namespace fw {

TScreen::TScreen() = default;
TScreen::~TScreen() = default;

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

int TScreen::Width() const {
  return FormHost() ? TDisplayScale::FromDpi(FormHost()->Backend().Dpi(0)).ToLogical(FormHost()->Backend().ScreenWidth()) : 1024;
}
int TScreen::Height() const {
  return FormHost() ? TDisplayScale::FromDpi(FormHost()->Backend().Dpi(0)).ToLogical(FormHost()->Backend().ScreenHeight()) : 768;
}

TDisplayScale TScreen::DisplayScale() const {
  if (TCustomForm* active = ActiveForm()) return active->DisplayScale();
  return FormHost() ? TDisplayScale::FromDpi(FormHost()->Backend().Dpi(0)) : TDisplayScale();
}

TCustomForm* TScreen::ActiveForm() const {
  // Searches from the most recently shown end, so the last shown form that is both visible and
  // enabled wins.
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    if ((*it)->Visible() && (*it)->Enabled()) return *it;
  return nullptr;
}

TCustomForm* TScreen::FindForm(HWND window) const {
  for (TCustomForm* f : forms_)
    if (f->HandleAllocated() && f->Handle() == window) return f;
  return nullptr;
}

TBitmap& TScreen::MeasureBitmap() {
  if (!measure_) measure_ = std::make_unique<TBitmap>(1, 1);
  return *measure_;
}

void TScreen::AddForm(TCustomForm* form) { forms_.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form) { std::erase(forms_, form); }

void TScreen::FormShown(TCustomForm* form) {
  // Erasing first keeps each form in the list at most once; showing it again moves it to the end.
  std::erase(forms_, form);
  forms_.push_back(form);
}

}  // namespace fw
