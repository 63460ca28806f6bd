// The x11 backend under a private Xvfb started by the test, driven by
// xdotool: a click reaches the button, closing the window reaches the form.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "tests/support/xvfb/Xvfb.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/Application.h"
#include "framework/controls/BitBtn.h"
#include "framework/controls/Edit.h"
#include "framework/controls/Form.h"
#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Canvas.h"
#include "framework/platform/linux/X11Display.h"
#include "X11Peer.h"

namespace fw::test {
namespace {

// The shared private X server, and whether a client can open it.
class TXvfb : public testsupport::TXvfb {
 public:
  bool Running() const { return Started() && CanOpenDisplay(Name()); }
};

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::TXvfb::Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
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

  std::string Shell(const std::string& cmd) { return testsupport::CommandOutput(cmd); }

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
  ASSERT_TRUE(testsupport::TXvfb::Installed("xdotool")) << "xdotool is missing: run scripts/setup";
  ASSERT_TRUE(testsupport::TXvfb::Installed("import")) << "imagemagick is missing: run scripts/setup";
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

TEST_F(X11Test, CopiedTextIsOfferedOnTheClipboardAndADoubleClickSelectsAWord) {
  ASSERT_TRUE(testsupport::TXvfb::Installed("xdotool")) << "xdotool is missing: run scripts/setup";
  auto* form = Create<TForm>(Application);
  form->SetCaption("X11 Edit Form");
  form->SetBounds(0, 0, 300, 100);
  auto* edit = Create<TEdit>(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 250, 21);
  edit->SetText("caf\xe9 \x80 end");  // cp1252: e acute, the euro sign
  form->Show();
  std::string window = FindWindow("X11 Edit Form");
  ASSERT_FALSE(window.empty());
  // Another client asks while our loop runs.
  auto read = [&](const std::string& target) {
    auto answer = std::async(std::launch::async, [&] { return ReadClipboard(xvfb_->Name(), target); });
    PumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return answer.get();
  };
  edit->SelectAll();
  edit->CopyToClipboard();
  EXPECT_EQ(read("UTF8_STRING"), "caf\xc3\xa9 \xe2\x82\xac end");
  EXPECT_EQ(read("STRING"), "caf\xe9 ? end");
  EXPECT_EQ(read("TARGETS"), "TARGETS UTF8_STRING STRING");
  EXPECT_EQ(read("PIXMAP"), "<none>");
  // Our own paste takes our copy without asking the server.
  edit->SetText("");
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), "caf\xe9 \x80 end");

  // Two quick clicks in place are a double click: the word and its blank.
  edit->SetFocus();
  Run("mousemove --window " + window + " 16 20 click --repeat 2 --delay 80 1");
  EXPECT_TRUE(PumpUntil([&] { return edit->SelText() == "caf\xe9 "; })) << edit->SelText();
}

TEST_F(X11Test, NoDisplayGivesNullWithAReason) {
  ::setenv("DISPLAY", ":999", 1);
  std::string error;
  EXPECT_EQ(CreateX11Backend(error), nullptr);
  EXPECT_EQ(error, "Cannot open the X display \":999\"");
}

// The edit box's context menu on a real server: the right button opens it,
// the window's keys work it, and a click anywhere else closes it and lets
// the mouse go again.
TEST_F(X11Test, ContextMenuTakesTheWindowsKeysAndAClickElsewhereClosesIt) {
  ASSERT_TRUE(testsupport::TXvfb::Installed("xdotool")) << "xdotool is missing: run scripts/setup";
  auto* form = Create<TForm>(Application);
  form->SetCaption("X11 Menu Form");
  form->SetBounds(0, 0, 300, 100);
  auto* edit = Create<TEdit>(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 250, 21);
  edit->SetText("alpha beta");
  form->Show();
  std::string window = FindWindow("X11 Menu Form");
  ASSERT_FALSE(window.empty());
  edit->SetFocus();
  edit->SetSelStart(3);
  auto user = [&](const std::string& script) {
    return std::async(std::launch::async, [this, script] { return Shell("DISPLAY=" + xvfb_->Name() + " sh -c '" + script + "'"); });
  };
  // "a" is Select All's letter.
  auto keys = user("xdotool mousemove --window " + window + " 40 20 click 3; sleep 0.5; xdotool key --window " +
                   window + " a");
  EXPECT_TRUE(PumpUntil([&] { return edit->SelLength() == 10; })) << edit->SelLength();
  keys.get();

  // Closed by the click elsewhere, the menu no longer takes the keys: "b"
  // is typed (Escape would close it if it were still open). Then a click
  // reaches the box again.
  edit->SetSelStart(3);
  auto away = user("xdotool mousemove --window " + window + " 40 20 click 3; sleep 0.5; xdotool mousemove 600 400 click 1; "
                   "sleep 0.3; xdotool key --window " + window + " b; xdotool key --window " + window +
                   " Escape; sleep 0.3; xdotool mousemove --window " + window + " 14 20 click 1; sleep 0.3; "
                   "xdotool key --window " + window + " c");
  EXPECT_TRUE(PumpUntil([&] { return edit->Text() == "calpbha beta"; })) << edit->Text();
  away.get();
}

// The window icon reaches the window manager whole: every image's size and
// pixels, also when the property is written in pieces.
TEST_F(X11Test, WindowIconPropertyHoldsEveryImage) {
  auto* form = Create<TForm>(Application);
  form->SetCaption("X11 Icon Form");
  form->SetBounds(0, 0, 200, 100);
  std::vector<TBitmap> images;
  for (int size : {64, 16}) {
    TBitmap image(size, size);
    image.Canvas().Brush().Color = RGB(10, 20, 30);
    image.Canvas().FillRect(Rect(0, 0, size, size));
    image.Canvas().SetPixel(size - 1, size - 1, RGB(200, 100, 50));
    images.push_back(std::move(image));
  }
  form->SetIcon(std::move(images));
  form->Show();
  std::string window = FindWindow("X11 Icon Form");
  ASSERT_FALSE(window.empty());
  // The icon goes to the window after its first picture.
  std::string property;
  PumpUntil([&] {
    property = Shell("DISPLAY=" + xvfb_->Name() + " xprop -id " + window + " -notype 32c _NET_WM_ICON");
    return property.find('=') != std::string::npos;
  });
  std::vector<unsigned long> values;
  for (size_t at = property.find('='); at != std::string::npos && at + 1 < property.size();) {
    size_t start = property.find_first_of("0123456789", at + 1);
    if (start == std::string::npos) break;
    size_t end = property.find_first_not_of("0123456789", start);
    values.push_back(std::stoul(property.substr(start, end - start)));
    at = end;
  }
  ASSERT_EQ(values.size(), 2u + 64 * 64 + 2u + 16 * 16) << property.substr(0, 200);
  EXPECT_EQ(values[0], 64u);
  EXPECT_EQ(values[1], 64u);
  EXPECT_EQ(values[2], 0xFF0A141Eu);                // opaque, the fill
  EXPECT_EQ(values[2 + 64 * 64 - 1], 0xFFC86432u);  // the last pixel
  EXPECT_EQ(values[2 + 64 * 64], 16u);
  EXPECT_EQ(values.back(), 0xFFC86432u);
}

}  // namespace
}  // namespace fw::test
