// Firmware goes only to a modem the probe identified, and the window stays
// alive while the program waits: devices that accept the connection but send
// no text, input made while the probe or the upload runs, a device that drops
// connection requests, an empty firmware file, a slow name look-up.
#include <sys/mount.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "FlowFixture.h"
#include "NameServer.h"
#include "TestSocket.h"
#include "framework/app/Application.h"
#include "ui/WizardButtons.h"

namespace e2e {
namespace {

using namespace ui;
using Clock = std::chrono::steady_clock;

class Safety : public FlowTest {
 protected:
  // Runs `input` once, at the first gathering of native events after the
  // Telnet connection is up: inside the probe's pause, as a user's clicks
  // made then would arrive.
  void DuringThePause(std::function<void()> input) {
    pause_input_ = std::move(input);
    form_->Telnet1->OnConnected = [this](fw::TComponent*, int code, const std::string&) {
      connected_ = code == 0;
    };
    display_->OnNativeEvents = [this] {
      if (!connected_ || !pause_input_) return;
      auto input = std::move(pause_input_);
      pause_input_ = nullptr;
      input();
      injected_ = true;
    };
  }

  void ChooseCustomAddress(const std::string& address) {
    ClickButton(bkNext);
    ClickOption(form_->RadioGroup2);
    Type(address);
  }

  // Pixels of the control's box on screen that differ from its top-left
  // corner, the label's background: its painted text.
  int InkOnScreen(fw::TControl* control) const {
    fw::TPoint o = control->FormOrigin();
    fw::HWND window = form_->Handle();
    uint32_t background = display_->Pixel(window, o.X, o.Y);
    int ink = 0;
    for (int y = o.Y; y < o.Y + control->Height(); ++y)
      for (int x = o.X; x < o.X + control->Width(); ++x) ink += display_->Pixel(window, x, y) != background;
    return ink;
  }

