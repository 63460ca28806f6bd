// The upgrade form's definition: every component it owns, with its name,
// bounds, texts, fonts and settings, in creation order (which is the wizard's
// page order and the tab order), and the event bindings to the handlers in
// UpgradeFormHandlers.cpp.
#include "app/UpgradeForm.h"

#include <type_traits>

#include "app/FormView.h"
#include "app/WindowIcon.h"
#include "framework/core/Stream.h"
#include "image/LogoData.h"
#include "ui/WizardButtons.h"

namespace {

// Every font made by MakeFont uses this face, so changing it here changes the whole form's text;
// only height and boldness vary between controls.
constexpr const char* kFace = "MS Sans Serif";

// The pixel count is passed to SetHeight unchanged. When bold is false the style set is empty
// rather than left at the font's default, so a bold font can never leak into a plain call.
fw::TFont MakeFont(int pixels, bool bold = false) {
  fw::TFont font;
  font.SetName(kFace);
  font.SetHeight(pixels);
  font.SetStyle(bold ? fw::TFontStyles{fw::fsBold} : fw::TFontStyles{0});
  return font;
}

// Creates a component of the definition: owned by the form, loading until
// the whole definition has been applied, named, and placed on its parent.
template <class T>
T* Make(TForm1* form, fw::TWinControl* parent, const char* name) {
  T* component = fw::Create<T>(form);
  // Each component begins loading before any property is set. The form's EndLoading in the
  // constructor then runs Loaded on all of them at once, after the whole definition is applied.
  component->BeginLoading();
  component->SetName(name);
  // Only controls get a parent. TFTP1 and Telnet1 are not controls and skip this branch, and a
  // control given a null parent is left without one.
  if constexpr (std::is_base_of_v<fw::TControl, T>) {
    if (parent) component->SetParent(parent);
  }
  return component;
}

// How a stored label differs from a plain one.
enum LabelFlag : unsigned { kCentred = 1, kWraps = 2, kFixedSize = 4, kHidden = 8 };

// T is TLabel or THotLabel. With no flags a label autosizes, does not wrap, keeps its default
// alignment and stays visible. For example, kCentred | kFixedSize keeps the stored size, centres
// the text and does not wrap.
template <class T>
T* MakeLabel(TForm1* form, fw::TWinControl* page, const char* name, fw::TRect bounds, const std::string& caption,
             const fw::TFont& font, unsigned flags = 0) {
  T* label = Make<T>(form, page, name);
  label->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  // An autosized label may replace the stored width and height with its own size once loading
  // ends; kFixedSize keeps the bounds given here.
  label->SetAutoSize((flags & kFixedSize) == 0);
  label->SetWordWrap((flags & kWraps) != 0);
  if (flags & kCentred) label->SetAlignment(fw::taCenter);
  if (flags & kHidden) label->SetVisible(false);
  label->SetFont(font);
  label->SetCaption(caption);
  return label;
}

// Each group holds a single item, so every connection option is a separate group. The handlers
// clear the other groups' item index to make them behave as one choice. All groups share left 16
// and a 497×57 size; only the top differs.
fw::TRadioGroup* MakeRadioGroup(TForm1* form, fw::TWinControl* page, const char* name, int top,
                                const std::string& item, int tab_order) {
  auto* group = Make<fw::TRadioGroup>(form, page, name);
  group->SetBounds(16, top, 497, 57);
  group->SetFont(MakeFont(13));
  // The caption is empty, so no title is drawn above the single option.
  group->SetCaption("");
  group->SetItems({item});
  group->SetTabOrder(tab_order);
  return group;
}

void SetButton(ui::TWizardNavigateButton& button, const char* caption, int width) {
  button.SetCaption(caption);
  button.SetWidth(width);
  button.SetNumGlyphs(1);
}

}  // namespace

// The default view exists before any component is created, so View() always has a target. Tests
// replace it afterwards through SetView.
TForm1::TForm1(fw::TComponent* owner) : fw::TForm(owner), view_(std::make_unique<TFormView>(*this)) {
  BeginLoading();
  CreateComponents();
  // Loaded() now runs everywhere, as after reading a form definition: the
  // labels size themselves and the wizard selects its first page.
  EndLoading();
}

