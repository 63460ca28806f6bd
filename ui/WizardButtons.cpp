/*
 * Implements the wizard's buttons. A base control stores its wizard and the side of the bar it
 * sits on, and it lays the bar out again when it is shown or hidden. Each kind of button has its
 * own class, and that class's constructor sets the caption, visibility, enabled state, anchors and
 * width. On a click, the active page's event for that kind runs first and may set stop; only if
 * stop stays false do the framework click and then the kind's navigation hook run. Finish and
 * Cancel keep the empty navigation hook.
 */
#include "ui/WizardButtons.h"

#include "framework/controls/CustomForm.h"
#include "ui/Wizard.h"
#include "ui/WizardCustomPage.h"

namespace ui {

TWizardButtonControl::TWizardButtonControl(fw::TComponent* owner) : fw::TBitBtn(owner) {
  SetKind(fw::TBitBtnKind::bkCustom);
  SetAnchors(fw::akRight | fw::akBottom);
}

void TWizardButtonControl::VisibleChanged() {
  fw::TBitBtn::VisibleChanged();
  // wizard_ stays null until SetWizard is called, so the visibility change made by Setup in a
  // constructor lays nothing out.
  if (wizard_) wizard_->LayOutButtons();
}

void TWizardButtonControl::Setup(const char* caption, bool visible, bool enabled, fw::TAnchors anchors,
                                 int width, TWizardLeftRight side) {
  SetCaption(caption);
  SetVisible(visible);
  SetEnabled(enabled);
  SetAnchors(anchors);
  SetWidth(width);
  side_ = side;
}

void TWizardBaseButton::Click() {
  TWizard* wizard = Wizard();
  if (!wizard) return;
  bool stop = false;
  // Without an active page no page event runs and stop stays false, so the click and the
  // navigation still go ahead.
  if (TWizardCustomPage* page = wizard->ActivePage()) PageEventHook(page, stop);
  if (stop) return;
  // The framework click comes before the navigation hook, and it runs only when no page handler
  // set stop.
  fw::TBitBtn::Click();
  NavigateHook();
}

void TWizardBaseButton::RaisePageEvent(TWizardCustomPage* page, TWizardButtonKind kind, bool& stop) {
  page->ButtonClick(kind, stop);
}

TWizardStartButton::TWizardStartButton(fw::TComponent* owner) : TWizardBaseButton(owner) {
  Setup("To &Start Page", false, true, fw::akLeft | fw::akBottom, 85, alLeft);
}

void TWizardStartButton::NavigateHook() { Wizard()->SelectFirstPage(); }

TWizardLastButton::TWizardLastButton(fw::TComponent* owner) : TWizardBaseButton(owner) {
  Setup("To &Last Page", false, true, fw::akLeft | fw::akBottom, 85, alLeft);
}

void TWizardLastButton::NavigateHook() { Wizard()->SelectLastPage(); }

TWizardBackButton::TWizardBackButton(fw::TComponent* owner) : TWizardBaseButton(owner) {
  Setup("< &Back", true, false, fw::akRight | fw::akBottom, 75, alRight);
}

void TWizardBackButton::NavigateHook() { Wizard()->SelectPriorPage(); }

TWizardNextButton::TWizardNextButton(fw::TComponent* owner) : TWizardBaseButton(owner) {
  Setup("&Next >", true, false, fw::akRight | fw::akBottom, 75, alRight);
}

void TWizardNextButton::NavigateHook() { Wizard()->SelectNextPage(); }

TWizardFinishButton::TWizardFinishButton(fw::TComponent* owner) : TWizardBaseButton(owner) {
  Setup("&Finish", false, true, fw::akRight | fw::akBottom, 75, alRight);
}

TWizardCancelButton::TWizardCancelButton(fw::TComponent* owner) : TWizardBaseButton(owner) {
  Setup("Cancel", true, true, fw::akRight | fw::akBottom, 75, alRight);
  // Beyond the common defaults, Cancel gets the cancel flag and mrCancel as its modal result; it
  // has no navigation hook.
  SetCancel(true);
  SetModalResult(fw::mrCancel);
}

TWizardHelpButton::TWizardHelpButton(fw::TComponent* owner) : TWizardBaseButton(owner) {
  Setup("&Help", false, true, fw::akLeft | fw::akBottom, 75, alLeft);
}

void TWizardHelpButton::Click() {
  TWizard* wizard = Wizard();
  TWizardCustomPage* page = wizard ? wizard->ActivePage() : nullptr;
  // A page that handles Help gets the ordinary sequence of page event, framework click and empty
  // navigation; any other case goes by the page's context number.
  if (page && page->HasButtonEvent(bkHelp)) {
    TWizardBaseButton::Click();
    return;
  }
  // Forms of this framework carry no help context, so without a page it is 0.
  int context = page ? page->HelpContext() : 0;
  // A zero context, no wizard or no OnHelpContext handler makes the click do nothing; for example,
  // a page context of 120 calls OnHelpContext(120).
  if (context != 0 && wizard && wizard->OnHelpContext) wizard->OnHelpContext(context);
}

}  // namespace ui