  std::function<void()> pause_input_;
  bool connected_ = false;
  bool injected_ = false;
};

// Devices that accept the connection and send no text before the pause is
// over. The user presses Next again during the pause: nothing may reach the
// TFTP port, and the result page offers no Next.
class NoText : public Safety, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoText, IsNotDetectedAndNothingReachesTheTftpPort) {
  TestSocket tftp_port(SOCK_DGRAM, kModemAddress, 69);
  ASSERT_TRUE(tftp_port.Bound());
  ModemProcess modem("10.1.1.1", GetParam(), {"--tftp-port", "0"});
  ClickButton(bkNext);
  DuringThePause([this] { QueueClick(bkNext); });
  ClickButton(bkNext);
  // A reset can come before the connection is seen complete (on a busy
  // machine it often does): Connect fails then, and there is no pause.
  if (std::string(GetParam()) != "reset") {
    EXPECT_TRUE(injected_);
  }
  EXPECT_EQ(Page(), TUpgradePage::Result);
  EXPECT_EQ(Result(), kNotDetected);
  EXPECT_FALSE(form_->Wizard1->Button(bkNext)->Visible());
  Pump();
  EXPECT_FALSE(tftp_port.Receives(300));
}

INSTANTIATE_TEST_SUITE_P(Safety, NoText, ::testing::Values("silent", "reset", "late", "options-only"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

// The second Next of a double click lands during the pause: it is dropped,
// the result page shows, and the upload waits for Next pressed there.
TEST_F(Safety, InputDuringThePauseIsDroppedNotReplayed) {
  ModemProcess modem("10.1.1.1", "upgrade-due");
  ClickButton(bkNext);
  DuringThePause([this] {
    QueueClick(bkNext);
    display_->KeyPress(form_->Handle(), fw::VK_RETURN);
  });
  ClickButton(bkNext);
  EXPECT_TRUE(injected_);
  EXPECT_EQ(Page(), TUpgradePage::Result);
  EXPECT_EQ(Result(), kUpgradeDue);
  Pump();
  EXPECT_EQ(Page(), TUpgradePage::Result);
  EXPECT_FALSE(modem.HasStored("VIDorud.bin"));
  // The connection page's buttons came back exactly as they were.
  EXPECT_EQ(form_->WizardInteriorPage1->EnabledButtons(), kAllButtons);
  ClickButton(bkNext);
  EXPECT_EQ(Page(), TUpgradePage::Final);
  EXPECT_EQ(modem.Stored("VIDorud.bin"), firmware_);
}

// Cancel pressed during the pause is kept: the program ends once the pause
// is over, and nothing is uploaded.
TEST_F(Safety, CancelDuringThePauseEndsTheProgramWhenItIsOver) {
  ModemProcess modem("10.1.1.1", "upgrade-due");
  ClickButton(bkNext);
  DuringThePause([this] { QueueClick(bkCancel); });
  ClickButton(bkNext);
  EXPECT_TRUE(injected_);
  EXPECT_TRUE(fw::Application->Terminated());
  EXPECT_FALSE(modem.HasStored("VIDorud.bin"));
  EXPECT_FALSE(RestartRan(100));
}

// The earlier "upgrade due" must not stand for a device that says nothing.
TEST_F(Safety, BackFromADueResultThenASilentDeviceIsNotDetected) {
  ModemProcess modem("10.1.1.1", "upgrade-due");
  ModemProcess silent("192.168.1.1", "silent");
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kUpgradeDue);
  ClickButton(bkBack);
  ASSERT_EQ(form_->Edit1->Text(), "192.168.1.1");
  ClickButton(bkNext);
  EXPECT_EQ(Page(), TUpgradePage::Result);
  ResultState seen = Result();
  EXPECT_TRUE(seen.Label11 && seen.Label12);
  EXPECT_FALSE(seen.Label5 || seen.Label17 || seen.Label18);
  EXPECT_EQ(seen.Buttons, ButtonBit(bkBack) | ButtonBit(bkCancel));
}

// 10.1.2.1 sits behind a link whose far end takes no packets (set up by the
// test's namespace): connection requests vanish without an answer.
TEST_F(Safety, ConnectToADeviceThatDropsRequestsGivesUp) {
  ChooseCustomAddress("10.1.2.1");
  Clock::time_point start = Clock::now();
  ClickButton(bkNext);
  Clock::duration took = Clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(25));
  EXPECT_GE(took, std::chrono::seconds(19));
  EXPECT_EQ(Page(), TUpgradePage::Result);
  EXPECT_EQ(Result(), kNotDetected);
}

// A name server that never answers holds the look-up: meanwhile the window
// shows "Please wait while connecting..." with Back and Next off, and what
// the user clicks or types is dropped.
TEST_F(Safety, SlowNameLookUpKeepsTheWindowPaintedAndDropsInput) {
  TestSocket name_server(SOCK_DGRAM, 0x7F000001, 53);  // 127.0.0.1, never answers
  ASSERT_TRUE(name_server.Bound());
  std::filesystem::path resolv = work_ / "resolv.conf";
  std::ofstream(resolv) << "nameserver 127.0.0.1\noptions timeout:2 attempts:1\n";
  ASSERT_EQ(::mount(resolv.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr), 0);
  struct Unmount {
    ~Unmount() { ::umount2("/etc/resolv.conf", MNT_DETACH); }
  } unmount;

  ChooseCustomAddress("modem.lan");
  int turns = 0;
  int ink = 0;
  bool navigation_off = false;
  display_->OnNativeEvents = [&] {
    if (++turns != 20) return;  // well inside the look-up
    ink = InkOnScreen(form_->Label6);
    navigation_off = !form_->Wizard1->Button(bkNext)->Enabled() && !form_->Wizard1->Button(bkBack)->Enabled();
    QueueClick(bkBack);
    display_->TypeText(form_->Handle(), "x");
  };
  Clock::time_point start = Clock::now();
  ClickButton(bkNext);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_GE(turns, 20);
  EXPECT_GT(ink, 50) << "\"Please wait while connecting...\" is not on screen";
  EXPECT_TRUE(navigation_off);
  EXPECT_EQ(Page(), TUpgradePage::Result);
  EXPECT_EQ(Result(), kNotDetected);
  EXPECT_EQ(form_->Edit1->Text(), "modem.lan");
}

// The address is decided once, before the probe, and the upload goes where
// the probe's connection went. Each row runs a modem that would store what
// it gets at every address some reading of the text could mean: either the
// probed modem says "upgrade due" and it alone stores the whole firmware,
// or nothing is written anywhere.
struct AddressCase {
  const char* name;
  const char* text;
  std::vector<const char*> modems;  // all due for an upgrade
  const char* written;              // the one that must store it; null: none
};
// Its name, where ctest and gtest print the case.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class AddressTexts : public Safety, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressTexts, ProbeAndUploadMeanOneDevice) {
  const AddressCase& c = GetParam();
  std::vector<std::unique_ptr<ModemProcess>> modems;
  for (const char* address : c.modems) {
    std::string add = std::string("ip addr add ") + address + "/32 dev lo 2>/dev/null";
    (void)std::system(add.c_str());
    modems.push_back(std::make_unique<ModemProcess>(address, "upgrade-due"));
  }
  ChooseCustomAddress(c.text);
  ClickButton(bkNext);
  ASSERT_EQ(Page(), TUpgradePage::Result);
  if (c.written) {
    ASSERT_EQ(Result(), kUpgradeDue);
    ClickButton(bkNext);
    EXPECT_EQ(Page(), TUpgradePage::Final);
  } else {
    EXPECT_EQ(Result(), kNotDetected);
    EXPECT_FALSE(form_->Wizard1->Button(bkNext)->Visible());
  }
  for (size_t i = 0; i < modems.size(); ++i) {
    bool target = c.written && std::string(c.written) == c.modems[i];
    if (target)
      EXPECT_EQ(modems[i]->Stored("VIDorud.bin"), firmware_) << c.modems[i];
    else
      EXPECT_FALSE(modems[i]->HasStored("VIDorud.bin")) << c.modems[i];
  }
  EXPECT_NE(LogText().find("address used: " + std::string(c.written ? c.written : "none")), std::string::npos)
      << LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Safety, AddressTexts,
    ::testing::Values(AddressCase{"LeadingZeroLastPart", "10.1.1.0255", {"10.1.1.173"}, nullptr},
                      AddressCase{"OctalLooking", "10.1.1.010", {"10.1.1.8", "10.1.1.10"}, nullptr},
                      AddressCase{"PaddedParts", "010.001.001.001", {"8.1.1.1", "10.1.1.1"}, nullptr},
                      AddressCase{"Hexadecimal", "0x0a.1.1.0x08", {"10.1.1.8"}, nullptr},
                      AddressCase{"ThreeParts", "10.1.257", {"10.1.1.1"}, nullptr},
                      AddressCase{"BlanksAround", " 10.1.1.1 ", {"10.1.1.1"}, "10.1.1.1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A name is looked up once: a name server whose second answer differs
// (another modem, or the subnet's broadcast address) never gets asked a
// second time, and only the probed modem stores the firmware.
struct NameCase {
  const char* name;
  uint32_t second_answer;
};
// Its name, where ctest and gtest print the case.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameAnswers : public Safety, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameAnswers, AreAskedOnceAndTheProbedModemAloneIsWritten) {
  ASSERT_EQ(std::system("ip addr add 10.1.1.5/32 dev lo 2>/dev/null; true"), 0);
  ModemProcess probed("10.1.1.1", "upgrade-due");
  ModemProcess other("10.1.1.5", "upgrade-due");
  NameServer names(work_, "modem.test", {0x0A010101, GetParam().second_answer});
  ASSERT_TRUE(names.Ready());
  ChooseCustomAddress("modem.test");
  ClickButton(bkNext);
  ASSERT_EQ(Result(), kUpgradeDue);
  ClickButton(bkNext);
  EXPECT_EQ(Page(), TUpgradePage::Final);
  EXPECT_EQ(probed.Stored("VIDorud.bin"), firmware_);
  EXPECT_FALSE(other.HasStored("VIDorud.bin"));
  EXPECT_EQ(names.Queries(), 1);
  EXPECT_NE(LogText().find("address text: \"modem.test\""), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("address used: 10.1.1.1"), std::string::npos) << LogText();
}

INSTANTIATE_TEST_SUITE_P(Safety, NameAnswers,
                         ::testing::Values(NameCase{"AnotherModem", 0x0A010105},
                                           NameCase{"Broadcast", 0x0A0101FF}),
                         [](const auto& info) { return std::string(info.param.name); });

// A greeting that starts with a NUL: the device answered, with no greeting
// the text box can show, so it is another device, not an undetected one.
TEST_F(Safety, GreetingStartingWithNulIsAWrongModem) {
  ModemProcess modem("10.1.1.1", "nul-first");
  ProbeFromWelcome();
  EXPECT_EQ(Page(), TUpgradePage::Result);
  EXPECT_EQ(Result(), kWrongModem);
  EXPECT_NE(LogText().find("greeting: \"\\x00Welcome to Hollin\\r\\n\""), std::string::npos) << LogText();
}

// The log of a run that found no modem: what was tried and why it failed;
// the not-detected page shows where the log is.
TEST_F(Safety, NotDetectedShowsTheLogPathAndTheLogSaysWhy) {
  ProbeFromWelcome();
  ASSERT_EQ(Result(), kNotDetected);
  std::string path = (work_ / "state" / "upgrade-wizard" / "support.log").string();
  EXPECT_TRUE(form_->LabelSupportLog->Visible());
  EXPECT_NE(form_->LabelSupportLog->Caption().find("\r\n" + path), std::string::npos);
  std::string log = LogText();
  for (const char* field : {"address text: \"10.1.1.1\"", "address used: 10.1.1.1", "connect: failed after ",
                            "10061", "page: not detected"})
    EXPECT_NE(log.find(field), std::string::npos) << field << " in\n" << log;
}

// The log of a good upgrade holds every step: the greeting, the page, the
// firmware's path, size and SHA-256, what was agreed and sent.
TEST_F(Safety, SuccessfulUpgradeIsLogged) {
  ModemProcess modem("10.1.1.1", "upgrade-due");
  ProbeFromWelcome();
  ClickButton(bkNext);
  ASSERT_EQ(Page(), TUpgradePage::Final);
  std::string log = LogText();
  for (std::string field : {std::string("connect: connected to 10.1.1.1 in "), std::string("greeting: \""),
                            std::string("page: upgrade due"),
                            "firmware: " + FirmwarePath().string() + ", 2500 bytes, SHA-256 ",
                            std::string("build not pinned"), std::string("blksize 1024 agreed, 3 blocks sent, 0 resends"),
                            std::string("outcome: firmware written")})
    EXPECT_NE(log.find(field), std::string::npos) << field << " in\n" << log;
}

}  // namespace
}  // namespace e2e