void TForm1::CreateComponents() {
  SetName("Form1");
  SetCaption("Orvane Vexmor Firmware Upgrade Software");
  // The current Left and Top are kept because poScreenCenter decides the place. The 534×570 size
  // matches the wizard, which fills the whole client area.
  SetBounds(Left(), Top(), 534, 570);
  SetPosition(fw::TPosition::poScreenCenter);
  SetColor(fw::clBtnFace);
  // The window is made as soon as its place is known, before the icon and
  // the controls, so that the display prepares it (on X11 the server's copy
  // of its picture) while they are made.
  Handle();
  // This 11-pixel font is the form's default. Most controls below set their own font, which
  // overrides it.
  SetFont(MakeFont(11));
  SetIcon(MakeWindowIcon());

  Wizard1 = Make<ui::TWizard>(this, this, "Wizard1");
  Wizard1->SetBounds(0, 0, 534, 570);
  Wizard1->SetButtonBarHeight(42);
  SetButton(Wizard1->ButtonStart(), "To &Start Page", 85);
  SetButton(Wizard1->ButtonLast(), "To &Last Page", 85);
  SetButton(Wizard1->ButtonBack(), "< &Back", 75);
  SetButton(Wizard1->ButtonNext(), "&Next >", 75);
  SetButton(Wizard1->ButtonFinish(), "&Finish", 75);
  SetButton(Wizard1->ButtonCancel(), "Cancel", 75);
  SetButton(Wizard1->ButtonHelp(), "&Help", 75);
  // Cancel also carries mrCancel as its modal result. Wizard1CancelButtonClick, bound in
  // WireEvents, ends the program either way.
  Wizard1->ButtonCancel().SetModalResult(fw::mrCancel);
  Wizard1->SetShowRouteMap(false);

  // The pages must exist before SetActivePage and before the logos and page contents, because
  // those pass the page pointers as parents.
  CreatePages();
  // Stored, but while loading it is ignored: the first page wins on Loaded.
  Wizard1->SetActivePage(WizardWelcomePage1);
  CreateLogos();
  CreateWelcomePage();
  CreateConnectionPage();
  CreateFlashingPage();
  CreateResultPage();
  CreateTransferPage();
  CreateCompletionPages();
  // WireEvents runs last. Every field starts as nullptr, so binding before the pages, controls and
  // protocol components exist would dereference null.
  CreateProtocolComponents();
  WireEvents();
  SetActiveControl(WizardWelcomePage1);
}

void TForm1::CreatePages() {
  const char* product = "Vexmor 318K Firmware Upgrade Software";
  // The page type is deduced from the field's pointer type. WizardWelcomePage1 is therefore made
  // as a TWizardWelcomePage and the rest as TWizardInteriorPage.
  auto page = [&](auto*& field, const char* name, const char* title, const char* subtitle) {
    using Page = std::remove_pointer_t<std::remove_reference_t<decltype(field)>>;
    field = Make<Page>(this, Wizard1, name);
    field->SetTitle(title);
    field->SetSubtitle(subtitle);
  };
  // The wizard's page list, in the order of the page ids (TUpgradePage).
  page(WizardWelcomePage1, "WizardWelcomePage1", "Welcome", product);
  // These calls fix each page's position in the wizard's list, which the page ids follow: the
  // connection page is 1 and the final page is 6. Reordering them changes what every ActivatePage
  // call in the handlers reaches.
  page(WizardInteriorPage1, "WizardInteriorPage1", "Select your connection", product);
  page(WizardInteriorPage5, "WizardInteriorPage5", "Flashing modem lights", "Network setup");
  page(WizardInteriorPage4, "WizardInteriorPage4", "Important", product);
  page(WizardInteriorPage2, "WizardInteriorPage2", "Performing Upgrade", product);
  page(WizardInteriorPage6, "WizardInteriorPage6", "Upgrade Complete", product);
  page(WizardInteriorPage3, "WizardInteriorPage3", "Upgrade Complete.", product);

  using namespace ui;
  // The welcome page enables six buttons but shows only Next and Cancel.
  WizardWelcomePage1->SetEnabledButtons(ButtonBit(bkStart) | ButtonBit(bkLast) | ButtonBit(bkNext) |
                                        ButtonBit(bkFinish) | ButtonBit(bkCancel) | ButtonBit(bkHelp));
  WizardWelcomePage1->SetVisibleButtons(ButtonBit(bkNext) | ButtonBit(bkCancel));
  // The transfer page has no enabled and no visible buttons. It is left only from its OnPage
  // handler, through SelectFirstPage, SelectLastPage or Terminate.
  WizardInteriorPage2->SetEnabledButtons(0);
  WizardInteriorPage2->SetVisibleButtons(0);
  // Only the visible set is changed here, so the completion page's enabled buttons stay at the
  // page's defaults.
  WizardInteriorPage6->SetVisibleButtons(ButtonBit(bkBack) | ButtonBit(bkFinish));
  WizardInteriorPage3->SetEnabledButtons(ButtonBit(bkFinish));
  WizardInteriorPage3->SetVisibleButtons(ButtonBit(bkFinish));
}

