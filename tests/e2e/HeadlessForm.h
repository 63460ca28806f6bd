#pragma once
// The upgrade form on the headless display, for the tools that draw the
// pages the real windows are compared with.
#include "RgbImage.h"
#include "app/UpgradeForm.h"
#include "framework/graphics/Bitmap.h"
#include "framework/platform/headless/HeadlessDisplay.h"

namespace e2e {

struct THeadlessForm {
  fw::THeadlessDisplay* Display = nullptr;  // owned by the application
  TForm1* Form = nullptr;
};

// Starts the application on a headless display and shows the form, whose
// firmware and support log are in the working folder. A message
// box ends the process with `box_message` on standard error: none may show
// on the walks these tools take.
THeadlessForm StartHeadlessForm(const char* box_message);

TRgbImage ToRgb(const fw::TBitmap& bitmap);

}  // namespace e2e
