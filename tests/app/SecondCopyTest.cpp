// A second start of the real program on a real X server (a private Xvfb):
// it ends by itself with 0 within seconds, shows no window of its own, and
// the first copy, still running, has its window brought above a window that
// covered it. A first copy that was killed holds nothing: the next start is
// a first copy again.
// With UW_WINE_PROGRAM naming the Windows program, the same under Wine, in
// a prefix made here (each prefix is a session of its own) whose desktop
// uses the private display; the covering window is then Notepad's.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xvfb/Xvfb.h"

// After the others: Xlib's macros (None, Status, Bool) would clash.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kTitle = "Orvane Vexmor Firmware Upgrade Software";

// Windows come and go while the test lists them (a killed program's, a
// starting one's): a request about one that just went is not a failure,
// and Xlib's default handler would end the test process for it.
int IgnoreVanishedWindow(Display*, XErrorEvent*) { return 0; }

const char* WineProgram() {
  const char* p = std::getenv("UW_WINE_PROGRAM");
  return p && *p ? p : nullptr;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A program started in the run's folder: the wizard (under Wine when
// asked) unless `command` names another; killed if still there at the end.
// `trace` (Linux) records the socket calls of the whole process tree into
// that file.
class TProgram {
 public:
  explicit TProgram(const std::string& folder, const std::string& trace = {},
                    std::vector<std::string> command = {}) {
    if (command.empty()) {
      if (const char* wine = WineProgram()) command = {"wine", wine};
      else command = {UW_WIZARD_BINARY};
      if (!trace.empty() && !WineProgram())
        command.insert(command.begin(), {"strace", "-f", "-qq", "-e", "trace=socket", "-o", trace});
    }
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    // The leak check of a sanitised build cannot run under ptrace.
    if (command.front() == "strace") ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv;
    for (std::string& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ~TProgram() { Kill(); }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  // The exit code, or -1 when it has not ended within ms.
  int WaitExit(int ms) {
    int code = -1;
    WaitFor([&] { return Ended(&code); }, ms);
    return code;
  }
  bool Running() { return !Ended(nullptr); }
  void Kill() {
    if (pid_ <= 0 || exited_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    exited_ = true;
  }

 private:
  bool Ended(int* code) {
    if (exited_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exited_ = true;
    if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  pid_t pid_ = -1;
  bool exited_ = false;
};

class SecondCopy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testsupport::TXvfb::Installed("Xvfb")) return;
    xvfb_ = new testsupport::TXvfb();
    if (!xvfb_->Started()) return;
    char folder[] = "/tmp/uw-second-copy.XXXXXX";
    if (!::mkdtemp(folder)) return;
    work_ = folder;
    // The program's per-user folders, private to the run: parallel runs of
    // the program elsewhere are not its first copy.
    std::filesystem::create_directories(work_ + "/runtime");
    std::filesystem::permissions(work_ + "/runtime", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(work_ + "/pc");
    ::setenv("XDG_RUNTIME_DIR", (work_ + "/runtime").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (work_ + "/state").c_str(), 1);
    ::setenv("DISPLAY", xvfb_->Name().c_str(), 1);
    if (WineProgram()) {
      // The prefix's desktop draws on the display it starts with: this one.
      std::filesystem::create_directories(work_ + "/wine");
      ::setenv("WINEPREFIX", (work_ + "/wine").c_str(), 1);
      ::setenv("WINEDEBUG", "-all", 1);
      ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
      wine_ready_ = std::system("wineserver -p && wineboot -i >/dev/null 2>&1") == 0;
    }
  }
  static void TearDownTestSuite() {
    if (WineProgram() && !work_.empty()) std::system("wineserver -k 2>/dev/null; wineserver -w 2>/dev/null");
    delete xvfb_;
    xvfb_ = nullptr;
    if (!work_.empty()) std::filesystem::remove_all(work_);
  }

  void SetUp() override {
    if (!xvfb_) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_->Started());
    ASSERT_FALSE(work_.empty());
    if (WineProgram()) {
      ASSERT_TRUE(wine_ready_) << "the Wine prefix could not be made";
    }
    x_ = XOpenDisplay(xvfb_->Name().c_str());
    ASSERT_NE(x_, nullptr);
    XSetErrorHandler(IgnoreVanishedWindow);
    root_ = DefaultRootWindow(x_);
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
  }

  // The root's children, bottom to top.
  std::vector<Window> Stack() {
    Window root_back, parent;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (XQueryTree(x_, root_, &root_back, &parent, &children, &count)) {
      out.assign(children, children + count);
      if (children) XFree(children);
    }
    return out;
  }

  // Shown, with that name.
  bool Named(Window w, const std::string& title) {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(x_, w, &attrs) || attrs.map_state != IsViewable) return false;
    char* name = nullptr;
    bool match = XFetchName(x_, w, &name) && name && title == name;
    if (name) XFree(name);
    return match;
  }

  // The shown windows with the program's caption.
  std::vector<Window> ProgramWindows() {
    std::vector<Window> out;
    for (Window w : Stack())
      if (Named(w, kTitle)) out.push_back(w);
    return out;
  }

  Window WaitForWindow() {
    Window found = 0;
    WaitFor(
        [&] {
          std::vector<Window> list = ProgramWindows();
          if (list.empty()) return false;
          found = list.front();
          return true;
        },
        WineProgram() ? 20000 : 10000);
    return found;
  }

  int Position(Window w) {
    std::vector<Window> stack = Stack();
    for (size_t i = 0; i < stack.size(); ++i)
      if (stack[i] == w) return static_cast<int>(i);
    return -1;
  }

  // A window over all of `w`, made here. Under Wine a window of another
  // Windows program: with no window manager, Wine restacks its windows
  // only against the windows it knows.
  Window Cover(Window w) {
    if (WineProgram()) {
      cover_program_ = std::make_unique<TProgram>(work_, "", std::vector<std::string>{"wine", "notepad"});
      Window cover = 0;
      WaitFor(
          [&] {
            for (Window c : Stack())
              if (Named(c, "Untitled - Notepad")) cover = c;
            return cover != 0;
          },
          20000);
      return cover;
    }
    XWindowAttributes attrs{};
    XGetWindowAttributes(x_, w, &attrs);
    XSetWindowAttributes set{};
    set.override_redirect = True;
    set.background_pixel = BlackPixel(x_, DefaultScreen(x_));
    Window cover = XCreateWindow(x_, root_, attrs.x - 10, attrs.y - 10, static_cast<unsigned>(attrs.width + 20),
                                 static_cast<unsigned>(attrs.height + 20), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &set);
    XMapRaised(x_, cover);
    XSync(x_, False);
    return cover;
  }

  static testsupport::TXvfb* xvfb_;
  static std::string work_;
  static bool wine_ready_;
  Display* x_ = nullptr;
  Window root_ = 0;
  std::unique_ptr<TProgram> cover_program_;
};

testsupport::TXvfb* SecondCopy::xvfb_ = nullptr;
std::string SecondCopy::work_;
bool SecondCopy::wine_ready_ = false;

TEST_F(SecondCopy, EndsAndBringsTheFirstCopysWindowAboveWhatCoveredIt) {
  TProgram first(work_ + "/pc");
  Window window = WaitForWindow();
  ASSERT_NE(window, 0u) << "the first copy's window did not show";
  Window cover = Cover(window);
  ASSERT_NE(cover, 0u);
  ASSERT_GT(Position(cover), Position(window));

  // Every window made or shown on the display from now on is seen.
  XSelectInput(x_, root_, SubstructureNotifyMask);
  XSync(x_, False);
  std::string trace = WineProgram() ? std::string() : work_ + "/second.strace";
  if (!trace.empty() && !testsupport::TXvfb::Installed("strace")) trace.clear();
  TProgram second(work_ + "/pc", trace);
  EXPECT_EQ(second.WaitExit(WineProgram() ? 15000 : 5000), 0) << "the second copy did not end by itself with 0";

  int created = 0, shown = 0;
  XSync(x_, False);
  while (XPending(x_)) {
    XEvent ev;
    XNextEvent(x_, &ev);
    if (ev.type == CreateNotify) ++created;
    if (ev.type == MapNotify && ev.xmap.window != window) ++shown;
  }
  EXPECT_EQ(shown, 0) << "a window of the second copy showed";
  // The Linux program makes no window at all; under Wine the process may
  // make hidden windows of its own, which the count above covers.
  if (!WineProgram()) {
    EXPECT_EQ(created, 0);
  }
  EXPECT_EQ(ProgramWindows().size(), 1u);
  EXPECT_TRUE(first.Running());
  EXPECT_GT(Position(window), Position(cover)) << "the first copy's window is still covered";
  if (!trace.empty()) {
    // No probe: the only socket is the display connection's.
    std::ifstream in(trace);
    std::stringstream calls;
    calls << in.rdbuf();
    EXPECT_EQ(calls.str().find("AF_INET"), std::string::npos) << calls.str();
  }
  if (!WineProgram()) XDestroyWindow(x_, cover);
}

TEST_F(SecondCopy, AKilledFirstCopyLeavesNothingHeld) {
  {
    TProgram crashed(work_ + "/pc");
    ASSERT_NE(WaitForWindow(), 0u);
    crashed.Kill();
  }
  ASSERT_TRUE(WaitFor([&] { return ProgramWindows().empty(); }, 10000));
  TProgram next(work_ + "/pc");
  EXPECT_NE(WaitForWindow(), 0u) << "the next start did not show its window";
  EXPECT_TRUE(next.Running());
}

}  // namespace