void TForm1::CreateLogos() {
  // Each logo reads the stored picture data through its own memory stream over LogoGifData(). All
  // seven sit at the same top-right spot, 448,16, sized 65×33.
  auto logo = [&](fw::TImage*& field, ui::TWizardCustomPage* page, const char* name) {
    field = Make<fw::TImage>(this, page, name);
    field->SetBounds(448, 16, 65, 33);
    fw::TMemoryStream stored(LogoGifData());
    field->Picture().ReadData(stored);
  };
  logo(Image2, WizardWelcomePage1, "Image2");
  logo(Image1, WizardInteriorPage1, "Image1");
  logo(Image3, WizardInteriorPage5, "Image3");
  logo(Image4, WizardInteriorPage4, "Image4");
  logo(Image5, WizardInteriorPage2, "Image5");
  logo(Image6, WizardInteriorPage6, "Image6");
  logo(Image7, WizardInteriorPage3, "Image7");
}

void TForm1::CreateWelcomePage() {
  HotLabel3 = MakeLabel<ui::THotLabel>(
      this, WizardWelcomePage1, "HotLabel3", fw::Bounds(192, 168, 234, 256),
      "This Program will update your modem \r\nso it has the latest version of firmware.\r\n\r\n"
      "Please note: You should ONLY install\r\nthe software on a Vexmor 318K modem.\r\n"
      "Orvane will not be responsible for any \r\ndamage that is caused by installing the\r\n"
      "software on any incompatible modems.\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nPlease press 'Next' to continue.",
      MakeFont(13));
}

void TForm1::CreateConnectionPage() {
  fw::TWinControl* page = WizardInteriorPage1;
  Label7 = MakeLabel<fw::TLabel>(this, page, "Label7", fw::Bounds(104, 80, 321, 25),
                                 "Please select your modem connection type", MakeFont(13, true),
                                 kCentred | kFixedSize);
  RadioGroup1 = MakeRadioGroup(this, page, "RadioGroup1", 120, "Ethernet  (Blue Cable)", 0);
  Label15 = MakeLabel<fw::TLabel>(this, page, "Label15", fw::Bounds(24, 192, 14, 16), "Or", MakeFont(13), kWraps);
  Label8 = MakeLabel<fw::TLabel>(
      this, page, "Label8", fw::Bounds(24, 224, 401, 32),
      "For advanced users who have changed the default network \r\naddress settings of their modem.", MakeFont(13),
      kFixedSize);
  RadioGroup2 = MakeRadioGroup(this, page, "RadioGroup2", 264, "Custom IP Address:", 1);
  Edit1 = Make<fw::TEdit>(this, page, "Edit1");
  Edit1->SetBounds(168, 288, 121, 21);
  Edit1->SetFont(MakeFont(11));
  Edit1->SetText("10.1.1.1");
  Edit1->SetVisible(false);
  Edit1->SetTabOrder(2);
  // RadioGroup3 starts hidden. The result page's Back handler checks it from code, which runs
  // RadioGroup3Click, so its text and the flashing-lights route still apply.
  RadioGroup3 = MakeRadioGroup(this, page, "RadioGroup3", 360,
                               "If all the lights on your modem are flashing (ADSL, Status and Ethernet).", 3);
  RadioGroup3->SetVisible(false);
  // Label9 and Label6 occupy overlapping places. The handlers show one at a time: Label9 while
  // choosing, Label6 from Next until the probe's result is shown.
  Label9 = MakeLabel<fw::TLabel>(
      this, page, "Label9", fw::Bounds(48, 432, 441, 65),
      "Click 'Next' to check if the firmware on your modem needs to be updated.\r\n \r\nThis may take a few seconds.",
      MakeFont(13), kCentred | kWraps | kFixedSize);
  Label6 = MakeLabel<fw::TLabel>(this, page, "Label6", fw::Bounds(144, 448, 245, 20),
                                 "Please wait while connecting...", MakeFont(16, true), kHidden);
}

