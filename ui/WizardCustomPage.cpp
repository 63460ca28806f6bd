/*
 * Implements the wizard page, which owns its header, image and panel parts. The page joins a
 * wizard's page list through SetWizard, also when it is parented to a wizard. It passes its button
 * sets, enabled state, font and text changes on to the wizard. EnterPage, PageShown and ExitPage
 * fire their handlers only while the page is enabled and not in design mode. Paint fills the page,
 * lets DrawPageParts draw and take the space of the header (and, on welcome pages, the watermark),
 * then lets OnPaintPage or the image and panel fill the rest.
 */
#include "ui/WizardCustomPage.h"

#include "framework/controls/AccessibleTree.h"
#include "framework/controls/CustomForm.h"
#include "ui/Wizard.h"

namespace ui {

TWizardCustomPage::TWizardCustomPage(fw::TComponent* owner)
    : fw::TCustomControl(owner),
      header_(std::make_unique<TWizardPageHeader>()),
      image_(std::make_unique<TWizardImage>()),
      panel_(std::make_unique<TWizardPagePanel>()) {
  // Attaching binds these parts to this page, so their changes invalidate it; the image reports
  // its changes through the OnChange lambda instead.
  header_->Attach(this);
  panel_->Attach(this);
  image_->OnChange = [this] { Invalidate(); };
  SetAlign(fw::alClient);
  SetVisible(false);
  SetColor(fw::clBtnFace);
  // Every pixel is painted here; nothing behind the page needs painting.
  SetOpaque(true);
}

TWizardCustomPage::~TWizardCustomPage() {
  if (wizard_) {
    // While the form goes down no page events run (closing runs no handler).
    bool quiet = (Owner() && Owner()->IsDestroying()) || wizard_->IsDestroying();
    if (quiet) {
      // During teardown the page is only dropped from the list through ForgetPage; a normal
      // deletion uses DetachPage, the same call SetWizard uses to leave a wizard.
      wizard_->ForgetPage(this);
    } else {
      wizard_->DetachPage(this);
    }
    wizard_ = nullptr;
  }
}

void TWizardCustomPage::SetWizard(TWizard* wizard) {
  if (wizard == wizard_) return;
  // The page leaves its old wizard before the parent changes, and joins the new one only after
  // that wizard has become its parent.
  if (wizard_) wizard_->DetachPage(this);
  wizard_ = wizard;
  fw::TCustomControl::SetParent(wizard);
  if (wizard_) wizard_->InsertPage(this);
}

void TWizardCustomPage::SetParent(fw::TWinControl* parent) {
  // Only a wizard other than the current one goes through SetWizard; any other parent, nullptr
  // included, just reparents and keeps wizard_.
  if (auto* wizard = dynamic_cast<TWizard*>(parent); wizard && wizard != wizard_) {
    SetWizard(wizard);
    return;
  }
  fw::TCustomControl::SetParent(parent);
}

int TWizardCustomPage::IndexInWizard() const { return wizard_ ? wizard_->Pages().IndexOf(this) : -1; }

bool TWizardCustomPage::IsActive() const { return wizard_ && wizard_->ActivePage() == this; }

void TWizardCustomPage::SetEnabledButtons(TWizardButtonSet value) {
  if (value == enabled_buttons_) return;
  enabled_buttons_ = value;
  // Only a change on the active page makes the wizard refresh its button states.
  if (IsActive()) wizard_->RefreshButtonStates();
}

void TWizardCustomPage::SetVisibleButtons(TWizardButtonSet value) {
  if (value == visible_buttons_) return;
  visible_buttons_ = value;
  if (!IsActive()) return;
  // With AutoHideButtonBar on, an empty visible set collapses the bar to height 0, and any other
  // set restores kDefaultButtonBarHeight.
  if (wizard_->AutoHideButtonBar()) wizard_->SetButtonBarHeight(value != 0 ? kDefaultButtonBarHeight : 0);
  Invalidate();
}

bool TWizardCustomPage::RaisesEvents() const {
  return Enabled() && (ComponentState() & fw::csDesigning) == 0;
}

void TWizardCustomPage::DrawPageParts(fw::TCanvas&, fw::TRect&) {}

void TWizardCustomPage::EnterPage(TWizardCustomPage* from_page) {
  if (OnEnterPage && RaisesEvents()) OnEnterPage(this, from_page);
}

void TWizardCustomPage::PageShown() {
  Repaint();
  if (OnPage && RaisesEvents()) OnPage(this);
}

void TWizardCustomPage::ExitPage(TWizardCustomPage* to_page) {
  if (OnExitPage && RaisesEvents()) OnExitPage(this, to_page);
}

void TWizardCustomPage::SetButtonEnabled(TWizardButtonKind kind, bool enabled) {
  // When the bit already matches enabled, nothing changes and no notification is sent.
  if (HasButton(enabled_buttons_, kind) == enabled) return;
  SetEnabledButtons(WithButton(enabled_buttons_, kind, enabled));
}

TWizardPageClickEvent* TWizardCustomPage::ButtonEvent(TWizardButtonKind kind) {
  switch (kind) {
    case bkStart: return &OnStartButtonClick;
    case bkLast: return &OnLastButtonClick;
    case bkBack: return &OnBackButtonClick;
    case bkNext: return &OnNextButtonClick;
    case bkFinish: return &OnFinishButtonClick;
    case bkCancel: return &OnCancelButtonClick;
    case bkHelp: return &OnHelpButtonClick;
  }
  return nullptr;
}

bool TWizardCustomPage::HasButtonEvent(TWizardButtonKind kind) const {
  return static_cast<bool>(*const_cast<TWizardCustomPage*>(this)->ButtonEvent(kind));
}

void TWizardCustomPage::ButtonClick(TWizardButtonKind kind, bool& stop) {
  TWizardPageClickEvent* event = ButtonEvent(kind);
  // An unassigned handler leaves stop untouched, so the button goes on with its click and
  // navigation.
  if (event && *event) (*event)(this, stop);
}

void TWizardCustomPage::Paint(fw::TCanvas& canvas) {
  if (painting_) return;  // a paint arriving while this page paints is dropped
  painting_ = true;
  // The guard resets painting_ on every exit, including the early return after OnPaintPage and a
  // handler that throws.
  struct ClearFlag {
    bool& flag;
    ~ClearFlag() { flag = false; }
  } clear{painting_};
  fw::TRect area = ClientRect();
  canvas.Brush().Style = fw::TBrushStyle::bsSolid;
  canvas.Brush().Color = Color();
  canvas.FillRect(area);
  // DrawPageParts shrinks area by what it drew, so the later drawing stays out of the header.
  DrawPageParts(canvas, area);
  if (OnPaintPage) {
    // The handler gets a canvas in a known state, not the titles' leftovers.
    canvas.Brush().Style = fw::TBrushStyle::bsSolid;
    canvas.Brush().Color = Color();
    OnPaintPage(this, canvas, area);
    // An OnPaintPage handler replaces the image and panel drawing entirely.
    return;
  }
  image_->Draw(canvas, area);
  panel_->DrawInto(canvas, area);
}

void TWizardCustomPage::AdjustClientRect(fw::TRect& rect) const {
  // Child controls lose only the header's height; with the header hidden they get the whole page.
  if (header_->Visible()) rect.Top += header_->Height();
}

void TWizardCustomPage::FontChanged() {
  fw::TCustomControl::FontChanged();
  header_->PageFontChanged();
}

void TWizardCustomPage::EnabledChanged() {
  fw::TCustomControl::EnabledChanged();
  if (wizard_) wizard_->PageEnabledChanged(this);
}

void TWizardCustomPage::TextChanged() {
  fw::TCustomControl::TextChanged();
  if (wizard_) wizard_->NotifyRouteMapPageChanged(this);
}

TWizardWelcomePage::TWizardWelcomePage(fw::TComponent* owner)
    : TWizardCustomPage(owner), water_mark_(std::make_unique<TWizardWaterMark>()) {
  water_mark_->Attach(this);
  SetTitle("Welcome");
  SetColor(fw::clWindow);
}

void TWizardWelcomePage::DrawPageParts(fw::TCanvas& canvas, fw::TRect& area) {
  // The watermark draws and takes its space first, so the header draws in the area that remains.
  water_mark_->DrawInto(canvas, area);
  Header().DrawInto(canvas, area);
}

void TWizardWelcomePage::AdjustClientRect(fw::TRect& rect) const {
  TWizardCustomPage::AdjustClientRect(rect);
  if (!water_mark_->Visible()) return;
  // Any alignment other than alLeft puts the band on the right.
  if (water_mark_->Align() == alLeft) {
    rect.Left += water_mark_->Width();
  } else {
    rect.Right -= water_mark_->Width();
  }
}

void TWizardInteriorPage::DrawPageParts(fw::TCanvas& canvas, fw::TRect& area) { Header().DrawInto(canvas, area); }

void TWizardCustomPage::DescribeAccessible(fw::TAccessibleBuilder& out) {
  if (header_->Visible()) {
    for (const TWizardPageTitle* title : {&header_->Title(), &header_->Subtitle()}) {
      // Hidden or empty titles get no element, and both titles use the full header strip as their
      // bounds.
      if (!title->Visible() || title->Text().empty()) continue;
      fw::TAccessibleElement text;
      text.role = fw::TAccessibleRole::StaticText;
      text.name = title->Text();
      // Only the unavailable bit of the page's common state passes to the title texts.
      text.state = out.CommonState(*this) & fw::asUnavailable;
      text.bounds = fw::Rect(0, 0, Width(), header_->Height());
      out.Add(*this, std::move(text));
    }
  }
  fw::TWinControl::DescribeAccessible(out);
}

}  // namespace ui
