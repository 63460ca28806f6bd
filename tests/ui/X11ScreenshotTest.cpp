// The program on a real X server (a private Xvfb started here): each page
// shows exactly the pixels of the headless rendering of the same page. The
// program walks its first pages with the wizard's own buttons through
// xdotool; the pages behind the modem probe are shown in-process with the
// probe and transfer handlers detached (the flows themselves are the
// end-to-end tests' work). Everything runs in a network namespace of its
// own, so nothing the form reaches for leaves the machine.
#include <fcntl.h>
#include <sched.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "app/UpgradeForm.h"
#include "framework/app/Application.h"
#include "framework/platform/linux/X11Display.h"
#include "framework/platform/headless/HeadlessDisplay.h"
#include "image/GIFImage.h"
#include "tests/support/xvfb/Xvfb.h"
#include "tests/support/PngFile.h"

namespace uitest {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kTitle = "Orvane Vexmor Firmware Upgrade Software";
constexpr int kNextX = 366 + 75 / 2, kNextY = 538 + 25 / 2;

bool Installed(const char* program) { return testsupport::TXvfb::Installed(program); }

std::string Shell(const std::string& cmd) { return testsupport::CommandOutput(cmd); }

class TXvfb : public testsupport::TXvfb {
 public:
  bool Running() const { return Started(); }
};

// The program itself, started on the private display; killed if still there.
class TProgram {
 public:
  explicit TProgram(const std::string& display) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::execl(UW_WIZARD_BINARY, UW_WIZARD_BINARY, nullptr);
      ::_exit(127);
    }
  }
  ~TProgram() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;
  // The exit code, or -1 when it has not ended within ms.
  int WaitExit(int ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

// A network namespace of its own, and an X socket folder of its own: a
// server in another network namespace does not see the others' abstract
// sockets, so it would take a display number in use, replace that server's
// socket file and remove it when it ends.
bool Isolate() {
  if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  ::mkdir("/tmp/.X11-unix", 01777);
  return ::mount("tmpfs", "/tmp/.X11-unix", "tmpfs", 0, "mode=1777") == 0;
}

class X11ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
    static const bool isolated = Isolate();
    if (!isolated) GTEST_SKIP() << "needs a private network and mount namespace (root)";
    img::RegisterGIFImage();
    RenderHeadless();
    xvfb_ = std::make_unique<TXvfb>();
    ASSERT_TRUE(xvfb_->Running());
  }

  // The reference pictures: the same walk on the headless display.
  void RenderHeadless() {
    fw::InitApplication();
    auto display = std::make_unique<fw::THeadlessDisplay>();
    fw::THeadlessDisplay* headless = display.get();
    fw::Application->SetBackend(std::move(display));
    auto* form = fw::Create<TForm1>(fw::Application);
    form->Show();
    fw::Application->ProcessMessages();
    for (int page = 0; page <= 1; ++page) {
      if (page > 0) headless->Click(form->Handle(), kNextX, kNextY);
      fw::Application->ProcessMessages();
      ASSERT_EQ(form->Wizard1->ActiveIndex(), page);
      expected_[page] = *headless->WindowBitmap(form->Handle());
    }
    for (int page = 2; page <= 6; ++page) {
      ShowPageQuietly(*form, page);
      fw::Application->ProcessMessages();
      expected_[page] = *headless->WindowBitmap(form->Handle());
    }
    fw::DoneApplication();
  }

  // Activates a page with the probe (leaving the connection page) and the
  // transfer (showing the transfer page) detached.
  static void ShowPageQuietly(TForm1& form, int page) {
    auto exit = std::move(form.WizardInteriorPage1->OnExitPage);
    auto shown = std::move(form.WizardInteriorPage2->OnPage);
    form.WizardInteriorPage1->OnExitPage = nullptr;
    form.WizardInteriorPage2->OnPage = nullptr;
    form.Wizard1->SetActivePage(form.Wizard1->Pages().Items(page));
    form.WizardInteriorPage1->OnExitPage = std::move(exit);
    form.WizardInteriorPage2->OnPage = std::move(shown);
  }

  std::string Xdo(const std::string& args) {
    return Shell("DISPLAY=" + xvfb_->Name() + " xdotool " + args + " 2>/dev/null");
  }

  std::string FindWindow(const std::function<void()>& pump) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      std::string id = Xdo(std::string("search --name '^") + kTitle + "$'");
      if (!id.empty()) return id.substr(0, id.find('\n'));
      pump();
    }
    return {};
  }

  // Differing pixels between the window on the X server and a reference.
  int Differences(const std::string& window, const fw::TBitmap& expected, int page) {
    const std::string raw = "x11-page" + std::to_string(page) + ".rgb";
    Shell("import -display " + xvfb_->Name() + " -window " + window + " -depth 8 rgb:" + raw + " 2>/dev/null");
    std::ifstream in(raw, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int w = expected.Width(), h = expected.Height();
    if (static_cast<int>(bytes.size()) != w * h * 3) return w * h;
    int diff = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + (y * w + x) * 3;
        uint32_t rgb = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        diff += rgb != expected.PixelRGB(x, y);
      }
    return diff;
  }

  // Waits until the screen settles on the reference; the last count.
  int Compare(const std::string& window, int page, const std::function<void()>& pump) {
    int diff = -1;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      pump();
      diff = Differences(window, expected_[page], page);
      if (diff == 0) return 0;
    }
    fw::test::SaveToPngFile(expected_[page], "headless-page" + std::to_string(page) + ".png");
    return diff;
  }

  std::unique_ptr<TXvfb> xvfb_;
  std::map<int, fw::TBitmap> expected_;
};