void TForm1::CreateFlashingPage() {
  HotLabel4 = MakeLabel<ui::THotLabel>(this, WizardInteriorPage5, "HotLabel4", fw::Bounds(32, 80, 441, 449),
                                       "Click Next to continue", MakeFont(13), kWraps | kFixedSize);
}

void TForm1::CreateResultPage() {
  fw::TWinControl* page = WizardInteriorPage4;
  // Label5 starts visible with no text. ShowUpToDate and ShowWrongModem give it a message and move
  // its top to 140, ShowUpgradeDue blanks it, and ShowNotDetected hides it.
  Label5 = MakeLabel<fw::TLabel>(this, page, "Label5", fw::Bounds(8, 80, 521, 57), "", MakeFont(13, true),
                                 kCentred | kWraps | kFixedSize);
  // Label12 and Label11 are the not-detected texts; only ShowNotDetected shows them, and Back on
  // the result page hides them again.
  Label12 = MakeLabel<fw::TLabel>(this, page, "Label12", fw::Bounds(50, 88, 441, 49),
                                  "Sorry - the software connot detect your modem", MakeFont(16, true),
                                  kCentred | kFixedSize | kHidden);
  Label11 = MakeLabel<fw::TLabel>(
      this, page, "Label11", fw::Bounds(72, 152, 377, 289),
      "Please make sure you selected the correct cable that connects the modem to your computer.\r\n\r\n"
      "If you have a customised IP address, check that you entered it in the 'Custom IP address' box.\r\n\r\n"
      "If all the lights on your modem are flashing, then you will need to change the modem settings.\r\n\r\n"
      "The software will only work on a Vexmor DSL-318K modem, so please DO NOT use any other make or model.\r\n\r\n"
      "Click the 'Back' button to check the details that you entered.",
      MakeFont(13), kWraps | kFixedSize | kHidden);
  // Label18 and Label17 are the upgrade-due warning, shown together by ShowUpgradeDue and hidden
  // by the other outcomes.
  Label18 = MakeLabel<fw::TLabel>(this, page, "Label18", fw::Bounds(224, 192, 79, 20), "Important",
                                  MakeFont(16, true), kFixedSize | kHidden);
  Label17 = MakeLabel<fw::TLabel>(
      this, page, "Label17", fw::Bounds(96, 232, 351, 121),
      "While the software is being installed, please do not unplug\r\nany modem cables or switch off the power.\r\n\r\n"
      "Installing the software should take about a minute to complete.\r\n\r\n"
      "Press the 'Next' button to begin.",
      MakeFont(13), kFixedSize | kHidden);
  // Label16 is shown by ShowUpToDate, whose only button is Finish.
  Label16 = MakeLabel<fw::TLabel>(this, page, "Label16", fw::Bounds(112, 416, 296, 16),
                                  "Press the Finish button to exit this program.", MakeFont(13, true), kHidden);
  // The support log's path under the not-detected texts: the helpdesk asks
  // for it.
  LabelSupportLog = MakeLabel<fw::TLabel>(this, page, "LabelSupportLog", fw::Bounds(8, 452, 518, 30), "",
                                          MakeFont(11), kCentred | kFixedSize | kHidden);
  // Memo1 is never shown. Telnet1DataIn writes each received chunk into it and classifies the text
  // read back, which ends at the first NUL. ProbeModem empties it before each probe.
  Memo1 = Make<fw::TMemo>(this, page, "Memo1");
  Memo1->SetBounds(56, 568, 305, 33);
  Memo1->SetFont(MakeFont(11));
  Memo1->SetScrollBars(fw::TScrollStyle::ssVertical);
  Memo1->SetVisible(false);
  Memo1->SetTabOrder(0);
}

