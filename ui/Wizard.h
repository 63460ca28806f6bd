#pragma once
// The wizard control: an ordered list of pages shown one at a time above a
// bar of seven buttons, with the navigation operations and the exact event
// order of a page change.
#include <array>
#include <memory>

#include "framework/controls/WinControl.h"
#include "ui/WizardNavigateButton.h"
#include "ui/WizardPageList.h"
#include "ui/WizardTypes.h"

namespace ui {

class TImageList;
class TWizardButtonControl;

// An optional observer control that shows the route through the pages.
class TWizardRouteMap {
 public:
  virtual ~TWizardRouteMap() = default;
  virtual void PageInserted(TWizardCustomPage* page) = 0;
  virtual void PageRemoved(TWizardCustomPage* page) = 0;
  virtual void PageChanged(TWizardCustomPage* page) = 0;
  virtual void ActivePageChanged(TWizardCustomPage* page) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool value) = 0;
};

class TWizard : public fw::TCustomControl {
 public:
  explicit TWizard(fw::TComponent* owner);
  ~TWizard() override;
  std::string ClassName() const override { return "TWizard"; }

  const TWizardPageList& Pages() const { return pages_; }
  int PageCount() const { return pages_.Count(); }
  TWizardCustomPage* ActivePage() const { return active_page_; }
  // Ignored while loading, for a page of another wizard and for a disabled page.
  void SetActivePage(TWizardCustomPage* page);
  int ActiveIndex() const;

  bool AutoHideButtonBar() const { return auto_hide_button_bar_; }
  void SetAutoHideButtonBar(bool value);
  int ButtonBarHeight() const { return button_bar_height_; }
  void SetButtonBarHeight(int value);
  bool DefaultButtons() const { return default_buttons_; }
  void SetDefaultButtons(bool value);
  bool ShowDivider() const { return show_divider_; }
  void SetShowDivider(bool value);
  bool ShowRouteMap() const { return route_map_ && route_map_->Visible(); }
  void SetShowRouteMap(bool value);
  const TImageList* HeaderImages() const { return header_images_; }
  void SetHeaderImages(const TImageList* value);
  TWizardRouteMap* RouteMap() const { return route_map_; }
  void SetRouteMap(TWizardRouteMap* value) { route_map_ = value; }

  TWizardNavigateButton& ButtonStart() { return *navigate_[bkStart]; }
  TWizardNavigateButton& ButtonLast() { return *navigate_[bkLast]; }
  TWizardNavigateButton& ButtonBack() { return *navigate_[bkBack]; }
  TWizardNavigateButton& ButtonNext() { return *navigate_[bkNext]; }
  TWizardNavigateButton& ButtonFinish() { return *navigate_[bkFinish]; }
  TWizardNavigateButton& ButtonCancel() { return *navigate_[bkCancel]; }
  TWizardNavigateButton& ButtonHelp() { return *navigate_[bkHelp]; }
  TWizardButtonControl* Button(TWizardButtonKind kind) const { return buttons_[kind]; }

  // Navigation.
  TWizardCustomPage* FindPageFrom(int from, int step, bool skip_disabled) const;
  TWizardCustomPage* FindJumpTarget(int from, int step, bool skip_disabled) const;
  bool IsFirstEnabledPage(const TWizardCustomPage* page, bool skip_disabled) const;
  // EWizardError when the pages belong to different wizards.
  bool IsMovingForward(const TWizardCustomPage* from_page, const TWizardCustomPage* to_page) const;
  void SelectFirstPage();
  void SelectLastPage();
  void SelectNextPage();
  void SelectPriorPage();

  // Button bar.
  void RefreshButtonStates();
  void LayOutButtons();

  // Page registration (the pages call these).
  void InsertPage(TWizardCustomPage* page);
  void DetachPage(TWizardCustomPage* page);
  // Takes a page out quietly (while the form goes down).
  void ForgetPage(TWizardCustomPage* page);
  void PageEnabledChanged(TWizardCustomPage* page);
  void NotifyRouteMapPageChanged(TWizardCustomPage* page);

  void ShowControl(fw::TControl* control) override;
  void Paint(fw::TCanvas& canvas) override;
  void ColorChanged() override;
  void AdjustClientRect(fw::TRect& rect) const override;

  // The class of a kind's button.
  virtual TWizardButtonControl* CreateButton(TWizardButtonKind kind);

  // Wizard-level button events (the buttons' own click events).
  fw::TNotifyEvent& OnButtonClick(TWizardButtonKind kind);
  void SetOnStartButtonClick(fw::TNotifyEvent e) { OnButtonClick(bkStart) = std::move(e); }
  void SetOnLastButtonClick(fw::TNotifyEvent e) { OnButtonClick(bkLast) = std::move(e); }
  void SetOnBackButtonClick(fw::TNotifyEvent e) { OnButtonClick(bkBack) = std::move(e); }
  void SetOnNextButtonClick(fw::TNotifyEvent e) { OnButtonClick(bkNext) = std::move(e); }
  void SetOnFinishButtonClick(fw::TNotifyEvent e) { OnButtonClick(bkFinish) = std::move(e); }
  void SetOnCancelButtonClick(fw::TNotifyEvent e) { OnButtonClick(bkCancel) = std::move(e); }
  void SetOnHelpButtonClick(fw::TNotifyEvent e) { OnButtonClick(bkHelp) = std::move(e); }

  TWizardSelectPageEvent OnSelectFirstPage;
  TWizardSelectPageEvent OnSelectLastPage;
  TWizardSelectPageEvent OnSelectNextPage;
  TWizardSelectPageEvent OnSelectPriorPage;
  fw::TNotifyEvent OnActivePageChanged;
  TWizardChangingPageEvent OnActivePageChanging;
  // The application's help system: shows a help context number.
  std::function<void(int context)> OnHelpContext;

 protected:
  void Loaded() override;
  void Resize() override;

 private:
  bool Designing() const { return (ComponentState() & fw::csDesigning) != 0; }
  void SelectPage(TWizardCustomPage* page, const TWizardSelectPageEvent& event);
  void ChangePage(TWizardCustomPage* page);
  void RescueFocus(fw::TCustomForm* form);
  void FocusNewPage(fw::TCustomForm* form, TWizardCustomPage* page);
  void AutoHideBar();
  void PlaceButton(TWizardButtonKind kind, TWizardButtonSet visible, int top, int& x, int gap);

  TWizardPageList pages_;
  TWizardCustomPage* active_page_ = nullptr;
  bool auto_hide_button_bar_ = true;
  int button_bar_height_ = kDefaultButtonBarHeight;
  bool default_buttons_ = true;
  bool show_divider_ = true;
  const TImageList* header_images_ = nullptr;
  TWizardRouteMap* route_map_ = nullptr;
  std::array<TWizardButtonControl*, kWizardButtonKindCount> buttons_{};
  std::array<std::unique_ptr<TWizardNavigateButton>, kWizardButtonKindCount> navigate_;
};

}  // namespace ui
