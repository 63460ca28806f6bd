// The whole upgrade flow of the real form against the simulated modem, in
// the test's own network namespace: probe outcomes, the way back to the
// connection page, the custom address, the transfer and its failure, the
// firmware file's errors, Finish, Cancel and the window's close button.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "FlowFixture.h"
#include "TestSocket.h"
#include "app/FormView.h"
#include "framework/app/Application.h"
#include "framework/core/Sha256.h"
#include "framework/platform/Socket.h"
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
  EXPECT_EQ(Page(), TUpgradePage::Result);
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
  EXPECT_EQ(Page(), TUpgradePage::Result);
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
  EXPECT_EQ(Page(), TUpgradePage::Result);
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
  EXPECT_EQ(Page(), TUpgradePage::Result);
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
  EXPECT_EQ(Page(), TUpgradePage::Connection);
  for (fw::TRadioGroup* g : {form_->RadioGroup1, form_->RadioGroup2, form_->RadioGroup3}) {
    EXPECT_EQ(g->ItemIndex(), -1) << g->Name();
    EXPECT_FALSE(g->Buttons(0)->Checked()) << g->Name();
  }
  EXPECT_EQ(form_->Edit1->Text(), "192.168.1.1");
  EXPECT_FALSE(form_->Edit1->Visible());
  EXPECT_TRUE(form_->Label9->Visible());
  EXPECT_FALSE(form_->Label6->Visible());
  ClickButton(bkNext);
  EXPECT_EQ(Page(), TUpgradePage::Result);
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
  EXPECT_EQ(Page(), TUpgradePage::Welcome);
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
  EXPECT_EQ(Page(), TUpgradePage::Result);
  EXPECT_EQ(Result(), kNotDetected);
}

// ---- Transfer ----

using Transfer = FlowTest;

// The program's folder read-only, as on a CD: the firmware beside the
// program is read (not the other one in the working folder), the upload
// goes through, Finish starts restart.exe and ends the program.
TEST_F(Transfer, UpgradeDueFromAReadOnlyFolderToFinish) {
  ModemProcess modem("10.1.1.1", "upgrade-due");
  ASSERT_TRUE(MakeFirmwareFolderReadOnly());
  ASSERT_NE(::access(FirmwarePath().c_str(), W_OK), 0);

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
  EXPECT_EQ(Page(), TUpgradePage::Result);
  EXPECT_EQ(Result(), kUpgradeDue);
  EXPECT_NE(form_->Memo1->Text().find("Welcome to Hollin"), std::string::npos);

  ClickButton(bkNext);
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].Text;
  EXPECT_EQ(Page(), TUpgradePage::Final);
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

// The address typed into the custom box serves the probe and the upload.
// The window's close button pressed during the upload says at once that
// the program will close, but the outcome comes first: the last page, and
// Finish as usual.
TEST_F(Transfer, CustomAddressAndCloseDuringAGoodUploadShowsTheLastPage) {
  ModemProcess modem("127.0.0.1", "upgrade-due");
  ClickButton(bkNext);
  ClickOption(form_->RadioGroup2);
  Type("127.0.0.1");
  EXPECT_EQ(form_->Edit1->Text(), "127.0.0.1");
  ClickButton(bkNext);
  ASSERT_EQ(Result(), kUpgradeDue);

  bool closed = false;
  std::vector<bool> notice;
  auto on_work = form_->TFTP1->OnWork;
  form_->TFTP1->OnWork = [&](tftp::TNetComponent* sender, tftp::TWorkMode mode, int count) {
    on_work(sender, mode, count);
    notice.push_back(form_->LabelClosing->Visible());
    if (closed) return;
    fw::Application->PostMessage(form_->Handle(), fw::WM_CLOSE, 0, 0);
    closed = true;
    // Time for the upload's next turn of serving the window, as a user's
    // click needs to be seen at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * fw::net::kBlockingHookIntervalMs));
  };
  ClickButton(bkNext);
  EXPECT_TRUE(closed);
  EXPECT_EQ(notice, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(form_->TFTP1->Host(), "127.0.0.1");
  EXPECT_EQ(modem.Stored("VIDorud.bin"), firmware_);
  EXPECT_EQ(Page(), TUpgradePage::Final);
  EXPECT_TRUE(boxes_.empty());
  Pump();
  EXPECT_FALSE(Terminated());
  ClickButton(bkFinish);
  EXPECT_TRUE(Terminated());
  EXPECT_TRUE(RestartRan(3000));
}

// A close during an upload that then fails: the failure message, and after
// OK the program ends. The modem is told that the client gave up.
TEST_F(Transfer, CloseDuringAFailingUploadShowsTheFailureThenEnds) {
  ModemProcess modem("10.1.1.1", "upgrade-due", {"--tftp-fault", "error-after=1"});
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kUpgradeDue);
  auto on_work = form_->TFTP1->OnWork;
  form_->TFTP1->OnWork = [&](tftp::TNetComponent* sender, tftp::TWorkMode mode, int count) {
    on_work(sender, mode, count);
    fw::Application->PostMessage(form_->Handle(), fw::WM_CLOSE, 0, 0);
  };
  ClickButton(bkNext);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].Text.substr(0, std::string(kFailureText).size()), kFailureText);
  EXPECT_TRUE(Terminated());
  EXPECT_FALSE(modem.HasStored("VIDorud.bin"));
  EXPECT_FALSE(RestartRan(100));
}