void TForm1::CreateTransferPage() {
  fw::TWinControl* page = WizardInteriorPage2;
  Label1 = MakeLabel<fw::TLabel>(this, page, "Label1", fw::Bounds(56, 120, 417, 24),
                                 "Your new modem firmware is now being installed.", MakeFont(19));
  Label2 = MakeLabel<fw::TLabel>(this, page, "Label2", fw::Bounds(224, 224, 73, 16), "Please Wait", MakeFont(13));
  // The stored position of 10 is replaced before an upload. The transfer handler sets the maximum
  // to the firmware size capped at INT32_MAX and the position to 0, and TFTP1Work then moves it.
  // For example, a 3,000,000-byte file gives a maximum of 3,000,000.
  ProgressBar = Make<ui::TGradientProgress>(this, page, "ProgressBar");
  ProgressBar->SetBounds(80, 280, 369, 33);
  ProgressBar->SetBorderStyle(ui::bsSingle);
  ProgressBar->SetEndColor(fw::clBlue);
  ProgressBar->SetGradientBlocks(true);
  ProgressBar->SetSolid(true);
  ProgressBar->SetTextCentered(true);
  // The bar's text is the percentage of position over maximum.
  ProgressBar->SetTextOption(ui::toPercent);
  ProgressBar->SetPosition(10);
  HotLabel2 = MakeLabel<ui::THotLabel>(
      this, page, "HotLabel2", fw::Bounds(96, 384, 345, 41),
      "Please do not unplug any cables or turn off the modem while this is happening.", MakeFont(13, true),
      kCentred | kWraps | kFixedSize);
  // LabelClosing is hidden again at each upload start. The close-request watcher in UploadFirmware
  // shows it and repaints when a close is asked for mid-transfer.
  LabelClosing = MakeLabel<fw::TLabel>(this, page, "LabelClosing", fw::Bounds(40, 448, 454, 40),
                                       "The program will close when the firmware has been written.",
                                       MakeFont(13, true), kCentred | kWraps | kFixedSize | kHidden);
}

void TForm1::CreateCompletionPages() {
  Label14 = MakeLabel<fw::TLabel>(
      this, WizardInteriorPage6, "Label14", fw::Bounds(80, 96, 379, 48),
      "Your modem has been updated\r\n\r\nTo complete the upgrade, follow the instructions below:",
      MakeFont(13, true), kCentred);
  Label19 = MakeLabel<fw::TLabel>(this, WizardInteriorPage6, "Label19", fw::Bounds(40, 168, 126, 16),
                                  "Click Next to continue", MakeFont(13), kWraps);
  Label3 = MakeLabel<fw::TLabel>(this, WizardInteriorPage3, "Label3", fw::Bounds(120, 104, 297, 24),
                                 "Firmware successfully installed", MakeFont(19, true), kFixedSize);
  Label10 = MakeLabel<fw::TLabel>(
      this, WizardInteriorPage3, "Label10", fw::Bounds(32, 208, 465, 105),
      "To complete the upgrade you need to restart your computer.\r\n\r\n"
      "Click on the 'Finish' button to restart your computer.",
      MakeFont(13, true), kCentred | kFixedSize);
}

