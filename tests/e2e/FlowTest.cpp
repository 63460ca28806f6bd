// The whole upgrade flow of the real form against the simulated modem, in
// the test's own network namespace: probe outcomes, the way back to the
// connection page, the custom address, the transfer and its failure, the
// firmware file's errors, Finish, Cancel and the window's close button.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "FlowFixture.h"
#include "TestSocket.h"
#include "framework/app/Application.h"
#include "ui/WizardButtons.h"

namespace e2e {
namespace {

using namespace ui;

bool Visible(TForm1* form, TWizardButtonKind kind) { return form->Wizard1->Button(kind)->Visible(); }
bool Enabled(TForm1* form, TWizardButtonKind kind) { return form->Wizard1->Button(kind)->Enabled(); }

bool Terminated() { return fw::Application->Terminated(); }

// ---- Probe outcomes ----

using Probe = FlowTest;

TEST_F(Probe, UpToDateOffersOnlyFinishWhichEndsWithoutRestart) {
  ModemProcess modem("10.1.1.1", "up-to-date");
  ProbeFromWelcome();
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(Result(), kUpToDate);
  EXPECT_NE(form_->Memo1->Text().find("B07"), std::string::npos);
  for (int k = 0; k < kWizardButtonKindCount; ++k)
    EXPECT_EQ(Visible(form_, TWizardButtonKind(k)), k == bkFinish) << k;
  ClickButton(bkFinish);
  EXPECT_TRUE(Terminated());
  EXPECT_FALSE(RestartRan(300));
}

TEST_F(Probe, WrongModemThenCancelOnTheResultPage) {
  ModemProcess modem("10.1.1.1", "wrong-modem");
  ProbeFromWelcome();
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(Result(), kWrongModem);
  EXPECT_TRUE(Visible(form_, bkBack) && Visible(form_, bkCancel) && !Visible(form_, bkNext));
  ClickButton(bkCancel);
  EXPECT_TRUE(Terminated());
  EXPECT_FALSE(RestartRan(100));
}

TEST_F(Probe, GreetingInTwoDataEventsEndsAsWrongModem) {
  ModemProcess modem("10.1.1.1", "upgrade-due", {"--split-greeting"});
  int events = 0;
  auto handler = form_->Telnet1->OnDataIn;
  form_->Telnet1->OnDataIn = [&](fw::TComponent* sender, const std::string& text) {
    ++events;
    handler(sender, text);
  };
  ProbeFromWelcome();
  EXPECT_EQ(events, 2);
  EXPECT_EQ(Result(), kWrongModem);
  // The memo holds the last event's text only.
  EXPECT_EQ(form_->Memo1->Text().find("Welcome to Hollin"), std::string::npos);
}

TEST_F(Probe, NothingListeningIsNotDetectedWithOnlyBackAndCancel) {
  ProbeFromWelcome();
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(Result(), kNotDetected);
  for (int k = 0; k < kWizardButtonKindCount; ++k)
    EXPECT_EQ(Visible(form_, TWizardButtonKind(k)), k == bkBack || k == bkCancel) << k;
  // The connection page got its hint back and its buttons live again.
  EXPECT_TRUE(form_->Label9->Visible());
  EXPECT_FALSE(form_->Label6->Visible());
  EXPECT_EQ(form_->WizardInteriorPage1->EnabledButtons(), kAllButtons);
}

TEST_F(Probe, EmptyCustomAddressIsNotDetected) {
  ClickButton(bkNext);
  ClickOption(form_->RadioGroup2);
  EXPECT_TRUE(form_->Edit1->Visible());
  EXPECT_TRUE(form_->Edit1->Focused());
  EXPECT_EQ(form_->Edit1->Text(), "");
  ClickButton(bkNext);
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(Result(), kNotDetected);
}

// Back on the result page passes the flashing option and leaves
// "192.168.1.1" in the address box: the next probe goes there.
TEST_F(Probe, BackFromTheResultPageProbes192_168_1_1Next) {
  ModemProcess modem("10.1.1.1", "upgrade-due");
  ModemProcess other("192.168.1.1", "up-to-date");
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kUpgradeDue);
  ClickButton(bkBack);
  EXPECT_EQ(Page(), 1);
  for (fw::TRadioGroup* g : {form_->RadioGroup1, form_->RadioGroup2, form_->RadioGroup3}) {
    EXPECT_EQ(g->ItemIndex(), -1) << g->Name();
    EXPECT_FALSE(g->Buttons(0)->Checked()) << g->Name();
  }
  EXPECT_EQ(form_->Edit1->Text(), "192.168.1.1");
  EXPECT_FALSE(form_->Edit1->Visible());
  EXPECT_TRUE(form_->Label9->Visible());
  EXPECT_FALSE(form_->Label6->Visible());
  ClickButton(bkNext);
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(Result(), kUpToDate);
}

// Back on the connection page leaves it too: the probe runs (two seconds
// at least) and sets up the result page before the welcome page shows.
TEST_F(Probe, BackOnTheConnectionPageProbesToo) {
  ModemProcess modem("10.1.1.1", "up-to-date");
  ClickButton(bkNext);
  auto start = std::chrono::steady_clock::now();
  ClickButton(bkBack);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(Result(), kUpToDate);
}

// Cancel reaches the program while Connect waits for a modem that does not
// answer; Back and Next are off meanwhile, so the queued Back does nothing.
TEST_F(Probe, CancelWhileConnectWaitsEndsTheProgram) {
  // A listener with a full backlog drops further connection requests: the
  // wizard's Connect keeps waiting.
  TestSocket listener(SOCK_STREAM, kModemAddress, 23);
  ASSERT_TRUE(listener.Bound());
  ASSERT_EQ(::listen(listener.Fd(), 0), 0);
  TestSocket filler(SOCK_STREAM, kModemAddress, 0);
  sockaddr_in target = TestSocket::Address(kModemAddress, 23);
  ASSERT_EQ(::connect(filler.Fd(), reinterpret_cast<sockaddr*>(&target), sizeof target), 0);

  ClickButton(bkNext);
  QueueClick(bkNext);
  QueueClick(bkBack);
  QueueClick(bkCancel);
  auto start = std::chrono::steady_clock::now();
  Pump();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(Terminated());
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(Result(), kNotDetected);
}

// ---- Transfer ----

using Transfer = FlowTest;

// The firmware folder read-only, as on a CD: the size is still read, the
// upload goes through, Finish starts restart.exe and ends the program.
TEST_F(Transfer, UpgradeDueFromAReadOnlyFolderToFinish) {
  ModemProcess modem("10.1.1.1", "upgrade-due");
  ASSERT_TRUE(MakeWorkingFolderReadOnly());
  ASSERT_NE(::access("VIDorud.bin", W_OK), 0);

  std::vector<std::string> during_probe;
  auto data_in = form_->Telnet1->OnDataIn;
  form_->Telnet1->OnDataIn = [&](fw::TComponent* sender, const std::string& text) {
    during_probe.push_back(std::string(Enabled(form_, bkBack) ? "back " : "") +
                           (Enabled(form_, bkNext) ? "next " : "") + (Enabled(form_, bkCancel) ? "cancel" : ""));
    data_in(sender, text);
  };
  std::vector<int> work;
  auto on_work = form_->TFTP1->OnWork;
  form_->TFTP1->OnWork = [&](tftp::TNetComponent* sender, tftp::TWorkMode mode, int count) {
    on_work(sender, mode, count);
    work.push_back(form_->ProgressBar->Position());
  };

  ProbeFromWelcome();
  EXPECT_EQ(during_probe, std::vector<std::string>{"cancel"});
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(Result(), kUpgradeDue);
  EXPECT_NE(form_->Memo1->Text().find("Welcome to Hollin"), std::string::npos);

  ClickButton(bkNext);
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].Text;
  EXPECT_EQ(Page(), 6);
  EXPECT_EQ(form_->ProgressBar->Maximum(), 2500);
  EXPECT_EQ(work, (std::vector<int>{1024, 2048, 2500}));
  EXPECT_EQ(form_->TFTP1->Host(), "10.1.1.1");
  EXPECT_EQ(modem.Stored("VIDorud.bin"), firmware_);
  for (int k = 0; k < kWizardButtonKindCount; ++k)
    EXPECT_EQ(Visible(form_, TWizardButtonKind(k)), k == bkFinish) << k;