// The failure box keeps the help-desk text and adds, on lines of their own,
// where the support log is; the log says what went wrong.
TEST_F(Transfer, FailureShowsTheMessageThenASecondAttemptSucceeds) {
  auto modem = std::make_unique<ModemProcess>("10.1.1.1", "upgrade-due",
                                              std::vector<std::string>{"--tftp-fault", "error=2:Access violation"});
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kUpgradeDue);
  ClickButton(bkNext);
  ASSERT_EQ(boxes_.size(), 1u);
  std::string log_path = (state_ / "upgrade-wizard" / "support.log").string();
  EXPECT_EQ(boxes_[0].Text,
            std::string(kFailureText) + "\r\n\r\nDetails for the helpdesk are saved in:\r\n" + log_path);
  EXPECT_NE(LogText().find("outcome: failed: Access violation"), std::string::npos) << LogText();
  EXPECT_EQ(Page(), TUpgradePage::Welcome);
  EXPECT_FALSE(modem->HasStored("VIDorud.bin"));

  modem.reset();  // the ports are free again before the next one starts
  modem = std::make_unique<ModemProcess>("10.1.1.1", "upgrade-due");
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kUpgradeDue);
  ClickButton(bkNext);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Page(), TUpgradePage::Final);
  EXPECT_EQ(modem->Stored("VIDorud.bin"), firmware_);
}

// The firmware replaced while it is being sent: the upload fails before
// its last block, the modem is told and keeps nothing.
TEST_F(Transfer, FirmwareChangedDuringTheUploadFailsIt) {
  ModemProcess modem("10.1.1.1", "upgrade-due");
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kUpgradeDue);
  bool changed = false;
  auto on_work = form_->TFTP1->OnWork;
  form_->TFTP1->OnWork = [&](tftp::TNetComponent* sender, tftp::TWorkMode mode, int count) {
    on_work(sender, mode, count);
    if (changed) return;
    std::string other = firmware_;
    other[2400] ^= 0x5A;
    std::ofstream(FirmwarePath(), std::ios::binary | std::ios::in | std::ios::out) << other;
    changed = true;
  };
  ClickButton(bkNext);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Page(), TUpgradePage::Welcome);
  EXPECT_FALSE(modem.HasStored("VIDorud.bin"));
  EXPECT_NE(LogText().find("changed while it was being sent"), std::string::npos) << LogText();
  EXPECT_NE(modem.Log().find("client aborted"), std::string::npos) << modem.Log();
}

// What stands where the firmware should be.
enum class FirmwareFault { Missing, Folder, Empty, Pipe, NotThePinned };

struct FirmwareCase {
  const char* name;
  FirmwareFault fault;
  const char* first_line;  // of the box; the full path follows
};
// Its name, where ctest and gtest print the case.
void PrintTo(const FirmwareCase& c, std::ostream* os) { *os << c.name; }

class FirmwareErrors : public FlowTest, public ::testing::WithParamInterface<FirmwareCase> {};

