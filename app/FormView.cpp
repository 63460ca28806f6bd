/*
 * Carries out the upgrade view's operations on TForm1. It maps each TViewControl and TViewOption
 * to a field of the form, and forwards wizard, progress, message-box, busy and paint calls to the
 * form or the application object. It also holds the firmware folder, pin and log path, which tests
 * can replace. The support log is created by the first Log call and written after every line.
 */
#include "app/FormView.h"

#include "app/BuildInfo.h"
#include "app/SupportLog.h"
#include "app/UpgradeForm.h"
#include "framework/app/Application.h"
#include "framework/controls/MessageBox.h"
#include "framework/platform/Shell.h"
#include "framework/platform/Socket.h"

TFormView::TFormView(TForm1& form) : form_(form) {}

TFormView::~TFormView() = default;

// Returns nullptr for a value without a case, and the setters below use the result unchecked, so
// every control that is passed in must be listed here.
fw::TControl* TFormView::Control(TViewControl control) const {
  switch (control) {
    case TViewControl::Label5: return form_.Label5;
    case TViewControl::Label6: return form_.Label6;
    case TViewControl::Label9: return form_.Label9;
    case TViewControl::Label11: return form_.Label11;
    case TViewControl::Label12: return form_.Label12;
    case TViewControl::Label16: return form_.Label16;
    case TViewControl::Label17: return form_.Label17;
    case TViewControl::Label18: return form_.Label18;
    case TViewControl::Edit1: return form_.Edit1;
    case TViewControl::Memo1: return form_.Memo1;
    case TViewControl::LabelClosing: return form_.LabelClosing;
    case TViewControl::LabelSupportLog: return form_.LabelSupportLog;
  }
  return nullptr;
}

fw::TRadioGroup* TFormView::Group(TViewOption option) const {
  switch (option) {
    case TViewOption::RadioGroup1: return form_.RadioGroup1;
    case TViewOption::RadioGroup2: return form_.RadioGroup2;
    case TViewOption::RadioGroup3: return form_.RadioGroup3;
  }
  return nullptr;
}

void TFormView::SetVisible(TViewControl control, bool visible) { Control(control)->SetVisible(visible); }

void TFormView::SetCaption(TViewControl label, const std::string& caption) { Control(label)->SetCaption(caption); }

std::string TFormView::Text(TViewControl edit) const { return Control(edit)->Text(); }

void TFormView::SetText(TViewControl edit, const std::string& text) {
  // Edit controls hold NUL-terminated text: whatever follows a NUL is gone.
  Control(edit)->SetText(text.substr(0, text.find('\0')));
}

void TFormView::SetTop(TViewControl label, int top) { Control(label)->SetTop(top); }

void TFormView::Focus(TViewControl control) {
  // Controls that are not TWinControl, or cannot take focus now, are left as they are.
  if (auto* win = dynamic_cast<fw::TWinControl*>(Control(control)); win && win->CanFocus()) win->SetFocus();
}

// An index of -1 leaves no item of the group chosen.
void TFormView::ClearItemIndex(TViewOption option) { Group(option)->SetItemIndex(-1); }

// Each group is read and set through its first button only.
bool TFormView::Checked(TViewOption option) const { return Group(option)->Buttons(0)->Checked(); }

void TFormView::SetChecked(TViewOption option, bool checked) {
  fw::TRadioGroup* group = Group(option);
  fw::TGroupButton* item = group->Buttons(0);
  if (!checked) {
    // Only the button's own state is cleared; the group's ItemIndex stays as it was.
    item->SetCheckedState(false);
    return;
  }
  if (item->Checked()) return;
  // An item unchecked by the line above still counts as chosen in the
  // group; clear the choice so that choosing it again is a click.
  if (group->ItemIndex() == 0) group->SetItemIndex(-1);
  group->SetItemIndex(0);
}

void TFormView::SetResultButtons(ui::TWizardButtonSet buttons) { form_.WizardInteriorPage4->SetVisibleButtons(buttons); }

ui::TWizardButtonSet TFormView::EnabledButtons() const {
  ui::TWizardCustomPage* page = form_.Wizard1->ActivePage();
  // With no active page, the enabled set reads as empty.
  return page ? page->EnabledButtons() : 0;
}