  ClickButton(bkFinish);
  EXPECT_TRUE(Terminated());
  EXPECT_TRUE(RestartRan(3000));
}

// The address typed into the custom box serves the probe and the upload;
// the window's close button pressed during the transfer ends the program
// once the upload is over, without restart.exe.
TEST_F(Transfer, CustomAddressAndCloseDuringTheTransfer) {
  ModemProcess modem("127.0.0.1", "upgrade-due");
  ClickButton(bkNext);
  ClickOption(form_->RadioGroup2);
  Type("127.0.0.1");
  EXPECT_EQ(form_->Edit1->Text(), "127.0.0.1");
  ClickButton(bkNext);
  ASSERT_EQ(Result(), kUpgradeDue);

  bool closed = false;
  auto on_work = form_->TFTP1->OnWork;
  form_->TFTP1->OnWork = [&](tftp::TNetComponent* sender, tftp::TWorkMode mode, int count) {
    on_work(sender, mode, count);
    if (!closed) fw::Application->PostMessage(form_->Handle(), fw::WM_CLOSE, 0, 0);
    closed = true;
  };
  ClickButton(bkNext);
  EXPECT_TRUE(closed);
  EXPECT_EQ(form_->TFTP1->Host(), "127.0.0.1");
  EXPECT_EQ(modem.Stored("VIDorud.bin"), firmware_);
  EXPECT_TRUE(Terminated());
  EXPECT_FALSE(RestartRan(300));
}

