#pragma once
// A page of the wizard: a window control that fills the wizard's page area,
// paints its header (and on the welcome page its side band), and raises the
// page and button events while it is the active page.
#include <memory>

#include "framework/controls/WinControl.h"
#include "ui/WizardImage.h"
#include "ui/WizardPageHeader.h"
#include "ui/WizardWaterMark.h"

namespace ui {

class TWizardCustomPage : public fw::TCustomControl {
 public:
  explicit TWizardCustomPage(fw::TComponent* owner);
  ~TWizardCustomPage() override;
  std::string ClassName() const override { return "TWizardCustomPage"; }

  TWizard* Wizard() const { return wizard_; }
  // Joins the page to a wizard's page list (leaving its old one first).
  void SetWizard(TWizard* wizard);
  void SetParent(fw::TWinControl* parent) override;
  // Position in the wizard's page list, -1 without a wizard.
  int IndexInWizard() const;

  TWizardPageHeader& Header() { return *header_; }
  TWizardPagePanel& Panel() { return *panel_; }
  TWizardImage& Image() { return *image_; }
  std::string Title() const { return header_->Title().Text(); }
  void SetTitle(const std::string& value) { header_->Title().SetText(value); }
  std::string Subtitle() const { return header_->Subtitle().Text(); }
  void SetSubtitle(const std::string& value) { header_->Subtitle().SetText(value); }

  TWizardButtonSet EnabledButtons() const { return enabled_buttons_; }
  void SetEnabledButtons(TWizardButtonSet value);
  TWizardButtonSet VisibleButtons() const { return visible_buttons_; }
  void SetVisibleButtons(TWizardButtonSet value);
  bool EnableJumpToPage() const { return enable_jump_to_page_; }
  void SetEnableJumpToPage(bool value) { enable_jump_to_page_ = value; }

  // Paints the page's own parts into area and takes their space from it.
  virtual void DrawPageParts(fw::TCanvas& canvas, fw::TRect& area);
  virtual void EnterPage(TWizardCustomPage* from_page);
  // Repaints at once, then raises OnPage.
  virtual void PageShown();
  virtual void ExitPage(TWizardCustomPage* to_page);
  virtual void SetButtonEnabled(TWizardButtonKind kind, bool enabled);

  // Runs the page-level event of a button kind (the buttons call this).
  void ButtonClick(TWizardButtonKind kind, bool& stop);
  bool HasButtonEvent(TWizardButtonKind kind) const;

  void Paint(fw::TCanvas& canvas) override;
  // The header's title and subtitle as texts, then the page's controls.
  void DescribeAccessible(fw::TAccessibleBuilder& out) override;
  void AdjustClientRect(fw::TRect& rect) const override;

  TWizardPaintPageEvent OnPaintPage;
  TWizardChangePageEvent OnEnterPage;
  fw::TNotifyEvent OnPage;
  TWizardChangePageEvent OnExitPage;
  TWizardPageClickEvent OnStartButtonClick;
  TWizardPageClickEvent OnLastButtonClick;
  TWizardPageClickEvent OnBackButtonClick;
  TWizardPageClickEvent OnNextButtonClick;
  TWizardPageClickEvent OnFinishButtonClick;
  TWizardPageClickEvent OnCancelButtonClick;
  TWizardPageClickEvent OnHelpButtonClick;

  // Help context number for the Help button (0: none).
  int HelpContext() const { return help_context_; }
  void SetHelpContext(int value) { help_context_ = value; }

 protected:
  void FontChanged() override;
  void EnabledChanged() override;
  void TextChanged() override;
  // Page events run only for an enabled page outside design mode.
  bool RaisesEvents() const;
  TWizardPageClickEvent* ButtonEvent(TWizardButtonKind kind);

 private:
  friend class TWizardPageList;
  bool IsActive() const;

  TWizard* wizard_ = nullptr;
  std::unique_ptr<TWizardPageHeader> header_;
  std::unique_ptr<TWizardImage> image_;
  std::unique_ptr<TWizardPagePanel> panel_;
  TWizardButtonSet enabled_buttons_ = kAllButtons;
  TWizardButtonSet visible_buttons_ = 44;
  bool enable_jump_to_page_ = true;
  bool painting_ = false;
  int help_context_ = 0;
};

class TWizardWelcomePage : public TWizardCustomPage {
 public:
  explicit TWizardWelcomePage(fw::TComponent* owner);
  std::string ClassName() const override { return "TWizardWelcomePage"; }
  TWizardWaterMark& WaterMark() { return *water_mark_; }
  void DrawPageParts(fw::TCanvas& canvas, fw::TRect& area) override;
  void AdjustClientRect(fw::TRect& rect) const override;

 private:
  std::unique_ptr<TWizardWaterMark> water_mark_;
};

class TWizardInteriorPage : public TWizardCustomPage {
 public:
  explicit TWizardInteriorPage(fw::TComponent* owner) : TWizardCustomPage(owner) {}
  std::string ClassName() const override { return "TWizardInteriorPage"; }
  void DrawPageParts(fw::TCanvas& canvas, fw::TRect& area) override;
};

}  // namespace ui
