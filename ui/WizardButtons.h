#pragma once
// The wizard's push buttons: one class per kind, each knowing which page
// event it raises and where it navigates.
#include "framework/controls/BitBtn.h"
#include "ui/WizardTypes.h"

namespace ui {

class TWizardButtonControl : public fw::TBitBtn {
 public:
  explicit TWizardButtonControl(fw::TComponent* owner);
  std::string ClassName() const override { return "TWizardButtonControl"; }
  TWizard* Wizard() const { return wizard_; }
  void SetWizard(TWizard* wizard) { wizard_ = wizard; }
  TWizardLeftRight Side() const { return side_; }
  void SetSide(TWizardLeftRight value) { side_ = value; }

 protected:
  // Any change of visibility lays the bar out again.
  void VisibleChanged() override;
  // Sets the class defaults of a kind's button.
  void Setup(const char* caption, bool visible, bool enabled, fw::TAnchors anchors, int width,
             TWizardLeftRight side);

 private:
  TWizard* wizard_ = nullptr;
  TWizardLeftRight side_ = alRight;
};

class TWizardBaseButton : public TWizardButtonControl {
 public:
  explicit TWizardBaseButton(fw::TComponent* owner) : TWizardButtonControl(owner) {}
  std::string ClassName() const override { return "TWizardBaseButton"; }
  // Page event, then (unless the page stopped it) the framework click and
  // the navigation.
  void Click() override;

 protected:
  virtual void PageEventHook(TWizardCustomPage* page, bool& stop) { (void)page, (void)stop; }
  virtual void NavigateHook() {}
  // Raises the active page's event of kind, if any.
  void RaisePageEvent(TWizardCustomPage* page, TWizardButtonKind kind, bool& stop);
};

class TWizardStartButton : public TWizardBaseButton {
 public:
  explicit TWizardStartButton(fw::TComponent* owner);
  std::string ClassName() const override { return "TWizardStartButton"; }

 protected:
  void PageEventHook(TWizardCustomPage* page, bool& stop) override { RaisePageEvent(page, bkStart, stop); }
  void NavigateHook() override;
};

class TWizardLastButton : public TWizardBaseButton {
 public:
  explicit TWizardLastButton(fw::TComponent* owner);
  std::string ClassName() const override { return "TWizardLastButton"; }

 protected:
  void PageEventHook(TWizardCustomPage* page, bool& stop) override { RaisePageEvent(page, bkLast, stop); }
  void NavigateHook() override;
};

class TWizardBackButton : public TWizardBaseButton {
 public:
  explicit TWizardBackButton(fw::TComponent* owner);
  std::string ClassName() const override { return "TWizardBackButton"; }

 protected:
  void PageEventHook(TWizardCustomPage* page, bool& stop) override { RaisePageEvent(page, bkBack, stop); }
  void NavigateHook() override;
};

class TWizardNextButton : public TWizardBaseButton {
 public:
  explicit TWizardNextButton(fw::TComponent* owner);
  std::string ClassName() const override { return "TWizardNextButton"; }

 protected:
  void PageEventHook(TWizardCustomPage* page, bool& stop) override { RaisePageEvent(page, bkNext, stop); }
  void NavigateHook() override;
};

class TWizardFinishButton : public TWizardBaseButton {
 public:
  explicit TWizardFinishButton(fw::TComponent* owner);
  std::string ClassName() const override { return "TWizardFinishButton"; }

 protected:
  void PageEventHook(TWizardCustomPage* page, bool& stop) override { RaisePageEvent(page, bkFinish, stop); }
};

class TWizardCancelButton : public TWizardBaseButton {
 public:
  explicit TWizardCancelButton(fw::TComponent* owner);
  std::string ClassName() const override { return "TWizardCancelButton"; }

 protected:
  void PageEventHook(TWizardCustomPage* page, bool& stop) override { RaisePageEvent(page, bkCancel, stop); }
};

class TWizardHelpButton : public TWizardBaseButton {
 public:
  explicit TWizardHelpButton(fw::TComponent* owner);
  std::string ClassName() const override { return "TWizardHelpButton"; }
  // With a page help event: the usual sequence; else the help context.
  void Click() override;

 protected:
  void PageEventHook(TWizardCustomPage* page, bool& stop) override { RaisePageEvent(page, bkHelp, stop); }
};

}  // namespace ui
