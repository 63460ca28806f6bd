// The upgrade form's handlers: what each page, option, button and protocol
// event does. They act on the controls only through UpgradeView.
#include "app/UpgradeForm.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "app/ModemAddress.h"
#include "app/SupportLog.h"
#include "framework/core/Exception.h"
#include "framework/core/IPv4Address.h"
#include "tftp/core/NetExceptions.h"
#include "ui/WizardButtons.h"

namespace {

using V = TViewControl;
using O = TViewOption;
using ui::bkBack;
using ui::bkCancel;
using ui::bkFinish;
using ui::bkNext;
using ui::ButtonBit;

constexpr const char* kRestartProgram = "restart.exe";
constexpr int kProbePauseMs = 2000;
// How much of a greeting the support log keeps.
constexpr size_t kLoggedGreetingBytes = 1024;
constexpr int kMovedLabelTop = 140;

constexpr ui::TWizardButtonSet kBackNextCancel = ButtonBit(bkBack) | ButtonBit(bkNext) | ButtonBit(bkCancel);
constexpr ui::TWizardButtonSet kBackCancel = ButtonBit(bkBack) | ButtonBit(bkCancel);
constexpr ui::TWizardButtonSet kFinishOnly = ButtonBit(bkFinish);

constexpr const char* kUpToDateText =
    "Your modem already has the latest version of firmware, so it doesnt need to be updated.";
constexpr const char* kWrongModemText =
    "This will only work on a Vexmor DSL 318K modem, please make sure you are using the correct modem.";
constexpr const char* kFailureText =
    "There was a problem upgrading your modem. Press Ok to try again. For any assistance please call the "
    "Orvane Broadband Helpdesk on 0800 CALL ORVANE (0800 41 62 70)";

using TClock = std::chrono::steady_clock;

long long MillisecondsSince(TClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
}

// The error's own text and, where it has one, its code: for the log.
std::string ErrorDetail(const std::exception& error) {
  std::string text = error.what();
  if (auto* io = dynamic_cast<const fw::EInOutError*>(&error)) text += " (code " + std::to_string(io->ErrorCode) + ")";
  if (auto* socket = dynamic_cast<const tftp::ESocketError*>(&error))
    text += " (code " + std::to_string(socket->ErrorCode()) + ")";
  return text;
}

std::string Quoted(const std::string& text) { return "\"" + TSupportLog::Escape(text, 256) + "\""; }

// A wait on the modem: the user's input is dropped rather than replayed on
// whatever page shows next, and the window stays painted.
class TModemWait {
 public:
  explicit TModemWait(UpgradeView& view) : view_(view) { view_.BeginWait(); }
  ~TModemWait() { view_.EndWait(); }
  TModemWait(const TModemWait&) = delete;
  TModemWait& operator=(const TModemWait&) = delete;

 private:
  UpgradeView& view_;
};

// The probe's wait. Connect dispatches messages: a second Next or Back would
// start a page change inside this one, so both are off until the result page
// shows, and are then given back exactly as they were. Cancel stays live.
class TProbeWait {
 public:
  explicit TProbeWait(UpgradeView& view) : view_(view), enabled_(view.EnabledButtons()) {
    view_.BeginWait();
    view_.SetEnabledButtons(enabled_ & ~(ButtonBit(bkBack) | ButtonBit(bkNext)));
    // "Please wait while connecting..." and the greyed buttons are on screen
    // before a name look-up can hold the thread.
    view_.Update();
  }
  ~TProbeWait() {
    // The wait's input is dropped before the buttons come back.
    view_.EndWait();
    view_.SetEnabledButtons(enabled_);
  }
  TProbeWait(const TProbeWait&) = delete;
  TProbeWait& operator=(const TProbeWait&) = delete;

 private:
  UpgradeView& view_;
  ui::TWizardButtonSet enabled_;
};

}  // namespace

void TForm1::WizardWelcomePage1NextButtonClick(fw::TComponent*, bool&) {
  View().ClearItemIndex(O::RadioGroup1);
  View().ClearItemIndex(O::RadioGroup2);
  View().ClearItemIndex(O::RadioGroup3);
}

void TForm1::RadioGroup1Click(fw::TComponent*) {
  if (!View().Checked(O::RadioGroup1)) return;
  View().SetText(V::Edit1, "10.1.1.1");
  View().SetVisible(V::Edit1, false);
  View().ClearItemIndex(O::RadioGroup2);
}

