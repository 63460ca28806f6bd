#pragma once
// The real upgrade form on the headless display, its firmware "VIDorud.bin"
// in bin/ (where the program's own folder is for the form) beside a test
// "restart.exe" that records that it ran, also on the PATH; the working
// folder holds another "VIDorud.bin", which must never be sent. The support
// log goes to a state folder of the test's own. Message boxes are read and closed with OK as a user
// would. The test binary runs in a network namespace of its own (see
// CMakeLists.txt): 10.1.1.1, 192.168.1.1 and 127.0.0.1 are all on its
// loopback, where the simulated modems listen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ModemProcess.h"
#include "app/UpgradeForm.h"
#include "tests/app/UpgradePagePrint.h"
#include "framework/platform/headless/HeadlessDisplay.h"

namespace e2e {

constexpr const char* kFailureText =
    "There was a problem upgrading your modem. Press Ok to try again. For any assistance please call the "
    "Orvane Broadband Helpdesk on 0800 CALL ORVANE (0800 41 62 70)";

// What the result page shows.
struct ResultState {
  bool Label5, Label11, Label12, Label16, Label17, Label18;
  std::string Caption5;
  int Top5;
  ui::TWizardButtonSet Buttons;
  bool operator==(const ResultState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ResultState& s);

extern const ResultState kUpToDate;
extern const ResultState kUpgradeDue;  // Label5 top as first probed
extern const ResultState kWrongModem;
extern const ResultState kNotDetected;  // after a first probe

struct BoxSeen {
  std::string Caption;
  std::string Text;
};

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Pump();
  void ClickButton(ui::TWizardButtonKind kind);
  // Posts a pointer click on a bar button without dispatching it.
  void QueueClick(ui::TWizardButtonKind kind);
  void ClickOption(fw::TRadioGroup* group);
  void Type(const std::string& text);
  // Welcome Next, then connection Next: the probe runs.
  void ProbeFromWelcome();
  TUpgradePage Page() const;
  ResultState Result() const;
  bool RestartRan(int wait_ms) const;
  // Replaces the firmware file beside the program.
  void WriteFirmware(const std::string& bytes);
  // Bind-mounts the firmware's folder read-only over itself (the test runs
  // in a mount namespace of its own).
  bool MakeFirmwareFolderReadOnly();
  std::filesystem::path FirmwarePath() const { return bin_ / "VIDorud.bin"; }
  // The support log as written so far.
  std::string LogText() const;

  std::filesystem::path work_;
  std::filesystem::path bin_;
  std::filesystem::path restart_mark_;
  std::filesystem::path old_cwd_;
  std::filesystem::path read_only_;
  std::filesystem::path state_;
  std::string firmware_;
  fw::THeadlessDisplay* display_ = nullptr;
  TForm1* form_ = nullptr;
  std::vector<BoxSeen> boxes_;
  fw::HWND last_box_ = 0;
};

}  // namespace e2e
