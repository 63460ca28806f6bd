#pragma once
// The upgrade form: one window whose whole client area is a seven-page
// wizard, with every control, text and event binding of the form definition.
// The definition (components, their settings, the bindings) is in
// UpgradeFormDefinition.cpp, the handlers in UpgradeFormHandlers.cpp;
// docs/NAMING.md maps the component names to what they show.
//
// The handlers act on the controls only through UpgradeView and keep no
// state of their own: the connection choice, the modem probe and the
// classification of its greeting, the transfer, completion and Cancel.
#include <memory>
#include <optional>
#include <string>

#include "app/Firmware.h"
#include "app/GreetingClassifier.h"
#include "app/UpgradeView.h"

#include "framework/controls/Edit.h"
#include "framework/controls/Form.h"
#include "framework/controls/Image.h"
#include "framework/controls/Label.h"
#include "framework/controls/Memo.h"
#include "framework/controls/RadioGroup.h"
#include "telnet/Telnet.h"
#include "tftp/TrivialFTP.h"
#include "ui/GradientProgress.h"
#include "ui/HotLabel.h"
#include "ui/Wizard.h"
#include "ui/WizardCustomPage.h"

class TForm1 : public fw::TForm {
 public:
  explicit TForm1(fw::TComponent* owner);
  std::string ClassName() const override { return "TForm1"; }

  // The wizard and its pages, in list order (TUpgradePage: the page ids).
  ui::TWizard* Wizard1 = nullptr;
  ui::TWizardWelcomePage* WizardWelcomePage1 = nullptr;  // 0 welcome
  ui::TWizardInteriorPage* WizardInteriorPage1 = nullptr;  // 1 connection
  ui::TWizardInteriorPage* WizardInteriorPage5 = nullptr;  // 2 flashing lights
  ui::TWizardInteriorPage* WizardInteriorPage4 = nullptr;  // 3 result
  ui::TWizardInteriorPage* WizardInteriorPage2 = nullptr;  // 4 transfer
  ui::TWizardInteriorPage* WizardInteriorPage6 = nullptr;  // 5 completion
  ui::TWizardInteriorPage* WizardInteriorPage3 = nullptr;  // 6 final

  // The logo on every page.
  fw::TImage* Image2 = nullptr;
  fw::TImage* Image1 = nullptr;
  fw::TImage* Image3 = nullptr;
  fw::TImage* Image4 = nullptr;
  fw::TImage* Image5 = nullptr;
  fw::TImage* Image6 = nullptr;
  fw::TImage* Image7 = nullptr;

  // Welcome page.
  ui::THotLabel* HotLabel3 = nullptr;
  // Connection page.
  fw::TLabel* Label7 = nullptr;
  fw::TRadioGroup* RadioGroup1 = nullptr;
  fw::TLabel* Label15 = nullptr;
  fw::TLabel* Label8 = nullptr;
  fw::TRadioGroup* RadioGroup2 = nullptr;
  fw::TEdit* Edit1 = nullptr;
  fw::TRadioGroup* RadioGroup3 = nullptr;
  fw::TLabel* Label9 = nullptr;
  fw::TLabel* Label6 = nullptr;
  // Flashing-lights page.
  ui::THotLabel* HotLabel4 = nullptr;
  // Result page.
  fw::TLabel* Label5 = nullptr;
  fw::TLabel* Label12 = nullptr;
  fw::TLabel* Label11 = nullptr;
  fw::TLabel* Label18 = nullptr;
  fw::TLabel* Label17 = nullptr;
  fw::TLabel* Label16 = nullptr;
  fw::TMemo* Memo1 = nullptr;
  fw::TLabel* LabelSupportLog = nullptr;  // where the support log is (not detected)
  // Transfer page.
  fw::TLabel* Label1 = nullptr;
  fw::TLabel* Label2 = nullptr;
  ui::TGradientProgress* ProgressBar = nullptr;
  ui::THotLabel* HotLabel2 = nullptr;
  fw::TLabel* LabelClosing = nullptr;  // a close asked for during the upload
  // Completion page.
  fw::TLabel* Label14 = nullptr;
  fw::TLabel* Label19 = nullptr;
  // Final page.
  fw::TLabel* Label3 = nullptr;
  fw::TLabel* Label10 = nullptr;