void TForm1::CreateProtocolComponents() {
  // No host is set here. ProbeModem clears it for every probe and sets it only when the greeting
  // says an upgrade is due, and UploadFirmware refuses to start with an empty host.
  TFTP1 = Make<tftp::TTrivialFTP>(this, nullptr, "TFTP1");
  TFTP1->SetPort(69);
  // 1024 is only the block size asked for. The size actually agreed is read back from LastTransfer
  // after the upload and logged.
  TFTP1->SetRequestedBlockSize(1024);
  TFTP1->SetReceiveTimeout(4000);
  TFTP1->SetBroadcastEnabled(true);
  TFTP1->SetActive(true);  // applied when loading ends
  Telnet1 = Make<tn::TTelnet>(this, nullptr, "Telnet1");
  // Telnet1 has no parent; its port for the probe connection is set to 80 here, and the address
  // comes from Edit1 at probe time.
  Telnet1->SetFirewallPort(80);
}

void TForm1::WireEvents() {
  using std::placeholders::_1;
  using std::placeholders::_2;
  WizardWelcomePage1->OnNextButtonClick = std::bind(&TForm1::WizardWelcomePage1NextButtonClick, this, _1, _2);
  RadioGroup1->OnClick = std::bind(&TForm1::RadioGroup1Click, this, _1);
  RadioGroup2->OnClick = std::bind(&TForm1::RadioGroup2Click, this, _1);
  RadioGroup3->OnClick = std::bind(&TForm1::RadioGroup3Click, this, _1);
  // Entering the connection page clears all three options. Leaving it runs the probe, unless
  // RadioGroup3 is checked. Next on this page calls SelectNextPage, so the exit handler probes
  // before the result page shows.
  WizardInteriorPage1->OnEnterPage = std::bind(&TForm1::WizardInteriorPage1EnterPage, this, _1, _2);
  WizardInteriorPage1->OnExitPage = std::bind(&TForm1::WizardInteriorPage1ExitPage, this, _1, _2);
  WizardInteriorPage1->OnNextButtonClick = std::bind(&TForm1::WizardInteriorPage1NextButtonClick, this, _1, _2);
  WizardInteriorPage1->OnBackButtonClick = std::bind(&TForm1::WizardInteriorPage1BackButtonClick, this, _1, _2);
  WizardInteriorPage5->OnNextButtonClick = std::bind(&TForm1::WizardInteriorPage5NextButtonClick, this, _1, _2);
  WizardInteriorPage5->OnBackButtonClick = std::bind(&TForm1::WizardInteriorPage5BackButtonClick, this, _1, _2);
  WizardInteriorPage4->OnBackButtonClick = std::bind(&TForm1::WizardInteriorPage4BackButtonClick, this, _1, _2);
  WizardInteriorPage4->OnFinishButtonClick = std::bind(&TForm1::WizardInteriorPage4FinishButtonClick, this, _1, _2);
  WizardInteriorPage4->OnNextButtonClick = std::bind(&TForm1::WizardInteriorPage4NextButtonClick, this, _1, _2);
  // The transfer page's OnPage handler performs the whole upload and then picks the next page
  // itself.
  WizardInteriorPage2->OnPage = std::bind(&TForm1::WizardInteriorPage2Page, this, _1);
  WizardInteriorPage6->OnBackButtonClick = std::bind(&TForm1::WizardInteriorPage6BackButtonClick, this, _1, _2);
  WizardInteriorPage6->OnFinishButtonClick = std::bind(&TForm1::WizardInteriorPage6FinishButtonClick, this, _1, _2);
  WizardInteriorPage3->OnFinishButtonClick = std::bind(&TForm1::WizardInteriorPage3FinishButtonClick, this, _1, _2);
  // Cancel is bound on the wizard rather than on a page, so it works from every page. TProbeWait
  // leaves it enabled during the probe.
  Wizard1->SetOnCancelButtonClick(std::bind(&TForm1::Wizard1CancelButtonClick, this, _1));
  using std::placeholders::_3;
  // The data events arrive inside Connect and the pause in ProbeAddress. Each one adds to the
  // probe's byte count and reclassifies the greeting.
  Telnet1->OnDataIn = std::bind(&TForm1::Telnet1DataIn, this, _1, _2);
  // Each work event sets the progress position to the count reported.
  TFTP1->OnWork = std::bind(&TForm1::TFTP1Work, this, _1, _2, _3);
  // Every status event shows its text in a message box, which waits for the user.
  TFTP1->OnStatus = std::bind(&TForm1::TFTP1Status, this, _1, _2, _3);
}
