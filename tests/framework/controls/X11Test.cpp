// The x11 backend under a private Xvfb started by the test, driven by
// xdotool: a click reaches the button, closing the window reaches the form.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "framework/app/Application.h"
#include "framework/controls/BitBtn.h"
#include "framework/controls/Edit.h"
#include "framework/controls/Form.h"
#include "framework/platform/display/Display.h"
#include "X11Peer.h"

namespace fw::test {
namespace {

bool Installed(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A private X server, stopped with the object. Xvfb picks a free display
// number itself (-displayfd) and reports it, so parallel tests never race for
// one.
class TXvfb {
 public:
  TXvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      return;
    }
    pid_ = pid;
    // The number arrives as a line once the server listens; 10 s at most.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      char c;
      ssize_t n = ::read(fds[0], &c, 1);
      if (n == 1) line += c;
      else if (n == 0) break;
      else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Kept open: a server that writes its number again must not get SIGPIPE.
    number_fd_ = fds[0];
    if (line.find('\n') != std::string::npos) number_ = std::atoi(line.c_str());
  }
  ~TXvfb() {
    if (number_fd_ >= 0) ::close(number_fd_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  bool Running() const { return pid_ > 0 && number_ >= 0 && CanOpenDisplay(Name()); }
  std::string Name() const { return ":" + std::to_string(number_); }

 private:
  pid_t pid_ = -1;
  int number_ = -1;
  int number_fd_ = -1;
};

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    xvfb_ = std::make_unique<TXvfb>();
    ASSERT_TRUE(xvfb_->Running());
    const char* old = std::getenv("DISPLAY");
    if (old) old_display_ = old;
    had_display_ = old != nullptr;
    ::setenv("DISPLAY", xvfb_->Name().c_str(), 1);
    InitApplication();
    std::string error;
    auto backend = CreateX11Backend(error);
    ASSERT_TRUE(backend) << error;
    Application->SetBackend(std::move(backend));
  }
  void TearDown() override {
    DoneApplication();
    if (had_display_) ::setenv("DISPLAY", old_display_.c_str(), 1);
    else ::unsetenv("DISPLAY");
    xvfb_.reset();
  }

  // Runs the loop until done() or the time is up.
  bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Application->ProcessMessages();
      Application->WaitMessage(20);
    }
    return true;
  }

  std::string Run(const std::string& args) {
    return Shell("DISPLAY=" + xvfb_->Name() + " xdotool " + args + " 2>/dev/null");
  }

  std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      std::array<char, 256> buf;
      while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
      ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }

  std::string FindWindow(const std::string& title) {
    std::string id;
    PumpUntil([&] {
      id = Run("search --name '^" + title + "$'");
      return !id.empty();
    });
    return id.substr(0, id.find('\n'));
  }

  std::unique_ptr<TXvfb> xvfb_;
  std::string old_display_;
  bool had_display_ = false;
};

TEST_F(X11Test, ClickTypingAndCloseThroughTheXServer) {
  ASSERT_TRUE(Installed("xdotool")) << "xdotool is missing: run scripts/setup";
  ASSERT_TRUE(Installed("import")) << "imagemagick is missing: run scripts/setup";
  auto* form = Create<TForm>(Application);
  form->SetCaption("X11 Button Form");
  form->SetPosition(TPosition::poScreenCenter);
  form->SetBounds(0, 0, 300, 200);
  auto* button = Create<TButton>(form);
  button->SetParent(form);
  button->SetBounds(50, 50, 100, 30);
  button->SetCaption("&Press");
  int clicks = 0;
  button->OnClick = [&](TComponent*) { ++clicks; };
  auto* edit = Create<TEdit>(form);
  edit->SetParent(form);
  edit->SetBounds(50, 120, 150, 21);
  int closes = 0;
  form->OnClose = [&](TComponent*, TCloseAction& action) {
    ++closes;
    action = TCloseAction::caNone;
  };
  form->Show();
  std::string window = FindWindow("X11 Button Form");
  ASSERT_FALSE(window.empty());
  Run("mousemove --window " + window + " 100 65 click 1");
  EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
  // What the server shows is the form's bitmap: the button's face colour.
  uint32_t rgb = ColorToPixel(clBtnFace);
  std::string face = "srgb(" + std::to_string(rgb >> 16) + "," + std::to_string((rgb >> 8) & 0xFF) + "," +
                     std::to_string(rgb & 0xFF) + ")";
  std::string pixel =
      Shell("import -display " + xvfb_->Name() + " -window " + window + " -crop 1x1+60+70 txt:- | tail -1");
  EXPECT_NE(pixel.find(face), std::string::npos) << pixel;
  // Typed text goes through the input method into the focused edit.
  edit->SetFocus();
  Run("type --window " + window + " 'a1.b'");
  EXPECT_TRUE(PumpUntil([&] { return edit->Text() == "a1.b"; })) << edit->Text();

  // WM_DELETE_WINDOW from the window manager's close button.
  ASSERT_TRUE(SendWmDelete(xvfb_->Name(), std::stoul(window)));
  EXPECT_TRUE(PumpUntil([&] { return closes == 1; }));
  // xdotool windowclose destroys the window: that is a close too.
  Run("windowclose " + window);
  EXPECT_TRUE(PumpUntil([&] { return closes == 2; }));
}

TEST_F(X11Test, NoDisplayGivesNullWithAReason) {
  ::setenv("DISPLAY", ":999", 1);
  std::string error;
  EXPECT_EQ(CreateX11Backend(error), nullptr);
  EXPECT_EQ(error, "Cannot open the X display \":999\"");
}

}  // namespace
}  // namespace fw::test