  // The two protocol components.
  tn::TTelnet* Telnet1 = nullptr;
  tftp::TTrivialFTP* TFTP1 = nullptr;

  // The operations the handlers use; tests may put a view of their own.
  UpgradeView& View() { return *view_; }
  void SetView(std::unique_ptr<UpgradeView> view) { view_ = std::move(view); }

  // Event handlers.
  void WizardWelcomePage1NextButtonClick(fw::TComponent* Sender, bool& Stop);
  void RadioGroup1Click(fw::TComponent* Sender);
  void RadioGroup2Click(fw::TComponent* Sender);
  void RadioGroup3Click(fw::TComponent* Sender);
  void WizardInteriorPage1EnterPage(fw::TComponent* Sender, ui::TWizardCustomPage* FromPage);
  void WizardInteriorPage1NextButtonClick(fw::TComponent* Sender, bool& Stop);
  void WizardInteriorPage1BackButtonClick(fw::TComponent* Sender, bool& Stop);
  void WizardInteriorPage1ExitPage(fw::TComponent* Sender, ui::TWizardCustomPage* FromPage);
  void Telnet1DataIn(fw::TComponent* Sender, const std::string& Text);
  void WizardInteriorPage5NextButtonClick(fw::TComponent* Sender, bool& Stop);
  void WizardInteriorPage5BackButtonClick(fw::TComponent* Sender, bool& Stop);
  void WizardInteriorPage4BackButtonClick(fw::TComponent* Sender, bool& Stop);
  void WizardInteriorPage4FinishButtonClick(fw::TComponent* Sender, bool& Stop);
  void WizardInteriorPage4NextButtonClick(fw::TComponent* Sender, bool& Stop);
  void WizardInteriorPage2Page(fw::TComponent* Sender);
  void TFTP1Work(tftp::TNetComponent* Sender, tftp::TWorkMode AWorkMode, int AWorkCount);
  void TFTP1Status(tftp::TNetComponent* ASender, tftp::TNetStatus AStatus, const std::string& AStatusText);
  void WizardInteriorPage6BackButtonClick(fw::TComponent* Sender, bool& Stop);
  void WizardInteriorPage6FinishButtonClick(fw::TComponent* Sender, bool& Stop);
  void WizardInteriorPage3FinishButtonClick(fw::TComponent* Sender, bool& Stop);
  void Wizard1CancelButtonClick(fw::TComponent* Sender);

 private:
  // The stored definition (UpgradeFormDefinition.cpp): creates every
  // component with its settings.
  void CreateComponents();
  void CreatePages();
  void CreateLogos();
  void CreateWelcomePage();
  void CreateConnectionPage();
  void CreateFlashingPage();
  void CreateResultPage();
  void CreateTransferPage();
  void CreateCompletionPages();
  void CreateProtocolComponents();
  void WireEvents();

  // Helpers of the handlers (UpgradeFormHandlers.cpp).
  // The result page's three probe outcomes and the not-detected state.
  void ShowUpToDate();
  void ShowUpgradeDue();
  void ShowWrongModem();
  void ShowNotDetected();
  // Decides the address, then Connect, pause, Disconnect: the data events
  // run inside. Sets the result page, and the TFTP host when an upgrade is
  // due (else no host: nothing can be written).
  void ProbeModem();
  void ProbeAddress(const std::string& address);
  void ForgetProbeBytes();
  // Checks the firmware file; false (after the error box) when it cannot be
  // used.
  bool CheckFirmwareFile();
  // The upload of the checked firmware to the probed modem; false when it
  // failed (the outcome is in the support log).
  bool UploadFirmware();
  void FinishAndRestart();

  std::unique_ptr<UpgradeView> view_;
  // What the last probe received (its count, and the first bytes for the
  // log, NULs included) and what it made of it; the firmware as last checked.
  size_t probe_byte_count_ = 0;
  std::string probe_bytes_;
  std::optional<TGreeting> probe_greeting_;
  std::optional<TFirmwareFacts> firmware_;
};
