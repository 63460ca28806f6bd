#pragma once
// The real upgrade form on the headless display, shown, with helpers to walk
// its pages and read its pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/UpgradeForm.h"
#include "app/UpgradePage.h"
#include "framework/app/Application.h"
#include "framework/platform/headless/HeadlessDisplay.h"
#include "image/GIFImage.h"
#include "tests/app/PrivateNetwork.h"
#include "tests/app/UpgradePagePrint.h"
#include "ui/WizardButtons.h"

namespace apptest {

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EnterPrivateNetwork()) GTEST_SKIP() << "needs root for a private network namespace";
    img::RegisterGIFImage();
    fw::InitApplication();
    auto display = std::make_unique<fw::THeadlessDisplay>();
    display_ = display.get();
    if (int dpi = Dpi()) display_->SetDpi(dpi);
    fw::Application->SetBackend(std::move(display));
    form_ = fw::Create<TForm1>(fw::Application);
    fw::Application->SetMainForm(form_);
    form_->Show();
    Pump();
  }
  void TearDown() override {
    if (fw::Application) fw::DoneApplication();
  }

  // The screen's dpi for the form; 0 keeps the display's own (96, or
  // UW_SCALE's when that is set).
  virtual int Dpi() const { return 0; }
  void Pump() { fw::Application->ProcessMessages(); }
  // A point of the form's logical layout where the pointer must be on the
  // screen to reach it.
  fw::TPoint OnScreen(int x, int y) const { return form_->DisplayScale().ToDevice(fw::TPoint{x, y}); }
  void ClickAt(int x, int y) {
    fw::TPoint p = OnScreen(x, y);
    display_->Click(Window(), p.X, p.Y);
  }
  fw::HWND Window() { return form_->Handle(); }
  uint32_t Pixel(int x, int y) { return display_->Pixel(Window(), x, y); }
  static uint32_t Px(fw::TColor c) { return fw::ColorToPixel(c); }
  ui::TWizardButtonControl* Button(ui::TWizardButtonKind kind) { return form_->Wizard1->Button(kind); }
  // Clicks a button of the bar with the pointer, as a user does.
  void ClickButton(ui::TWizardButtonKind kind) {
    fw::TControl* b = form_->Wizard1->Button(kind);
    fw::TPoint o = b->FormOrigin();
    ClickAt(o.X + b->Width() / 2, o.Y + b->Height() / 2);
    Pump();
  }
  // Makes the page the active one through the wizard's own navigation,
  // without the probe and the transfer (the e2e tests run those).
  void GoToPage(TUpgradePage page) {
    const int index = PageIndex(page);
    ui::TWizard* w = form_->Wizard1;
    auto exit = std::move(form_->WizardInteriorPage1->OnExitPage);
    auto shown = std::move(form_->WizardInteriorPage2->OnPage);
    form_->WizardInteriorPage1->OnExitPage = nullptr;
    form_->WizardInteriorPage2->OnPage = nullptr;
    while (w->ActiveIndex() < index) w->SelectNextPage();
    while (w->ActiveIndex() > index) w->SelectPriorPage();
    form_->WizardInteriorPage1->OnExitPage = std::move(exit);
    form_->WizardInteriorPage2->OnPage = std::move(shown);
    Pump();
  }

  TUpgradePage ShownPage() const { return TUpgradePage(form_->Wizard1->ActiveIndex()); }

  fw::THeadlessDisplay* display_ = nullptr;
  TForm1* form_ = nullptr;
};

}  // namespace apptest
