/*
 * Keeps an ordered list of pages with at most one active page, a bar of one button per kind, and
 * an optional route map that is told of every insert, removal, page change and switch. Pages
 * register through InsertPage, DetachPage and ForgetPage. Navigation finds a target with
 * FindPageFrom or FindJumpTarget, fires the matching select event in SelectPage, and SetActivePage
 * filters it before ChangePage runs the ordered switch. After each switch the bar is either
 * auto-hidden or laid out and refreshed. button_bar_height_ is shared by Paint, AdjustClientRect
 * and LayOutButtons, which all treat a height of 25 or less as no bar.
 */
#include "ui/Wizard.h"

#include "framework/controls/CustomForm.h"
#include "ui/WizardButtons.h"
#include "ui/WizardCommon.h"
#include "ui/WizardCustomPage.h"

namespace ui {

TWizard::TWizard(fw::TComponent* owner) : fw::TCustomControl(owner), pages_(this) {
  SetAlign(fw::alClient);
  SetWantKeys(fw::wkArrows);
  SetOpaque(true);  // Paint fills it all while it has a colour
  // buttons_ and navigate_ are both indexed by kind, so slot k holds a kind's button control and
  // the navigate wrapper around that same control.
  for (int k = 0; k < kWizardButtonKindCount; ++k) {
    auto kind = static_cast<TWizardButtonKind>(k);
    TWizardButtonControl* button = CreateButton(kind);
    button->SetHeight(kButtonHeight);
    button->SetParent(this);
    button->SetWizard(this);
    buttons_[k] = button;
    navigate_[k] = std::make_unique<TWizardNavigateButton>(button);
  }
}

TWizard::~TWizard() {
  // The buttons are unlinked from the wizard before the pages go, so a button can no longer reach
  // this wizard while it is being torn down.
  for (TWizardButtonControl* button : buttons_) button->SetWizard(nullptr);
  // Pages that outlive the wizard raise no wizard behaviour.
  while (pages_.Count() > 0) pages_.Delete(pages_.Count() - 1);
  active_page_ = nullptr;
}

TWizardButtonControl* TWizard::CreateButton(TWizardButtonKind kind) {
  switch (kind) {
    case bkStart: return fw::Create<TWizardStartButton>(this);
    case bkLast: return fw::Create<TWizardLastButton>(this);
    case bkBack: return fw::Create<TWizardBackButton>(this);
    case bkNext: return fw::Create<TWizardNextButton>(this);
    case bkFinish: return fw::Create<TWizardFinishButton>(this);
    case bkCancel: return fw::Create<TWizardCancelButton>(this);
    case bkHelp: return fw::Create<TWizardHelpButton>(this);
  }
  // Reached only for a kind value outside the listed ones; it gives a plain button.
  return fw::Create<TWizardButtonControl>(this);
}

// Returns a reference, so the SetOn...ButtonClick setters write straight into the button's own
// OnClick. kind must lie below kWizardButtonKindCount.
fw::TNotifyEvent& TWizard::OnButtonClick(TWizardButtonKind kind) { return buttons_[kind]->OnClick; }

// ---- Page registration ----

void TWizard::InsertPage(TWizardCustomPage* page) {
  pages_.Add(page);
  if (route_map_) route_map_->PageInserted(page);
}

void TWizard::DetachPage(TWizardCustomPage* page) {
  // The replacement is found before the page leaves the list, because IndexInWizard needs the page
  // still in place. In design mode the search wraps, so a lone page finds itself (from 0, +1 gives
  // 1, which wraps to 0), and the next line clears that.
  TWizardCustomPage* next = active_page_;
  if (page == active_page_) next = FindPageFrom(page->IndexInWizard(), +1, !Designing());
  if (next == page) next = nullptr;
  if (route_map_) route_map_->PageRemoved(page);
  int index = pages_.IndexOf(page);
  if (index >= 0) pages_.Delete(index);
  SetActivePage(next);
  // A page that left while loading (no change runs then) must not stay active.
  if (active_page_ == page) active_page_ = nullptr;
}

// Unlike DetachPage, this runs no page change and fires no page events. A page that was active
// simply leaves no active page.
void TWizard::ForgetPage(TWizardCustomPage* page) {
  if (route_map_) route_map_->PageRemoved(page);
  int index = pages_.IndexOf(page);
  if (index >= 0) pages_.Delete(index);
  if (active_page_ == page) active_page_ = nullptr;
}

void TWizard::PageEnabledChanged(TWizardCustomPage* page) {
  // Outside design mode a disabled active page gives way to the next enabled page, then the
  // previous one. With neither, ChangePage(nullptr) leaves the wizard with no page. The route map
  // hears of the change in every case.
  if (page == active_page_ && !page->Enabled() && !Designing()) {
    int index = page->IndexInWizard();
    TWizardCustomPage* next = FindPageFrom(index, +1, true);
    if (!next) next = FindPageFrom(index, -1, true);
    if (next) {
      SetActivePage(next);
    } else {
      ChangePage(nullptr);
    }
  }
  NotifyRouteMapPageChanged(page);
}

void TWizard::NotifyRouteMapPageChanged(TWizardCustomPage* page) {
  if (route_map_) route_map_->PageChanged(page);
}

// ---- Navigation ----

int TWizard::ActiveIndex() const { return active_page_ ? active_page_->IndexInWizard() : -1; }

// The search starts one step past from, so from -1 begins at page 0 and from Count() begins at the
// last page. For example, with four pages, from 1 and +1, and page 2 disabled with skipping on, it
// returns page 3. From 3 it returns null outside design mode, but wraps to page 0 while designing.
TWizardCustomPage* TWizard::FindPageFrom(int from, int step, bool skip_disabled) const {
  if (step == 0) return nullptr;  // a caller's mistake; never loop on it
  const int count = pages_.Count();
  int index = from;
  while (true) {
    index += step;
    if (Designing() && count > 0) {
      if (index < 0) index = count - 1;
      if (index >= count) index = 0;
    }
    if (index < 0 || index >= count) return nullptr;
    TWizardCustomPage* page = pages_.Items(index);
    if (!(skip_disabled && !page->Enabled())) return page;
    if (index == from) return nullptr;  // wrapped once round in design mode
  }
}

TWizardCustomPage* TWizard::FindJumpTarget(int from, int step, bool skip_disabled) const {
  // For example, if the next page has EnableJumpToPage off, the search runs again from that page,
  // and its result is returned whatever its own EnableJumpToPage says.
  TWizardCustomPage* page = FindPageFrom(from, step, skip_disabled);
  // Steps over one page that may not be jumped to, not over a second.
  if (page && !page->EnableJumpToPage()) page = FindPageFrom(page->IndexInWizard(), step, skip_disabled);
  return page;
}

bool TWizard::IsFirstEnabledPage(const TWizardCustomPage* page, bool skip_disabled) const {
  TWizardCustomPage* first = FindPageFrom(-1, +1, skip_disabled);
  // Also true when no page qualifies at all, so an empty or fully disabled wizard counts any page
  // as first.
  return !first || first == page;
}

bool TWizard::IsMovingForward(const TWizardCustomPage* from_page, const TWizardCustomPage* to_page) const {
  if (from_page && to_page && from_page->Wizard() != to_page->Wizard())
    throw EWizardError("The pages belong to another wizard");
  // No current page counts as forward; a null target with a current page counts as backward.
  if (!from_page) return true;
  return to_page && from_page->IndexInWizard() < to_page->IndexInWizard();
}

void TWizard::SelectPage(TWizardCustomPage* page, const TWizardSelectPageEvent& event) {
  if (!page) return;
  // The handler sees the current page and the chosen target before anything changes. It gets the
  // target by value, so it cannot redirect the selection.
  if (event && !Designing()) event(this, active_page_, page);
  if (page) SetActivePage(page);
}

void TWizard::SelectFirstPage() { SelectPage(FindJumpTarget(-1, +1, !Designing()), OnSelectFirstPage); }

void TWizard::SelectLastPage() { SelectPage(FindJumpTarget(pages_.Count(), -1, !Designing()), OnSelectLastPage); }

void TWizard::SelectNextPage() { SelectPage(FindJumpTarget(ActiveIndex(), +1, !Designing()), OnSelectNextPage); }

void TWizard::SelectPriorPage() { SelectPage(FindJumpTarget(ActiveIndex(), -1, !Designing()), OnSelectPriorPage); }

void TWizard::SetActivePage(TWizardCustomPage* page) {
  if (IsLoading()) return;
  // Outside design mode a disabled page is refused here. ChangePage itself would substitute a
  // neighbour instead.
  if (page && (page->Wizard() != this || (!Designing() && !page->Enabled()))) return;
  ChangePage(page);
}

void TWizard::ShowControl(fw::TControl* control) {
  // Showing one of this wizard's pages makes it the active page instead of only making it visible.
  if (auto* page = dynamic_cast<TWizardCustomPage*>(control); page && page->Wizard() == this) SetActivePage(page);
}

// The order of these steps is what the pages' handlers rely on: the old
// page's exit before the new page's enter, both before OnPage, and the
// active page switching only after both.
void TWizard::ChangePage(TWizardCustomPage* page) {
  if (page == active_page_) return;
  if (OnActivePageChanging) {
    OnActivePageChanging(this, page);
    // The changing handler may itself switch pages. If that already reached the target, the rest
    // of the switch is skipped.
    if (page == active_page_) return;
  }
  fw::TCustomForm* form = ParentForm();
  TWizardCustomPage* old_page = active_page_;
  // Focus inside the old page moves onto the page itself before the page is hidden.
  if (form && old_page) RescueFocus(form);
  if (old_page) {
    old_page->ExitPage(page);
    old_page->SetVisible(false);
  }
  if (page && !page->Enabled() && !Designing())
    page = FindPageFrom(ActiveIndex(), IsMovingForward(old_page, page) ? +1 : -1, true);
  if (page) {
    page->EnterPage(old_page);
    page->BringToFront();
    // Made visible directly: Show() would ask this wizard to activate it again.
    page->SetVisible(true);
    if (form) FocusNewPage(form, page);
  }
  // active_page_ changes only after both ExitPage and EnterPage have run, so inside those calls
  // ActivePage() still returns the old page.
  active_page_ = page;
  if (route_map_) route_map_->ActivePageChanged(page);
  if (auto_hide_button_bar_) {
    AutoHideBar();
  } else {
    // Without auto-hide the buttons still follow the new page.
    LayOutButtons();
    RefreshButtonStates();
  }
  // This runs only when the form's focus landed on the page itself, not on the wizard.
  if (form && active_page_ && form->ActiveControl() == active_page_) {
    active_page_->SelectFirst();
    active_page_->PageShown();
  }
  if (OnActivePageChanged) OnActivePageChanged(this);
}

void TWizard::RescueFocus(fw::TCustomForm* form) {
  fw::TWinControl* focused = form->ActiveControl();
  if (focused && active_page_->ContainsControl(focused) && active_page_->CanFocus())
    form->SetFocusedControl(active_page_);
}

void TWizard::FocusNewPage(fw::TCustomForm* form, TWizardCustomPage* page) {
  if (page->CanFocus()) {
    form->SetFocusedControl(page);
  } else if (CanFocus()) {
    form->SetFocusedControl(this);
  }
}

void TWizard::AutoHideBar() {
  // With no page the bar stays. SetButtonBarHeight refreshes the button states even when the
  // height is unchanged.
  bool show = !active_page_ || active_page_->VisibleButtons() != 0;
  SetButtonBarHeight(show ? kDefaultButtonBarHeight : 0);
}

// ---- Button bar ----

void TWizard::SetAutoHideButtonBar(bool value) {
  if (value == auto_hide_button_bar_) return;
  auto_hide_button_bar_ = value;
  LayOutButtons();
  RefreshButtonStates();
}

void TWizard::SetButtonBarHeight(int value) {
  if (value != button_bar_height_) {
    button_bar_height_ = value;
    Realign();
    LayOutButtons();
    Invalidate();
  }
  // Called outside the height check, so the buttons are refreshed on every call.
  RefreshButtonStates();
}

void TWizard::SetDefaultButtons(bool value) {
  if (value == default_buttons_) return;
  default_buttons_ = value;
  RefreshButtonStates();
}

void TWizard::SetShowDivider(bool value) {
  if (value == show_divider_) return;
  show_divider_ = value;
  Invalidate();
}

void TWizard::SetShowRouteMap(bool value) {
  if (route_map_) route_map_->SetVisible(value);
}

void TWizard::SetHeaderImages(const TImageList* value) {
  header_images_ = value;
  if (active_page_) active_page_->Invalidate();
}

void TWizard::RefreshButtonStates() {
  if (!Parent()) return;
  // With no active page only Cancel is enabled, and Back, Next and Cancel are visible.
  TWizardButtonSet enabled = ButtonBit(bkCancel);
  TWizardButtonSet visible = ButtonBit(bkBack) | ButtonBit(bkNext) | ButtonBit(bkCancel);
  if (active_page_) {
    // There is nothing to go back to from the first enabled page.
    if (IsFirstEnabledPage(active_page_, true)) active_page_->SetButtonEnabled(bkBack, false);
    enabled = active_page_->EnabledButtons();
    visible = active_page_->VisibleButtons();
  }
  for (int k = 0; k < kWizardButtonKindCount; ++k) {
    auto kind = static_cast<TWizardButtonKind>(k);
    buttons_[k]->SetVisible(HasButton(visible, kind));
    buttons_[k]->SetEnabled(HasButton(enabled, kind));
  }
  auto shown = [&](TWizardButtonKind kind) { return HasButton(visible, kind) && HasButton(enabled, kind); };
  // Next takes the default role when it is both visible and enabled; Finish gets it only when Next
  // does not qualify.
  if (shown(bkNext)) {
    buttons_[bkNext]->SetDefault(default_buttons_);
  } else if (shown(bkFinish)) {
    buttons_[bkFinish]->SetDefault(default_buttons_);
  }
}

void TWizard::PlaceButton(TWizardButtonKind kind, TWizardButtonSet visible, int top, int& x, int gap) {
  if (!HasButton(visible, kind)) return;
  TWizardButtonControl* button = buttons_[kind];
  const int width = button->Width();
  // Right-side buttons step x left before they are placed, and left-side buttons step it right
  // after. For example, x=492 with width 75 places the button at 417, and a gap of -10 leaves x at
  // 407.
  if (button->Side() == alRight) x -= width;
  button->SetBounds(x, top, width, kButtonHeight);
  if (button->Side() == alLeft) x += width;
  x += gap;
}

void TWizard::LayOutButtons() {
  if (!Parent()) return;
  // A bar of 25 or less is treated as hidden, the same threshold Paint and AdjustClientRect use,
  // so the buttons collapse to zero height.
  if (button_bar_height_ < 26) {
    for (TWizardButtonControl* button : buttons_) button->SetBounds(0, 0, button->Width(), 0);
    return;
  }
  TWizardButtonSet visible = active_page_ ? active_page_->VisibleButtons()
                                          : ButtonBit(bkBack) | ButtonBit(bkNext) | ButtonBit(bkCancel);
  const fw::TRect client = ClientRect();
  const int top = client.Bottom - button_bar_height_ + 10;
  int x = client.Left + 8;
  PlaceButton(bkHelp, visible, top, x, 10);
  PlaceButton(bkStart, visible, top, x, 1);
  PlaceButton(bkLast, visible, top, x, 0);
  x = client.Right - 8;
  const bool both = HasButton(visible, bkNext) && HasButton(visible, bkFinish);
  // With both Next and Finish visible, from the right edge this gives Cancel, 1 px, Finish, 10 px,
  // Next, 2 px, Back. Otherwise Cancel is followed by a 10 px gap.
  PlaceButton(bkCancel, visible, top, x, both ? -1 : -10);
  PlaceButton(bkFinish, visible, top, x, both ? -10 : -1);
  PlaceButton(bkNext, visible, top, x, -2);
  PlaceButton(bkBack, visible, top, x, 0);
}

// ---- Painting and layout ----

void TWizard::Paint(fw::TCanvas& canvas) {
  const fw::TRect client = ClientRect();
  if (Color() != fw::clNone) {
    canvas.Brush().Style = fw::TBrushStyle::bsSolid;
    canvas.Brush().Color = Color();
    canvas.FillRect(client);
  }
  // The etched divider runs along the top edge of the bar.
  if (button_bar_height_ > 25 && show_divider_) {
    fw::TRect bar = fw::Rect(client.Left, client.Bottom - button_bar_height_, client.Right, client.Bottom);
    fw::TRect inner;
    DrawEtchedEdges(canvas, bar, kEtchedStyle, inner, esTop);
  }
}

void TWizard::ColorChanged() {
  fw::TCustomControl::ColorChanged();
  // The control is opaque only while it has a colour, matching the fill in Paint.
  SetOpaque(Color() != fw::clNone);
}

void TWizard::AdjustClientRect(fw::TRect& rect) const {
  // The pages' area loses the bar's height only while the bar is shown.
  if (button_bar_height_ > 25) rect.Bottom -= button_bar_height_;
}

void TWizard::Loaded() {
  fw::TCustomControl::Loaded();
  LayOutButtons();
  // A first page is chosen only now, because SetActivePage ignores every call while loading.
  if (pages_.Count() > 0) SelectFirstPage();
}

void TWizard::Resize() {
  fw::TCustomControl::Resize();
  LayOutButtons();
}

}  // namespace ui