void TForm1::RadioGroup2Click(fw::TComponent*) {
  if (!View().Checked(O::RadioGroup2)) return;
  View().ClearItemIndex(O::RadioGroup1);
  View().ClearItemIndex(O::RadioGroup3);
  View().SetText(V::Edit1, "");
  View().SetVisible(V::Edit1, true);
  View().Focus(V::Edit1);
}

void TForm1::RadioGroup3Click(fw::TComponent*) {
  if (!View().Checked(O::RadioGroup3)) return;
  View().ClearItemIndex(O::RadioGroup1);
  View().ClearItemIndex(O::RadioGroup2);
  View().SetText(V::Edit1, "192.168.1.1");
  View().SetVisible(V::Edit1, false);
}

void TForm1::WizardInteriorPage1EnterPage(fw::TComponent*, ui::TWizardCustomPage*) {
  for (O option : {O::RadioGroup1, O::RadioGroup2, O::RadioGroup3}) {
    View().ClearItemIndex(option);
    View().SetChecked(option, false);
  }
  View().SetVisible(V::Label6, false);
  View().SetVisible(V::Label9, true);
}

void TForm1::WizardInteriorPage1NextButtonClick(fw::TComponent*, bool&) {
  if (View().Checked(O::RadioGroup3)) return;
  View().SetVisible(V::Label9, false);
  View().SetVisible(V::Label6, true);
  // Leaving the page runs the probe; Next then moves on to the result page.
  View().SelectNextPage();
}

void TForm1::WizardInteriorPage1BackButtonClick(fw::TComponent*, bool&) {}

void TForm1::WizardInteriorPage1ExitPage(fw::TComponent*, ui::TWizardCustomPage*) {
  if (View().Checked(O::RadioGroup3)) return;
  TProbeWait wait(View());
  ProbeModem();
}

void TForm1::ProbeModem() {
  // Only this probe may decide: a device that sends no text must not
  // inherit what the page showed before (which can offer Next), and no
  // earlier probe's modem may receive the firmware.
  std::string text = View().Text(V::Edit1);
  View().SetText(V::Memo1, "");
  ForgetProbeBytes();
  probe_greeting_.reset();
  TFTP1->SetHost("");
  View().Log("address text", Quoted(text));
  TModemAddress address = DecideModemAddress(text);
  View().Log("address used", address.Describe());
  if (address.Outcome == TAddressOutcome::Address) ProbeAddress(address.AddressText());
  if (probe_byte_count_ == 0) {
    ShowNotDetected();
    View().Log("page", "not detected");
    return;
  }
  View().Log("greeting", Quoted(probe_bytes_) + (probe_byte_count_ > kLoggedGreetingBytes
                                                      ? " (" + std::to_string(probe_byte_count_) + " bytes)"
                                                      : ""));
  View().Log("page", GreetingName(*probe_greeting_));
  // The upload goes where this connection went, and only when the device
  // there said an upgrade is due.
  if (*probe_greeting_ == TGreeting::UpgradeDue) TFTP1->SetHost(address.AddressText());
}

void TForm1::ProbeAddress(const std::string& address) {
  TClock::time_point start = TClock::now();
  try {
    Telnet1->Connect(address);
  } catch (const fw::Exception& e) {
    View().Log("connect", "failed after " + std::to_string(MillisecondsSince(start)) + " ms: " + e.Message());
    return;
  }
  std::string peer = Telnet1->RemoteHost();
  View().Log("connect", "connected to " + peer + " in " + std::to_string(MillisecondsSince(start)) + " ms");
  try {
    View().Pause(kProbePauseMs);
    Telnet1->Disconnect();
  } catch (const fw::Exception& e) {
    View().Log("disconnect", "failed: " + e.Message());
    ForgetProbeBytes();
  }
  // The engine connects to the address given; anything else is not the
  // device the user named.
  if (!fw::SameAddress(peer, address)) ForgetProbeBytes();
}

void TForm1::ForgetProbeBytes() {
  probe_byte_count_ = 0;
  probe_bytes_.clear();
}