TEST_F(X11ScreenshotTest, ProgramPagesMatchHeadlessRendering) {
  TProgram program(xvfb_->Name());
  auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
  std::string window = FindWindow(idle);
  ASSERT_FALSE(window.empty()) << "the program shows no window";
  // Centred on the 1024 x 768 screen.
  EXPECT_EQ(Xdo("getwindowgeometry " + window).find("Position: 245,99") != std::string::npos, true)
      << Xdo("getwindowgeometry " + window);
  for (int page = 0; page <= 1; ++page) {
    if (page > 0) Xdo("mousemove --window " + window + " " + std::to_string(kNextX) + " " + std::to_string(kNextY) +
                      " click 1");
    EXPECT_EQ(Compare(window, page, idle), 0) << "page " << page;
  }
  // The window's close button ends the program at once, with exit code 0.
  Xdo("windowclose " + window);
  EXPECT_EQ(program.WaitExit(5000), 0);
}

TEST_F(X11ScreenshotTest, LaterPagesMatchHeadlessRendering) {
  const char* old = std::getenv("DISPLAY");
  std::string saved = old ? old : "";
  ::setenv("DISPLAY", xvfb_->Name().c_str(), 1);
  fw::InitApplication();
  std::string error;
  auto backend = fw::CreateX11Backend(error);
  ASSERT_TRUE(backend) << error;
  fw::Application->SetBackend(std::move(backend));
  auto* form = fw::Create<TForm1>(fw::Application);
  form->Show();
  auto pump = [] {
    fw::Application->ProcessMessages();
    fw::Application->WaitMessage(50);
    fw::Application->ProcessMessages();
  };
  std::string window = FindWindow(pump);
  ASSERT_FALSE(window.empty());
  for (int page = 2; page <= 6; ++page) {
    ShowPageQuietly(*form, page);
    EXPECT_EQ(Compare(window, page, pump), 0) << "page " << page;
  }
  fw::DoneApplication();
  if (old) ::setenv("DISPLAY", saved.c_str(), 1);
  else ::unsetenv("DISPLAY");
}

}  // namespace
}  // namespace uitest