TEST_F(Transfer, FailureShowsTheMessageThenASecondAttemptSucceeds) {
  auto modem = std::make_unique<ModemProcess>("10.1.1.1", "upgrade-due",
                                              std::vector<std::string>{"--tftp-fault", "error=2:Access violation"});
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kUpgradeDue);
  ClickButton(bkNext);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].Text, kFailureText);
  EXPECT_EQ(Page(), 0);
  EXPECT_FALSE(modem->HasStored("VIDorud.bin"));

  modem.reset();  // the ports are free again before the next one starts
  modem = std::make_unique<ModemProcess>("10.1.1.1", "upgrade-due");
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kUpgradeDue);
  ClickButton(bkNext);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Page(), 6);
  EXPECT_EQ(modem->Stored("VIDorud.bin"), firmware_);
}

// What stands where the firmware should be.
enum class FirmwareFault { Missing, Folder, Empty };

struct FirmwareCase {
  const char* name;
  FirmwareFault fault;
  const char* box_text;
};

class FirmwareErrors : public FlowTest, public ::testing::WithParamInterface<FirmwareCase> {};

// The error box over the transfer page, no button left, no packet sent.
TEST_P(FirmwareErrors, ShowTheRuntimeTextAndSendNothing) {
  TestSocket tftp_port(SOCK_DGRAM, kModemAddress, 69);
  ASSERT_TRUE(tftp_port.Bound());
  ModemProcess modem("10.1.1.1", "upgrade-due", {"--tftp-port", "0"});
  std::filesystem::remove("VIDorud.bin");
  if (GetParam().fault == FirmwareFault::Folder) std::filesystem::create_directory("VIDorud.bin");
  if (GetParam().fault == FirmwareFault::Empty) WriteFirmware("");
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kUpgradeDue);
  ClickButton(bkNext);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].Text, GetParam().box_text);
  EXPECT_EQ(boxes_[0].Caption, fw::Application->Title());
  EXPECT_EQ(Page(), 4);
  for (int k = 0; k < kWizardButtonKindCount; ++k) EXPECT_FALSE(Visible(form_, TWizardButtonKind(k))) << k;
  EXPECT_FALSE(tftp_port.Receives(300));
  EXPECT_FALSE(Terminated());
}

INSTANTIATE_TEST_SUITE_P(Transfer, FirmwareErrors,
                         ::testing::Values(FirmwareCase{"Missing", FirmwareFault::Missing, "File not found."},
                                           FirmwareCase{"Folder", FirmwareFault::Folder, "File access denied."},
                                           // An empty image would leave the modem with no firmware.
                                           FirmwareCase{"Empty", FirmwareFault::Empty,
                                                        "The firmware file VIDorud.bin is empty."}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Cancel on the pages that show it before any probe ----

class Cancel : public FlowTest, public ::testing::WithParamInterface<int> {};

TEST_P(Cancel, EndsTheProgramAtOnce) {
  for (int i = 0; i < GetParam(); ++i) ClickButton(bkNext);
  ASSERT_EQ(Page(), GetParam());
  ClickButton(bkCancel);
  EXPECT_TRUE(Terminated());
  EXPECT_FALSE(RestartRan(100));
}

INSTANTIATE_TEST_SUITE_P(Flow, Cancel, ::testing::Values(0, 1));

}  // namespace
}  // namespace e2e