void TForm1::Telnet1DataIn(fw::TComponent*, const std::string& Text) {
  // A device may send for the whole pause: only the first bytes are kept.
  probe_byte_count_ += Text.size();
  probe_bytes_.append(Text, 0, kLoggedGreetingBytes - std::min(kLoggedGreetingBytes, probe_bytes_.size()));
  View().SetText(V::Memo1, Text);
  // The text box ends at a NUL; the device answered all the same, with
  // something that is not the greeting looked for.
  probe_greeting_ = ClassifyGreeting(View().Text(V::Memo1));
  switch (*probe_greeting_) {
    case TGreeting::UpToDate: ShowUpToDate(); break;
    case TGreeting::UpgradeDue: ShowUpgradeDue(); break;
    case TGreeting::WrongModem: ShowWrongModem(); break;
  }
}

void TForm1::ShowUpToDate() {
  View().SetVisible(V::LabelSupportLog, false);
  View().SetTop(V::Label5, kMovedLabelTop);
  View().SetVisible(V::Label5, true);
  View().SetCaption(V::Label5, kUpToDateText);
  View().SetResultButtons(kFinishOnly);
  View().SetVisible(V::Label17, false);
  View().SetVisible(V::Label16, true);
  View().SetVisible(V::Label18, false);
  View().SetVisible(V::Label12, false);
  View().SetVisible(V::Label11, false);
}

void TForm1::ShowUpgradeDue() {
  View().SetVisible(V::LabelSupportLog, false);
  View().SetVisible(V::Label5, true);
  View().SetCaption(V::Label5, " ");
  View().SetResultButtons(kBackNextCancel);
  View().SetVisible(V::Label17, true);
  View().SetVisible(V::Label18, true);
  View().SetVisible(V::Label12, false);
  View().SetVisible(V::Label11, false);
}

void TForm1::ShowWrongModem() {
  View().SetVisible(V::LabelSupportLog, false);
  View().SetTop(V::Label5, kMovedLabelTop);
  View().SetVisible(V::Label5, true);
  View().SetCaption(V::Label5, kWrongModemText);
  View().SetResultButtons(kBackCancel);
  View().SetVisible(V::Label17, false);
  View().SetVisible(V::Label16, false);
  View().SetVisible(V::Label18, false);
  View().SetVisible(V::Label12, false);
  View().SetVisible(V::Label11, false);
}

void TForm1::ShowNotDetected() {
  View().SetCaption(V::LabelSupportLog, "Details for the helpdesk are saved in:\r\n" + View().LogPath());
  View().SetVisible(V::LabelSupportLog, true);
  View().SetVisible(V::Label6, false);
  View().SetVisible(V::Label9, true);
  View().SetVisible(V::Label11, true);
  View().SetVisible(V::Label12, true);
  View().SetVisible(V::Label5, false);
  View().SetResultButtons(kBackCancel);
  View().SetVisible(V::Label17, false);
  View().SetVisible(V::Label18, false);
}

void TForm1::WizardInteriorPage5NextButtonClick(fw::TComponent*, bool&) { View().ActivatePage(TUpgradePage::Transfer); }

void TForm1::WizardInteriorPage5BackButtonClick(fw::TComponent*, bool&) {
  View().ClearItemIndex(O::RadioGroup1);
  View().ClearItemIndex(O::RadioGroup2);
  View().ClearItemIndex(O::RadioGroup3);
}

void TForm1::WizardInteriorPage4BackButtonClick(fw::TComponent*, bool&) {
  View().SetVisible(V::LabelSupportLog, false);
  View().SetVisible(V::Label11, false);
  View().SetVisible(V::Label12, false);
  View().SetResultButtons(kBackNextCancel);
  View().SetVisible(V::Label9, true);
  View().SetVisible(V::Label6, false);
  // Runs RadioGroup3Click at once: the address becomes "192.168.1.1". Back
  // then moves on from the flashing-lights page to the connection page,
  // whose enter handler clears the options again.
  View().SetChecked(O::RadioGroup3, true);
  View().ActivatePage(TUpgradePage::FlashingLights);
}

void TForm1::WizardInteriorPage4FinishButtonClick(fw::TComponent*, bool&) { View().Terminate(); }

void TForm1::WizardInteriorPage4NextButtonClick(fw::TComponent*, bool& Stop) {
  // The firmware is checked before the transfer page shows: a file that
  // cannot be used leaves the user here, with the buttons, to fix it.
  if (!CheckFirmwareFile()) Stop = true;
}

