#pragma once
// A shown headless form holding one wizard with a few interior pages whose
// events write a trace ("A.exit(B)", "B.enter(A)", "B.page", ...).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/Application.h"
#include "framework/controls/Form.h"
#include "framework/platform/headless/HeadlessDisplay.h"
#include "ui/Wizard.h"
#include "ui/WizardButtons.h"
#include "ui/WizardCustomPage.h"

namespace uitest {

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::InitApplication();
    auto display = std::make_unique<fw::THeadlessDisplay>();
    display_ = display.get();
    fw::Application->SetBackend(std::move(display));
    form_ = fw::Create<fw::TForm>(fw::Application);
    form_->SetBounds(0, 0, 534, 570);
    form_->Font().SetName("DejaVu Sans");
  }
  void TearDown() override { fw::DoneApplication(); }

  // Creates the wizard and pages named by the letters of names, as a form
  // definition does (loading, then Loaded), and shows the form.
  // during runs while the definition still loads.
  void Build(const std::string& names, bool show = true, const std::function<void()>& during = {}) {
    form_->BeginLoading();
    wizard_ = fw::Create<ui::TWizard>(form_);
    wizard_->BeginLoading();
    wizard_->SetParent(form_);
    for (char name : names) {
      auto* page = fw::Create<ui::TWizardInteriorPage>(form_);
      page->BeginLoading();
      page->SetName(std::string(1, name));
      page->SetParent(wizard_);
      Watch(page);
      pages_.push_back(page);
    }
    if (during) during();
    form_->EndLoading();
    wizard_->OnActivePageChanged = [this](fw::TComponent*) { trace_.push_back("changed"); };
    if (show) {
      form_->Show();
      Pump();
    }
    trace_.clear();
  }

  void Watch(ui::TWizardCustomPage* page) {
    auto name = [](ui::TWizardCustomPage* p) { return p ? p->Name() : std::string("none"); };
    page->OnEnterPage = [this, name](ui::TWizardCustomPage* s, ui::TWizardCustomPage* from) {
      trace_.push_back(s->Name() + ".enter(" + name(from) + ")");
    };
    page->OnExitPage = [this, name](ui::TWizardCustomPage* s, ui::TWizardCustomPage* to) {
      trace_.push_back(s->Name() + ".exit(" + name(to) + ")");
    };
    page->OnPage = [this](fw::TComponent* s) { trace_.push_back(s->Name() + ".page"); };
  }

  ui::TWizardCustomPage* Page(char name) {
    for (auto* p : pages_)
      if (p->Name() == std::string(1, name)) return p;
    return nullptr;
  }
  std::string Active() { return wizard_->ActivePage() ? wizard_->ActivePage()->Name() : "none"; }
  ui::TWizardButtonControl* Button(ui::TWizardButtonKind kind) { return wizard_->Button(kind); }
  void Pump() { fw::Application->ProcessMessages(); }
  fw::HWND Window() { return form_->Handle(); }
  // A real click with the pointer in the middle of a button.
  void Press(ui::TWizardButtonKind kind) {
    fw::TControl* b = Button(kind);
    fw::TPoint o = b->FormOrigin();
    display_->Click(Window(), o.X + b->Width() / 2, o.Y + b->Height() / 2);
    Pump();
  }

  fw::THeadlessDisplay* display_ = nullptr;
  fw::TForm* form_ = nullptr;
  ui::TWizard* wizard_ = nullptr;
  std::vector<ui::TWizardCustomPage*> pages_;
  std::vector<std::string> trace_;
};

using Trace = std::vector<std::string>;

}  // namespace uitest