// Checked when Next is pressed on the result page: a box over it names the
// full path and the cause, the result page stays with its buttons, and no
// packet is sent.
TEST_P(FirmwareErrors, KeepTheResultPageAndSendNothing) {
  TestSocket tftp_port(SOCK_DGRAM, kModemAddress, 69);
  ASSERT_TRUE(tftp_port.Bound());
  ModemProcess modem("10.1.1.1", "upgrade-due", {"--tftp-port", "0"});
  std::filesystem::remove(FirmwarePath());
  switch (GetParam().fault) {
    case FirmwareFault::Missing: break;
    case FirmwareFault::Folder: std::filesystem::create_directory(FirmwarePath()); break;
    case FirmwareFault::Empty: WriteFirmware(""); break;
    case FirmwareFault::Pipe: ASSERT_EQ(::mkfifo(FirmwarePath().c_str(), 0600), 0); break;
    case FirmwareFault::NotThePinned:
      static_cast<TFormView&>(form_->View())
          .SetFirmwarePin(TFirmwarePin{2500, "0000000000000000000000000000000000000000000000000000000000000000"});
      WriteFirmware(firmware_);
      break;
  }
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kUpgradeDue);
  ClickButton(bkNext);
  ASSERT_EQ(boxes_.size(), 1u);
  std::string text = boxes_[0].Text;
  EXPECT_EQ(text.substr(0, text.find("\r\n")), GetParam().first_line);
  EXPECT_NE(text.find("\r\n" + FirmwarePath().string() + "\r\n"), std::string::npos) << text;
  EXPECT_EQ(boxes_[0].Caption, form_->Caption());
  EXPECT_EQ(Page(), TUpgradePage::Result);
  EXPECT_EQ(Result(), kUpgradeDue);
  EXPECT_TRUE(Enabled(form_, bkNext) && Enabled(form_, bkBack) && Enabled(form_, bkCancel));
  EXPECT_FALSE(tftp_port.Receives(300));
  EXPECT_FALSE(Terminated());
  EXPECT_NE(LogText().find("firmware: " + FirmwarePath().string() + ": refused"), std::string::npos) << LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, FirmwareErrors,
    ::testing::Values(FirmwareCase{"Missing", FirmwareFault::Missing, "The firmware file was not found:"},
                      FirmwareCase{"Folder", FirmwareFault::Folder, "The firmware file is a folder, not a file:"},
                      // An empty image would leave the modem with no firmware.
                      FirmwareCase{"Empty", FirmwareFault::Empty, "The firmware file is empty:"},
                      FirmwareCase{"Pipe", FirmwareFault::Pipe, "The firmware file is not a plain file:"},
                      FirmwareCase{"NotThePinned", FirmwareFault::NotThePinned,
                                   "The firmware file is damaged or is not the firmware for this upgrade:"}),
    [](const auto& info) { return std::string(info.param.name); });

// The user puts the file in place and presses Next again: it is written.
TEST_F(Transfer, MissingFirmwarePutInPlaceThenNextWritesIt) {
  ModemProcess modem("10.1.1.1", "upgrade-due");
  std::filesystem::remove(FirmwarePath());
  ProbeFromWelcome();
  ClickButton(bkNext);
  ASSERT_EQ(boxes_.size(), 1u);
  ASSERT_EQ(Page(), TUpgradePage::Result);
  WriteFirmware(firmware_);
  ClickButton(bkNext);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Page(), TUpgradePage::Final);
  EXPECT_EQ(modem.Stored("VIDorud.bin"), firmware_);
}

// A pinned build given exactly its firmware writes it, and the log says so.
TEST_F(Transfer, PinnedBuildWritesItsOwnFirmware) {
  ModemProcess modem("10.1.1.1", "upgrade-due");
  fw::TSha256 sha;
  sha.Update(reinterpret_cast<const uint8_t*>(firmware_.data()), firmware_.size());
  static_cast<TFormView&>(form_->View()).SetFirmwarePin(TFirmwarePin{2500, fw::TSha256::Hex(sha.Final())});
  ProbeFromWelcome();
  ClickButton(bkNext);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Page(), TUpgradePage::Final);
  EXPECT_EQ(modem.Stored("VIDorud.bin"), firmware_);
  EXPECT_NE(LogText().find("pinned build: matches"), std::string::npos) << LogText();
}

// ---- Cancel on the pages that show it before any probe ----

struct CancelCase {
  const char* name;
  TUpgradePage page;
};
// Its name, where ctest and gtest print the case.
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class Cancel : public FlowTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(Cancel, EndsTheProgramAtOnce) {
  for (int i = 0; i < PageIndex(GetParam().page); ++i) ClickButton(bkNext);
  ASSERT_EQ(Page(), GetParam().page);
  ClickButton(bkCancel);
  EXPECT_TRUE(Terminated());
  EXPECT_FALSE(RestartRan(100));
}

INSTANTIATE_TEST_SUITE_P(Flow, Cancel,
                         ::testing::Values(CancelCase{"Welcome", TUpgradePage::Welcome},
                                           CancelCase{"Connection", TUpgradePage::Connection}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
