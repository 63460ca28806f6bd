// The real upgrade form on the headless display: start-up state, pages and
// their button bars, the painted bands, controls, and the progress bar's
// direct repaint.
#include <cmath>

#include "app/WindowIcon.h"
#include "framework/controls/CustomForm.h"
#include "tests/app/FormFixture.h"

namespace apptest {
namespace {

using namespace ui;

// Every size the window and the icon resource carry: the picture opaque,
// its margin transparent (no white edge around it, as there once was).
TEST(WindowIconTest, EverySizeOpaqueInsideTransparentAround) {
  // MakeWindowIcon yields one bitmap per entry of kWindowIconSizes, in the same order, so the loop
  // pairs images[i] with kWindowIconSizes[i].
  std::vector<fw::TBitmap> images = MakeWindowIcon();
  ASSERT_EQ(images.size(), std::size(kWindowIconSizes));
  for (size_t i = 0; i < images.size(); ++i) {
    const fw::TBitmap& icon = images[i];
    const int size = kWindowIconSizes[i];
    // Tags every failure below with the size being checked, so one bad size is named in the
    // output.
    SCOPED_TRACE(size);
    ASSERT_EQ(icon.Width(), size);
    ASSERT_EQ(icon.Height(), size);
    // The top byte of an ARGB pixel is its alpha; 0xFF at the centre means the picture itself is
    // fully opaque.
    EXPECT_EQ(icon.PixelARGB(size / 2, size / 2) >> 24, 0xFFu);
    int white = 0;
    // Counts pixels that are opaque pure white; any such pixel fails the size.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (icon.PixelARGB(x, y) == 0xFFFFFFFFu) ++white;
    EXPECT_EQ(white, 0);
    // Small sizes have no room for a margin.
    if (size >= 24)
      for (int edge : {0, size - 1}) {
        // For sizes of 24 and up, the middle of each of the four edges must have alpha 0. At size
        // 32 that checks (0,16), (31,16), (16,0) and (16,31).
        EXPECT_EQ(icon.PixelARGB(edge, size / 2) >> 24, 0u);
        EXPECT_EQ(icon.PixelARGB(size / 2, edge) >> 24, 0u);
      }
  }
}

// Runs on a freshly shown form, since the fixture's SetUp creates and pumps a new one for each
// test.
TEST_F(FormTest, StartsCentredOnTheWelcomePage) {
  EXPECT_EQ(display_->WindowCaption(Window()), "Orvane Vexmor Firmware Upgrade Software");
  // The window is centred on the 1024 x 768 headless screen: left (1024 - 534) / 2 = 245, top (768
  // - 570) / 2 = 99.
  EXPECT_EQ(display_->WindowBounds(Window()), fw::Bounds((1024 - 534) / 2, (768 - 570) / 2, 534, 570));
  // The display's icon count and the form's own icon list are checked separately: the list must
  // match kWindowIconSizes entry by entry.
  EXPECT_EQ(display_->IconCount(Window()), 8);
  ASSERT_EQ(form_->Icon().size(), std::size(kWindowIconSizes));
  for (size_t i = 0; i < std::size(kWindowIconSizes); ++i) EXPECT_EQ(form_->Icon()[i].Width(), kWindowIconSizes[i]);
  EXPECT_EQ(form_->Wizard1->ActivePage(), form_->WizardWelcomePage1);
  // Focus starts on the welcome page itself, not on any button.
  EXPECT_EQ(form_->ActiveControl(), form_->WizardWelcomePage1);
  EXPECT_EQ(form_->Wizard1->BoundsRect(), fw::Rect(0, 0, 534, 570));
  // Only Next (366) and Cancel (451); Back hidden and disabled; Next default.
  for (int k = 0; k < kWizardButtonKindCount; ++k) {
    auto kind = TWizardButtonKind(k);
    // Visible() must be true for exactly Next and Cancel, and false for every other kind.
    EXPECT_EQ(Button(kind)->Visible(), kind == bkNext || kind == bkCancel) << k;
  }
  EXPECT_FALSE(Button(bkBack)->Enabled());
  // All bar buttons are 75 x 25 at top 538; Next ends at 441, ten pixels before Cancel, which ends
  // at 526, eight pixels inside the 534-wide wizard.
  EXPECT_EQ(Button(bkNext)->BoundsRect(), fw::Bounds(366, 538, 75, 25));
  EXPECT_EQ(Button(bkCancel)->BoundsRect(), fw::Bounds(451, 538, 75, 25));
  EXPECT_EQ(form_->DefaultButton(), Button(bkNext));
  EXPECT_EQ(form_->CancelButton(), Button(bkCancel));
  // Nothing chosen yet; the address box waits hidden.
  EXPECT_EQ(form_->RadioGroup1->ItemIndex(), -1);
  EXPECT_EQ(form_->RadioGroup2->ItemIndex(), -1);
  EXPECT_EQ(form_->RadioGroup3->ItemIndex(), -1);
  // The box already holds its default address while hidden.
  EXPECT_EQ(form_->Edit1->Text(), "10.1.1.1");
  EXPECT_FALSE(form_->Edit1->Visible());
}

// One row per page with its expected stored settings; enabled and visible are button sets, written
// in the table as raw numbers.
struct PageCase {
  TUpgradePage page;
  const char* name;
  const char* class_name;
  const char* title;
  const char* subtitle;
  TWizardButtonSet enabled;
  TWizardButtonSet visible;
};
// Its name, where ctest and gtest print the case.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// Each parameter runs on its own new form, built by FormTest's SetUp.
class Pages : public FormTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(Pages, StoredSettings) {
  const PageCase& c = GetParam();
  // The page is looked up by PageIndex, the same mapping GoToPage and ShownPage rely on.
  TWizardCustomPage* page = form_->Wizard1->Pages().Items(PageIndex(c.page));
  EXPECT_EQ(page->Name(), c.name);
  EXPECT_EQ(page->ClassName(), c.class_name);
  EXPECT_EQ(page->Title(), c.title);
  EXPECT_EQ(page->Subtitle(), c.subtitle);
  EXPECT_EQ(page->EnabledButtons(), c.enabled);
  EXPECT_EQ(page->VisibleButtons(), c.visible);
  EXPECT_TRUE(page->Enabled());
  EXPECT_TRUE(page->EnableJumpToPage());
  // The header title is 16 high and bold; the subtitle is 11 high.
  EXPECT_EQ(page->Header().Title().Font().Height(), 16);
  EXPECT_TRUE(page->Header().Title().Font().Bold());
  EXPECT_EQ(page->Header().Subtitle().Font().Height(), 11);
  // The logo: a 65 x 33 GIF picture at 448, 16.
  auto* logo = dynamic_cast<fw::TImage*>(page->Controls(0));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->BoundsRect(), fw::Bounds(448, 16, 65, 33));
  ASSERT_NE(logo->Picture().Graphic(), nullptr);
  // The picture must have loaded as a GIF graphic; the fixture registers that format in SetUp
  // before the form is created.
  EXPECT_EQ(logo->Picture().Graphic()->ClassName(), "TGIFImage");
  EXPECT_EQ(logo->Picture().Width(), 65);
  EXPECT_EQ(logo->Picture().Height(), 33);
}

// The subtitle most pages share; only the flashing-lights page has another.
constexpr const char* kProduct = "Vexmor 318K Firmware Upgrade Software";
// Transfer stores 0 for both sets, so no button is enabled or shown there, which
// TransferPageHasNoButtonBar checks on screen. The name generator turns each row's name into the
// test's name, so names must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Form, Pages,
    ::testing::Values(PageCase{TUpgradePage::Welcome, "WizardWelcomePage1", "TWizardWelcomePage", "Welcome", kProduct, 123, 40},
                      PageCase{TUpgradePage::Connection, "WizardInteriorPage1", "TWizardInteriorPage", "Select your connection", kProduct, 127, 44},
                      PageCase{TUpgradePage::FlashingLights, "WizardInteriorPage5", "TWizardInteriorPage", "Flashing modem lights", "Network setup", 127, 44},
                      PageCase{TUpgradePage::Result, "WizardInteriorPage4", "TWizardInteriorPage", "Important", kProduct, 127, 44},
                      PageCase{TUpgradePage::Transfer, "WizardInteriorPage2", "TWizardInteriorPage", "Performing Upgrade", kProduct, 0, 0},
                      PageCase{TUpgradePage::Completion, "WizardInteriorPage6", "TWizardInteriorPage", "Upgrade Complete", kProduct, 127, 20},
                      PageCase{TUpgradePage::Final, "WizardInteriorPage3", "TWizardInteriorPage", "Upgrade Complete.", kProduct, 16, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// lefts gives each button that must be shown, with its expected left edge; its length is also the
// exact number of visible buttons.
struct BarCase {
  const char* name;
  TUpgradePage page;
  std::vector<std::pair<TWizardButtonKind, int>> lefts;
  TWizardButtonKind default_button;
};
// Its name, where ctest and gtest print the case.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class ButtonBars : public FormTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ButtonBars, ShowTheStoredButtonsInPlace) {
  const BarCase& c = GetParam();
  // GoToPage skips the connection page's exit handler and the transfer page's show handler, so no
  // probe or transfer runs.
  GoToPage(c.page);
  int shown = 0;
  // Visible() adds 0 or 1, so shown counts the visible buttons of all kinds.
  for (int k = 0; k < kWizardButtonKindCount; ++k) shown += Button(TWizardButtonKind(k))->Visible();
  EXPECT_EQ(shown, static_cast<int>(c.lefts.size()));
  for (auto [kind, x] : c.lefts) {
    EXPECT_TRUE(Button(kind)->Visible()) << kind;
    // Only the left edge differs between buttons: top 538 and size 75 x 25 hold for all of them.
    // On Completion, Back ends at 450, one pixel before Finish.
    EXPECT_EQ(Button(kind)->BoundsRect(), fw::Bounds(x, 538, 75, 25)) << kind;
  }
  // Finish, not Next, is the default on the last two pages.
  EXPECT_EQ(form_->DefaultButton(), Button(c.default_button));
}

// Welcome is covered by StartsCentredOnTheWelcomePage and Transfer has no bar, so neither has a
// row.
INSTANTIATE_TEST_SUITE_P(Form, ButtonBars,
                         ::testing::Values(BarCase{"Connection", TUpgradePage::Connection, {{bkBack, 289}, {bkNext, 366}, {bkCancel, 451}}, bkNext},
                                           BarCase{"FlashingLights", TUpgradePage::FlashingLights, {{bkBack, 289}, {bkNext, 366}, {bkCancel, 451}}, bkNext},
                                           BarCase{"Result", TUpgradePage::Result, {{bkBack, 289}, {bkNext, 366}, {bkCancel, 451}}, bkNext},
                                           BarCase{"Completion", TUpgradePage::Completion, {{bkBack, 375}, {bkFinish, 451}}, bkFinish},
                                           BarCase{"Final", TUpgradePage::Final, {{bkFinish, 451}}, bkFinish}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the private namespace the probe fails at once: Next on the connection
// page passes the flashing-lights page and lands on the result page; Back
// there passes it again the other way.
TEST_F(FormTest, NextAndBackWithPointerAndEnter) {
  // From Welcome, Next goes to the connection page with no probe.
  ClickButton(bkNext);
  EXPECT_EQ(ShownPage(), TUpgradePage::Connection);
  // This Next runs the probe; it fails inside the private namespace, so the form lands on Result.
  ClickButton(bkNext);
  EXPECT_EQ(ShownPage(), TUpgradePage::Result);
  ClickButton(bkBack);
  EXPECT_EQ(ShownPage(), TUpgradePage::Connection);
  // The key press is only queued; Pump dispatches it, and Enter acts on the default Next, probing
  // again.
  display_->KeyPress(Window(), fw::VK_RETURN);  // Enter presses the default button
  Pump();
  EXPECT_EQ(ShownPage(), TUpgradePage::Result);
}

TEST_F(FormTest, TransferPageHasNoButtonBar) {
  GoToPage(TUpgradePage::Transfer);
  // With no bar, the page takes the whole 534 x 570 of the wizard.
  EXPECT_EQ(form_->Wizard1->ButtonBarHeight(), 0);
  EXPECT_EQ(form_->WizardInteriorPage2->BoundsRect(), fw::Rect(0, 0, 534, 570));
  for (int k = 0; k < kWizardButtonKindCount; ++k) EXPECT_FALSE(Button(TWizardButtonKind(k))->Visible());
  // The page, not a divider, at the bottom rows.
  EXPECT_EQ(Pixel(10, 528), Px(fw::clBtnFace));
  EXPECT_EQ(Pixel(10, 569), Px(fw::clBtnFace));
  GoToPage(TUpgradePage::Completion);
  // The bar is 42 high here, leaving 570 - 42 = 528 rows for the page.
  EXPECT_EQ(form_->Wizard1->ButtonBarHeight(), 42);
  EXPECT_EQ(form_->WizardInteriorPage6->Height(), 528);
}

TEST_F(FormTest, HeaderBandAndDividers) {
  // The same header band and divider are checked on the welcome, an interior and the bar-less
  // transfer page.
  for (TUpgradePage page : {TUpgradePage::Welcome, TUpgradePage::Connection, TUpgradePage::Transfer}) {
    GoToPage(page);
    // The right end of the band, clear of titles and logo.
    for (int y = 0; y < 68; ++y) ASSERT_EQ(Pixel(522, y), Px(fw::clWindow)) << "page " << PageIndex(page) << " row " << y;
    EXPECT_EQ(Pixel(522, 68), Px(fw::clBtnShadow));
    EXPECT_EQ(Pixel(522, 69), Px(fw::clBtnHighlight));
  }
  GoToPage(TUpgradePage::Connection);
  // Row 70 is back to the page's own face.
  EXPECT_EQ(Pixel(522, 70), Px(fw::clBtnFace));
  // The bar's divider is the same shadow-and-highlight pair, on rows 528 and 529, the top of the
  // 42-row bar.
  EXPECT_EQ(Pixel(5, 528), Px(fw::clBtnShadow)) << "button bar divider";
  EXPECT_EQ(Pixel(5, 529), Px(fw::clBtnHighlight));
}

TEST_F(FormTest, WelcomePageSideBand) {
  const uint32_t band = Px(fw::clActiveCaption);
  // Sampled rows show the band covering columns 1 to 162, with window colour at columns 0 and 163.
  for (int y : {1, 100, 300, 526}) {
    EXPECT_EQ(Pixel(0, y), Px(fw::clWindow)) << y;
    EXPECT_EQ(Pixel(1, y), band) << y;
    EXPECT_EQ(Pixel(162, y), band) << y;
    EXPECT_EQ(Pixel(163, y), Px(fw::clWindow)) << y;
  }
  // Rows 0 and 527 are window colour too, so the band has a one-pixel window border all round.
  EXPECT_EQ(Pixel(80, 0), Px(fw::clWindow));
  EXPECT_EQ(Pixel(80, 527), Px(fw::clWindow));
  // The header lies right of the band, its divider starting at 164.
  EXPECT_EQ(Pixel(164, 68), Px(fw::clBtnShadow));
  EXPECT_EQ(Pixel(163, 68), Px(fw::clWindow));
  // The logo is drawn over the header.
  int logo = 0;
  // The logo's rectangle is 65 x 33 = 2145 pixels; more than 200 of them must differ from window
  // colour.
  for (int y = 16; y < 49; ++y)
    for (int x = 448; x < 513; ++x) logo += Pixel(x, y) != Px(fw::clWindow);
  EXPECT_GT(logo, 200);
}

struct ControlCase {
  const char* name;
  int left, top;
  bool visible;
  int font_height;
  bool bold;
  const char* caption;  // null: not checked
};
// Its name, where ctest and gtest print the case.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class Controls : public FormTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Controls, StoredGeometryFontAndText) {
  const ControlCase& c = GetParam();
  // FindComponent looks the control up by name; the cast is null when no component has that name
  // or when it is not a control.
  auto* control = dynamic_cast<fw::TControl*>(form_->FindComponent(c.name));
  ASSERT_NE(control, nullptr) << c.name;
  EXPECT_EQ(control->Left(), c.left);
  EXPECT_EQ(control->Top(), c.top);
  EXPECT_EQ(control->Visible(), c.visible);
  // Every listed control uses the same font face.
  EXPECT_EQ(control->Font().Name(), "MS Sans Serif");
  EXPECT_EQ(control->Font().Height(), c.font_height);
  EXPECT_EQ(control->Font().Bold(), c.bold);
  // A null caption skips this check, while an empty string requires the caption to be empty, as
  // for the radio groups.
  if (c.caption) {
    EXPECT_EQ(control->Caption(), c.caption);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Form, Controls,
    ::testing::Values(
        ControlCase{"HotLabel3", 192, 168, true, 13, false, nullptr},
        ControlCase{"Label7", 104, 80, true, 13, true, "Please select your modem connection type"},
        ControlCase{"RadioGroup1", 16, 120, true, 13, false, ""},
        ControlCase{"Label15", 24, 192, true, 13, false, "Or"},
        ControlCase{"Label8", 24, 224, true, 13, false, nullptr},
        ControlCase{"RadioGroup2", 16, 264, true, 13, false, ""},
        ControlCase{"Edit1", 168, 288, false, 11, false, "10.1.1.1"},
        ControlCase{"RadioGroup3", 16, 360, false, 13, false, ""},
        ControlCase{"Label9", 48, 432, true, 13, false, nullptr},
        ControlCase{"Label6", 144, 448, false, 16, true, "Please wait while connecting..."},
        ControlCase{"HotLabel4", 32, 80, true, 13, false, "Click Next to continue"},
        ControlCase{"Label5", 8, 80, true, 13, true, ""},
        ControlCase{"Label12", 50, 88, false, 16, true, "Sorry - the software connot detect your modem"},
        ControlCase{"Label11", 72, 152, false, 13, false, nullptr},
        ControlCase{"Label18", 224, 192, false, 16, true, "Important"},
        ControlCase{"Label17", 96, 232, false, 13, false, nullptr},
        ControlCase{"Label16", 112, 416, false, 13, true, "Press the Finish button to exit this program."},
        ControlCase{"Memo1", 56, 568, false, 11, false, ""},
        ControlCase{"Label1", 56, 120, true, 19, false, "Your new modem firmware is now being installed."},
        ControlCase{"Label2", 224, 224, true, 13, false, "Please Wait"},
        ControlCase{"ProgressBar", 80, 280, true, 11, false, nullptr},
        ControlCase{"HotLabel2", 96, 384, true, 13, true, nullptr},
        ControlCase{"Label14", 80, 96, true, 13, true, nullptr},
        ControlCase{"Label19", 40, 168, true, 13, false, "Click Next to continue"},
        ControlCase{"Label3", 120, 104, true, 19, true, "Firmware successfully installed"},
        ControlCase{"Label10", 32, 208, true, 13, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, FixedSizesRadioItemsAndTabOrder) {
  EXPECT_EQ(form_->Label7->BoundsRect(), fw::Bounds(104, 80, 321, 25));
  EXPECT_EQ(form_->Label9->BoundsRect(), fw::Bounds(48, 432, 441, 65));
  EXPECT_EQ(form_->Label3->BoundsRect(), fw::Bounds(120, 104, 297, 24));
  EXPECT_EQ(form_->HotLabel4->BoundsRect(), fw::Bounds(32, 80, 441, 449));
  EXPECT_EQ(form_->RadioGroup1->BoundsRect(), fw::Bounds(16, 120, 497, 57));
  EXPECT_EQ(form_->Edit1->BoundsRect(), fw::Bounds(168, 288, 121, 21));
  // Items must match exactly, including the two spaces before the parenthesis.
  EXPECT_EQ(form_->RadioGroup1->Items(), (std::vector<std::string>{"Ethernet  (Blue Cable)"}));
  EXPECT_EQ(form_->RadioGroup2->Items(), (std::vector<std::string>{"Custom IP Address:"}));
  EXPECT_EQ(form_->RadioGroup3->Items(),
            (std::vector<std::string>{"If all the lights on your modem are flashing (ADSL, Status and Ethernet)."}));
  EXPECT_EQ(form_->RadioGroup1->TabOrder(), 0);
  EXPECT_EQ(form_->RadioGroup2->TabOrder(), 1);
  EXPECT_EQ(form_->Edit1->TabOrder(), 2);
  EXPECT_EQ(form_->RadioGroup3->TabOrder(), 3);
  EXPECT_EQ(form_->Memo1->TabOrder(), 0);
  EXPECT_EQ(form_->Memo1->ScrollBars(), fw::TScrollStyle::ssVertical);
  // The phrase is 32 characters long, so finding it at size - 32 means the caption ends with it.
  EXPECT_EQ(form_->HotLabel3->Caption().find("Please press 'Next' to continue."), form_->HotLabel3->Caption().size() - 32);
  EXPECT_FALSE(form_->HotLabel3->HotTrack());
}

TEST_F(FormTest, ProgressBarStoredSettingsAndGradient) {
  TGradientProgress* bar = form_->ProgressBar;
  EXPECT_EQ(bar->BoundsRect(), fw::Bounds(80, 280, 369, 33));
  EXPECT_EQ(bar->Minimum(), 0);
  EXPECT_EQ(bar->Maximum(), 100);
  EXPECT_EQ(bar->Position(), 10);
  // Position 10 of the range 0 to 100 is shown as "10%".
  EXPECT_EQ(bar->DisplayText(), "10%");
  GoToPage(TUpgradePage::Transfer);
  // Page origin is the form's: the bar's column i + 1 is at x 81 + i.
  auto shade = [](int i, int w) {
    auto c = static_cast<uint8_t>(std::nearbyint(255.0 + i * (-255.0 / w)));
    return fw::ColorToPixel(fw::RGB(c, c, 255));
  };
  // The widths 36 and 183 both equal the filled fraction of 367, the bar's 369 less one column
  // each side, rounded down: 0.1 x 367 = 36.7 and 0.5 x 367 = 183.5.
  ASSERT_EQ(bar->FillWidth(), 36);
  // Row 296 is the middle of the bar, whose top is 280 and whose height is 33.
  for (int i : {3, 20, 35}) EXPECT_EQ(Pixel(81 + i, 296), shade(i, 36)) << i;
  // Column 100 is past the 36-column fill, so it shows page face, not a bar colour.
  EXPECT_EQ(Pixel(81 + 100, 296), Px(fw::clBtnFace));
  // A firmware of 8 MiB, half sent.
  bar->SetMaximum(8 << 20);
  // 4 << 20 of 8 << 20 is exactly half, the size of a real firmware rather than 100 steps.
  bar->SetPosition(4 << 20);
  ASSERT_EQ(bar->FillWidth(), 183);
  for (int i : {3, 60, 120, 160}) EXPECT_EQ(Pixel(81 + i, 296), shade(i, 183)) << i;
  // Column 250 lies past the 183-column fill.
  EXPECT_EQ(Pixel(81 + 250, 296), Px(fw::clBtnFace));
}

TEST_F(FormTest, ProgressBarReachesTheScreenWithoutTheLoop) {
  GoToPage(TUpgradePage::Transfer);
  TGradientProgress* bar = form_->ProgressBar;
  bar->SetMaximum(1000);
  bar->SetPosition(0);
  // Pumping first lets pending paints finish, so the count taken next covers only what SetPosition
  // causes.
  Pump();
  const int presents = display_->PresentCount(Window());
  // No message is dispatched from here on, as during a transfer.
  bar->SetPosition(500);
  EXPECT_GT(display_->PresentCount(Window()), presents);
  // Only the bar's own rectangle is presented, not the whole window.
  EXPECT_EQ(display_->LastPresentRect(Window()), fw::Bounds(80, 280, 369, 33));
  // At 500 of 1000 the fill reaches 183 columns, so column 100 is now filled.
  EXPECT_NE(Pixel(81 + 100, 296), Px(fw::clBtnFace));
  const int after = display_->PresentCount(Window());
  // 501 of 1000 gives 0.501 x 367 = 183.9, still 183 columns and still 50 percent, the same as
  // 500, so no present may happen.
  bar->SetPosition(500 + 1);  // no new pixel, no new percent: nothing drawn
  EXPECT_EQ(display_->PresentCount(Window()), after);
}

TEST_F(FormTest, ClosingTheWindowEndsTheProgram) {
  for (TUpgradePage page : {TUpgradePage::Welcome, TUpgradePage::Transfer}) {
    GoToPage(page);
    // SendMessage hands WM_CLOSE to the window directly; the loop below then drains whatever it
    // queued.
    fw::Application->SendMessage(Window(), fw::WM_CLOSE, 0, 0);
    fw::TMsg msg;
    bool quit = false;
    while (fw::Application->PeekMessage(msg)) quit = quit || msg.message == fw::WM_QUIT;
    // The close counts as ending the program if it either posted WM_QUIT or set the application's
    // Terminated flag.
    EXPECT_TRUE(quit || fw::Application->Terminated()) << "page " << PageIndex(page);
  }
}

}  // namespace
}  // namespace apptest