bool TForm1::CheckFirmwareFile() {
  firmware_.reset();
  std::optional<TFirmwarePin> pin = View().FirmwarePin();
  try {
    firmware_ = CheckFirmware(View().FirmwarePath(), pin);
  } catch (const EFirmwareError& e) {
    View().Log("firmware", View().FirmwarePath() + ": refused, " + e.Cause);
    View().ShowErrorBox(e.Message());
    return false;
  }
  View().Log("firmware", firmware_->Path + ", " + std::to_string(firmware_->Size) + " bytes, SHA-256 " +
                             firmware_->Sha256 +
                             (pin ? ", pinned build: matches" : ", build not pinned: any firmware accepted"));
  return true;
}

void TForm1::WizardInteriorPage2Page(fw::TComponent*) {
  // With the flashing option no file is named and nothing is uploaded.
  if (View().Checked(O::RadioGroup3)) {
    TFTP1->SetActive(true);
    return;
  }
  if (!firmware_ && !CheckFirmwareFile()) {
    View().SelectFirstPage();
    return;
  }
  View().SetVisible(V::LabelClosing, false);
  View().SetProgressMaximum(static_cast<int32_t>(std::min<int64_t>(firmware_->Size, INT32_MAX)));
  View().SetProgressPosition(0);
  TFTP1->SetActive(true);
  bool written = UploadFirmware();
  firmware_.reset();
  // A close asked for during the upload waited for its outcome, which the
  // user sees first either way.
  bool closing = View().TakeCloseRequest();
  if (!written) {
    // Whatever went wrong, the user gets the one help-desk text; the log
    // says what it was.
    View().ShowMessageBox(std::string(kFailureText) + "\r\n\r\nDetails for the helpdesk are saved in:\r\n" +
                          View().LogPath());
    if (closing)
      View().Terminate();
    else
      View().SelectFirstPage();
    return;
  }
  View().SelectLastPage();
}

bool TForm1::UploadFirmware() {
  View().Log("upload", "to " + (TFTP1->Host().empty() ? std::string("(no modem)") : TFTP1->Host()) + " port " +
                           std::to_string(TFTP1->Port()) + ", blksize " + std::to_string(TFTP1->RequestedBlockSize()) +
                           " asked");
  std::string failure;
  try {
    // Only the modem this run's probe found due may be written to.
    if (TFTP1->Host().empty()) throw fw::Exception("No modem was identified for the upload");
    TCheckedFirmwareStream firmware(*firmware_);
    View().WatchCloseRequest([this] {
      View().SetVisible(V::LabelClosing, true);
      View().Update();
    });
    TModemWait wait(View());
    TFTP1->UploadStream(firmware, kFirmwareName);
  } catch (const std::exception& e) {
    failure = ErrorDetail(e);
    if (failure.empty()) failure = "unknown error";
  }
  View().WatchCloseRequest(nullptr);
  const tftp::TTrivialFTP::TTransferReport& report = TFTP1->LastTransfer();
  View().Log("transfer", "blksize " + std::to_string(report.BlockSize) + " agreed, " +
                             std::to_string(report.BlocksSent) + " blocks sent, " + std::to_string(report.Resends) +
                             " resends, " + std::to_string(report.Milliseconds) + " ms");
  View().Log("outcome", failure.empty() ? "firmware written" : "failed: " + failure);
  return failure.empty();
}

void TForm1::TFTP1Work(tftp::TNetComponent*, tftp::TWorkMode, int AWorkCount) {
  View().SetProgressPosition(AWorkCount);
}

void TForm1::TFTP1Status(tftp::TNetComponent*, tftp::TNetStatus, const std::string& AStatusText) {
  View().ShowMessageBox(AStatusText);
}

void TForm1::FinishAndRestart() {
  // Whether the restart program could be started is not looked at: the
  // wizard ends all the same.
  View().ShellOpen(kRestartProgram);
  View().Terminate();
}

void TForm1::WizardInteriorPage6BackButtonClick(fw::TComponent*, bool&) { View().ActivatePage(TUpgradePage::FlashingLights); }

void TForm1::WizardInteriorPage6FinishButtonClick(fw::TComponent*, bool&) { FinishAndRestart(); }

void TForm1::WizardInteriorPage3FinishButtonClick(fw::TComponent*, bool&) { FinishAndRestart(); }

void TForm1::Wizard1CancelButtonClick(fw::TComponent*) { View().Terminate(); }