void TFormView::SetEnabledButtons(ui::TWizardButtonSet buttons) {
  // With no active page, the call does nothing.
  if (ui::TWizardCustomPage* page = form_.Wizard1->ActivePage()) page->SetEnabledButtons(buttons);
}

// Shows the wizard page found at the index that PageIndex gives for this upgrade page.
void TFormView::ActivatePage(TUpgradePage page) { form_.Wizard1->Pages().Items(PageIndex(page))->Show(); }

void TFormView::SelectNextPage() { form_.Wizard1->SelectNextPage(); }

void TFormView::SelectFirstPage() { form_.Wizard1->SelectFirstPage(); }

void TFormView::SelectLastPage() { form_.Wizard1->SelectLastPage(); }

void TFormView::SetProgressMaximum(int32_t maximum) { form_.ProgressBar->SetMaximum(maximum); }

void TFormView::SetProgressPosition(int32_t position) { form_.ProgressBar->SetPosition(position); }

void TFormView::ShowMessageBox(const std::string& text) { fw::ShowMessage(text); }

void TFormView::ShowErrorBox(const std::string& text) {
  fw::MessageBox(text, form_.Caption(), fw::MB_OK | fw::MB_ICONSTOP);
}

void TFormView::WatchCloseRequest(std::function<void()> handler) {
  // An empty handler removes the hook from the application.
  if (!handler) {
    fw::Application->OnCloseKept = nullptr;
    return;
  }
  // The handle is read now, and only close requests for that window call the handler.
  fw::HWND window = form_.Handle();
  fw::Application->OnCloseKept = [window, handler = std::move(handler)](fw::HWND closing) {
    if (closing == window) handler();
  };
}

bool TFormView::TakeCloseRequest() { return fw::Application->TakeKeptClose(form_.Handle()); }

void TFormView::BeginWait() { fw::Application->BeginBusy(); }

void TFormView::EndWait() { fw::Application->EndBusy(); }

void TFormView::Update() { fw::Application->ServePaint(); }

void TFormView::Pause(int milliseconds) { fw::Application->PauseServingPaint(milliseconds); }

void TFormView::ShellOpen(const std::string& program) {
  fw::ShellExecute(form_.Handle(), "open", program, "", "", fw::SW_SHOW);
}

void TFormView::Terminate() { fw::Application->Terminate(); }

std::string TFormView::FirmwarePath() const {
  // An empty folder means the program's own folder; any other folder is joined with a forward
  // slash.
  if (firmware_folder_.empty()) return fw::FileBesideProgram(kFirmwareName);
  return firmware_folder_ + "/" + kFirmwareName;
}

// Holds the build's pin unless SetFirmwarePin has replaced it.
std::optional<TFirmwarePin> TFormView::FirmwarePin() const { return pin_; }

void TFormView::Log(const std::string& key, const std::string& value) {
  // The run's record starts with its first line: a form that is only
  // created and closed again leaves no trace.
  if (!log_) {
    std::string platform = BuildPlatform();
    // The support log's header then says the program runs under Wine.
    if (fw::net::SocketProvider() == fw::net::TSocketProvider::Wine) platform += ", under Wine";
    // If LogPath is empty, TSupportLog::Write returns false, so lines are still added but nothing
    // reaches the disk.
    log_ = std::make_unique<TSupportLog>(LogPath(), ProgramVersion(), platform);
  }
  log_->Add(key, value);
  // Written at once, so that the record outlives a program that is killed.
  log_->Write();
}

// Asked when first needed, not with the form: on Windows the answer comes
// from the shell, whose libraries the first page does not need.
std::string TFormView::LogPath() const {
  // Kept in a mutable optional so that the const LogPath fills it once; an empty default path is
  // kept as well.
  if (!log_path_) log_path_ = TSupportLog::DefaultPath();
  return *log_path_;
}

void TFormView::SetLogPath(const std::string& path) {
  log_path_ = path;
  // Dropping the log makes the next Log start a new record with a fresh header at the new path.
  log_.reset();
}
