// The form's handlers without a modem: the greeting classification table,
// the option handlers, and the flashing-lights branches, which the user
// interface never reaches but which must behave as wired. The process runs
// in a private network namespace, so no probe leaves it.
#include "tests/app/FormFixture.h"

namespace apptest {
namespace {

using namespace ui;

constexpr const char* kUpToDate =
    "Your modem already has the latest version of firmware, so it doesnt need to be updated.";
constexpr const char* kWrongModem =
    "This will only work on a Vexmor DSL 318K modem, please make sure you are using the correct modem.";

struct GreetingCase {
  const char* name;
  std::string text;
  const char* caption;  // of Label5
  TWizardButtonSet buttons;
};
// Its name, where ctest and gtest print the case.
void PrintTo(const GreetingCase& c, std::ostream* os) { *os << c.name; }

class Greetings : public FormTest, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(Greetings, DecideTheResultPage) {
  const GreetingCase& c = GetParam();
  form_->Telnet1DataIn(form_->Telnet1, c.text);
  EXPECT_EQ(form_->Memo1->Text(), c.text.substr(0, c.text.find('\0')));
  EXPECT_EQ(form_->Label5->Caption(), c.caption);
  EXPECT_TRUE(form_->Label5->Visible());
  EXPECT_EQ(form_->WizardInteriorPage4->VisibleButtons(), c.buttons);
  const bool due = c.buttons == (ButtonBit(bkBack) | ButtonBit(bkNext) | ButtonBit(bkCancel));
  EXPECT_EQ(form_->Label17->Visible(), due);
  EXPECT_EQ(form_->Label18->Visible(), due);
  EXPECT_EQ(form_->Label16->Visible(), c.caption == std::string(kUpToDate));
  EXPECT_EQ(form_->Label5->Top(), due ? 80 : 140);
}

constexpr TWizardButtonSet kDue = ButtonBit(bkBack) | ButtonBit(bkNext) | ButtonBit(bkCancel);
constexpr TWizardButtonSet kWrong = ButtonBit(bkBack) | ButtonBit(bkCancel);
constexpr TWizardButtonSet kFinish = ButtonBit(bkFinish);

INSTANTIATE_TEST_SUITE_P(
    Form, Greetings,
    ::testing::Values(GreetingCase{"Due", "\r\nWelcome to Hollin Gateway B05\r\nlogin: ", " ", kDue},
                      GreetingCase{"UpToDate", "Welcome to Hollin - B07", kUpToDate, kFinish},
                      GreetingCase{"TagFirst", "B07 firmware. Welcome to Hollin", kUpToDate, kFinish},
                      GreetingCase{"TagOnly", "Gateway - firmware B07", kWrongModem, kWrong},
                      GreetingCase{"OtherCase", "welcome to hollin B07", kWrongModem, kWrong},
                      GreetingCase{"Empty", "", kWrongModem, kWrong},
                      GreetingCase{"NulEndsTheText", std::string("Welcome to Hollin\0 B07", 22), " ", kDue},
                      GreetingCase{"NulBeforeTheName", std::string("Wel\0come to Hollin", 18), kWrongModem, kWrong},
                      // Bytes arrived, none the text box can show: another device answered.
                      GreetingCase{"NulFirst", std::string("\0Welcome to Hollin\r\n", 20), kWrongModem, kWrong}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, UpgradeDueAfterWrongModemKeepsTheMovedLabel) {
  form_->Telnet1DataIn(form_->Telnet1, "Kestrel B07");
  form_->Telnet1DataIn(form_->Telnet1, "Welcome to Hollin B05");
  EXPECT_EQ(form_->Label5->Top(), 140);
  EXPECT_EQ(form_->Label5->Caption(), " ");
  EXPECT_FALSE(form_->Label16->Visible());
}

TEST_F(FormTest, OptionHandlersKeepOneChoiceAndTheAddress) {
  ClickButton(bkNext);
  auto click_item = [&](fw::TRadioGroup* g) {
    fw::TControl* item = g->Buttons(0);
    fw::TPoint o = item->FormOrigin();
    ClickAt(o.X + 6, o.Y + item->Height() / 2);
    Pump();
  };
  click_item(form_->RadioGroup2);
  EXPECT_EQ(form_->RadioGroup2->ItemIndex(), 0);
  EXPECT_TRUE(form_->Edit1->Visible());
  EXPECT_TRUE(form_->Edit1->Focused());
  EXPECT_EQ(form_->Edit1->Text(), "");
  display_->TypeText(Window(), "10.9.8.7");
  Pump();
  EXPECT_EQ(form_->Edit1->Text(), "10.9.8.7");
  click_item(form_->RadioGroup1);
  EXPECT_EQ(form_->RadioGroup1->ItemIndex(), 0);
  EXPECT_EQ(form_->RadioGroup2->ItemIndex(), -1);
  EXPECT_FALSE(form_->Edit1->Visible());
  EXPECT_EQ(form_->Edit1->Text(), "10.1.1.1");
  // The flashing option clears the other two and names the factory address.
  form_->View().SetChecked(TViewOption::RadioGroup3, true);
  EXPECT_EQ(form_->RadioGroup1->ItemIndex(), -1);
  EXPECT_EQ(form_->Edit1->Text(), "192.168.1.1");
  EXPECT_FALSE(form_->Edit1->Visible());
}

// With the flashing option checked on the connection page: no probe, the
// flashing-lights page; its Next shows the transfer page, which sends
// nothing, and Next moves on to the completion page; Back there returns to
// the connection page with the options cleared; Finish ends the program.
TEST_F(FormTest, FlashingBranchesWalkThroughTheCompletionPage) {
  ClickButton(bkNext);
  form_->View().SetChecked(TViewOption::RadioGroup3, true);
  const int32_t maximum = form_->ProgressBar->Maximum();
  ClickButton(bkNext);
  EXPECT_EQ(ShownPage(), TUpgradePage::FlashingLights);
  EXPECT_EQ(form_->Memo1->Text(), "");
  ClickButton(bkNext);
  EXPECT_EQ(ShownPage(), TUpgradePage::Completion);
  EXPECT_EQ(form_->ProgressBar->Maximum(), maximum);
  ClickButton(bkBack);
  EXPECT_EQ(ShownPage(), TUpgradePage::Connection);
  EXPECT_FALSE(form_->RadioGroup3->Buttons(0)->Checked());
  GoToPage(TUpgradePage::Completion);
  ClickButton(bkFinish);
  EXPECT_TRUE(fw::Application->Terminated());
}

}  // namespace
}  // namespace apptest
