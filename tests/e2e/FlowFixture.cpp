/*
 * Implements the flow fixture: SetUp builds a per-process work folder with bin/ (firmware and a
 * shell-script restart.exe), a state folder for the support log and a decoy firmware in the
 * working folder, then starts the application on a headless display and shows the form. The
 * display's modal-loop hook records each message box and presses its OK, so boxes never block a
 * click. The click helpers post pointer clicks at control centres and pump messages. TearDown
 * undoes SetUp in reverse, including the read-only bind mount that MakeFirmwareFolderReadOnly
 * records in read_only_.
 */
#include "FlowFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <random>
#include <thread>

#include "app/FormView.h"
#include "framework/app/Application.h"
#include "framework/controls/CustomForm.h"
#include "tests/support/HeadlessInput.h"
#include "framework/controls/Screen.h"
#include "image/GIFImage.h"
#include "ui/WizardButtons.h"

namespace e2e {
namespace {

using namespace ui;

// Only inside the namespace that CMakeLists.txt gives the binary is
// 10.1.1.1 an address of this machine.
bool InPrivateNamespace() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(0x0A010101);
  bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

std::string TextOf(fw::TCustomForm* box) {
  if (!box) return {};
  // Empty when the form has no TControl named "Message".
  auto* label = dynamic_cast<fw::TControl*>(box->FindComponent("Message"));
  return label ? label->Caption() : std::string();
}

void WriteText(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace

// Fields in order: visibility of Label5, 11, 12, 16, 17 and 18, Label5's caption and top, then the
// result page's visible buttons.
const ResultState kUpToDate{
    true, false, false, true, false, false,
    "Your modem already has the latest version of firmware, so it doesnt need to be updated.",
    140, ButtonBit(bkFinish)};
const ResultState kUpgradeDue{true, false, false, false, true, true, " ", 80,
                              ButtonBit(bkBack) | ButtonBit(bkNext) | ButtonBit(bkCancel)};
const ResultState kWrongModem{
    true, false, false, false, false, false,
    "This will only work on a Vexmor DSL 318K modem, please make sure you are using the correct modem.",
    140, ButtonBit(bkBack) | ButtonBit(bkCancel)};
const ResultState kNotDetected{false, true, true, false, false, false, "", 80,
                               ButtonBit(bkBack) | ButtonBit(bkCancel)};

// Lets gtest print both sides when a Result() comparison fails; the button set prints as its bit
// mask.
std::ostream& operator<<(std::ostream& out, const ResultState& s) {
  return out << "{5:" << s.Label5 << " 11:" << s.Label11 << " 12:" << s.Label12 << " 16:" << s.Label16
             << " 17:" << s.Label17 << " 18:" << s.Label18 << " \"" << s.Caption5 << "\" top " << s.Top5
             << " buttons " << int(s.Buttons) << "}";
}

void FlowTest::SetUp() {
  // GTEST_SKIP returns from SetUp, leaving the paths empty, which TearDown checks.
  if (!InPrivateNamespace()) GTEST_SKIP() << "runs only in its own network namespace (ctest -L e2e)";
  old_cwd_ = std::filesystem::current_path();
  work_ = std::filesystem::temp_directory_path() / ("uw-e2e-" + std::to_string(::getpid()));
  // Clears anything a crashed run with the same pid left behind.
  std::filesystem::remove_all(work_);
  bin_ = work_ / "bin";
  std::filesystem::create_directories(work_ / "firmware");
  std::filesystem::create_directories(bin_);
  restart_mark_ = work_ / "restart-ran";
  // The form's Finish starts "restart.exe" from bin_, which is also first on PATH; the script
  // proves it ran by writing the mark file.
  WriteText(bin_ / "restart.exe", "#!/bin/sh\necho ran > \"$UW_E2E_RESTART_MARK\"\n");
  std::filesystem::permissions(bin_ / "restart.exe", std::filesystem::perms::owner_all);
  ::setenv("UW_E2E_RESTART_MARK", restart_mark_.c_str(), 1);
  ::setenv("PATH", (bin_.string() + ":/usr/bin:/bin").c_str(), 1);

  state_ = work_ / "state";
  ::setenv("XDG_STATE_HOME", state_.c_str(), 1);

  // A fixed seed gives the same 2500 bytes every run, the size the transfer tests expect as the
  // progress bar's maximum.
  std::mt19937 random(7);
  firmware_.resize(2500);
  for (char& c : firmware_) c = static_cast<char>(random());
  WriteFirmware(firmware_);
  // Another file of the same name where the program is started from.
  std::filesystem::current_path(work_ / "firmware");
  // 1800 bytes differ in size from the real firmware, so sending this file instead shows up in the
  // stored upload.
  WriteText("VIDorud.bin", std::string(1800, 'w'));

  img::RegisterGIFImage();
  fw::InitApplication();
  auto display = std::make_unique<fw::THeadlessDisplay>();
  display_ = display.get();
  fw::Application->SetBackend(std::move(display));
  // Runs on every turn of a modal loop; last_box_ keeps one box from being recorded twice.
  display_->OnModalLoop = [this](fw::HWND modal) {
    if (modal == last_box_) return;  // the same box, another loop turn
    last_box_ = modal;
    boxes_.push_back({display_->WindowCaption(modal), TextOf(fw::Screen().FindForm(modal))});
    ClickButtonByCaption(*display_, modal, "OK");
  };
  form_ = fw::Create<TForm1>(fw::Application);
  static_cast<TFormView&>(form_->View()).SetFirmwareFolder(bin_.string());
  fw::Application->SetMainForm(form_);
  form_->Show();
  Pump();
}

void FlowTest::TearDown() {
  if (fw::Application) fw::DoneApplication();
  if (!old_cwd_.empty()) std::filesystem::current_path(old_cwd_);
  // Lazy unmount comes before remove_all, which would otherwise fail on the read-only mount.
  if (!read_only_.empty()) (void)std::system(("umount -l '" + read_only_.string() + "'").c_str());
  if (!work_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
  }
}

void FlowTest::Pump() { fw::Application->ProcessMessages(); }

// Centre by integer division: a button at 400,300 sized 75x23 is clicked at 437,311.
void FlowTest::QueueClick(TWizardButtonKind kind) {
  fw::TControl* b = form_->Wizard1->Button(kind);
  fw::TPoint o = b->FormOrigin();
  display_->Click(form_->Handle(), o.X + b->Width() / 2, o.Y + b->Height() / 2);
}

void FlowTest::ClickButton(TWizardButtonKind kind) {
  QueueClick(kind);
  Pump();
}

void FlowTest::ClickOption(fw::TRadioGroup* group) {
  fw::TControl* item = group->Buttons(0);
  fw::TPoint o = item->FormOrigin();
  // Six pixels in from the item's left edge, at its vertical centre.
  display_->Click(form_->Handle(), o.X + 6, o.Y + item->Height() / 2);
  Pump();
}

void FlowTest::Type(const std::string& text) {
  display_->TypeText(form_->Handle(), text);
  Pump();
}

void FlowTest::ProbeFromWelcome() {
  ClickButton(bkNext);
  // A failed ASSERT returns only from this helper; the calling test goes on.
  ASSERT_EQ(Page(), TUpgradePage::Connection);
  ClickButton(bkNext);
}

TUpgradePage FlowTest::Page() const { return TUpgradePage(form_->Wizard1->ActiveIndex()); }

ResultState FlowTest::Result() const {
  const TForm1& f = *form_;
  return {f.Label5->Visible(),  f.Label11->Visible(), f.Label12->Visible(),
          f.Label16->Visible(), f.Label17->Visible(), f.Label18->Visible(),
          f.Label5->Caption(),  f.Label5->Top(),      f.WizardInteriorPage4->VisibleButtons()};
}

bool FlowTest::RestartRan(int wait_ms) const {
  // Checks every 50 ms: wait_ms 300 checks seven times, at 0 through 300; zero still checks once.
  for (int waited = 0; waited <= wait_ms; waited += 50) {
    if (std::filesystem::exists(restart_mark_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void FlowTest::WriteFirmware(const std::string& bytes) {
  // remove_all also clears a folder or FIFO a test left at the path.
  std::filesystem::remove_all(FirmwarePath());
  WriteText(FirmwarePath(), bytes);
}

std::string FlowTest::LogText() const { return ReadAll(state_ / "upgrade-wizard" / "support.log"); }

}  // namespace e2e

namespace e2e {

bool FlowTest::MakeFirmwareFolderReadOnly() {
  std::string quoted = "'" + bin_.string() + "'";
  if (std::system(("mount --bind " + quoted + " " + quoted).c_str()) != 0) return false;
  // Set once the bind mount exists, so TearDown unmounts it even when the read-only remount fails.
  read_only_ = bin_;
  return std::system(("mount -o remount,bind,ro " + quoted).c_str()) == 0;
}

}  // namespace e2e
