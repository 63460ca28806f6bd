// e2e-redraw-watch: the X side of the redraw walk (redraw-x11.sh). Waits
// until the wizard's window shows a reference picture, then covers the
// window with a window of its own and uncovers it, and measures the time
// from the uncovering (XUnmapWindow, XSync) to the first read-back of the
// screen over the window that shows the reference again. A window that
// nobody redraws shows the X background (black) where it was covered.
//
// The reference is the headless rendering of the same page (see
// PageReferences.cpp), compared pixel for pixel. With --bar, the progress
// bar's box is left out of that: the upload moves the bar on while the
// window is covered, so the bar is compared with the frame read just
// before covering, loosely: a channel may drift by a little (the fill is a
// gradient over the filled width, which grows) and a tenth of the box may
// differ outright (the newly filled columns and the percent text), but no
// pixel may show the cover. An unpainted bar is black all over and fails.
//
// usage: e2e-redraw-watch --display :N --window ID --reference PPM --label NAME
//          [--bar X,Y,W,H] [--cycles N] [--spacing-ms MS] [--hold-ms MS]
//          [--limit-ms MS] [--stop PID] [--save DIR]
// Without --cycles it only waits for the picture. --reference self takes
// the window's own picture, read once it has stayed the same for --hold-ms,
// as the reference: for another program's window (the redraw benchmark's
// peer), which has no headless rendering. With --stop the program
// is stopped (SIGSTOP) while covered and uncovered, and must not be seen
// redrawn until it runs again: this proves the server keeps no copy of the
// window, so that a redraw seen at all is the program's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "RgbImage.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kCoverColour = 0xFF00FF;
constexpr uint32_t kBackground = 0x000000;  // the wizard window's X background
constexpr int kGiveUpMs = 2000;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct TOptions {
  std::string Display, Reference, Label = "page", Save;
  unsigned long Window = 0;
  bool HasBar = false;
  int BarX = 0, BarY = 0, BarW = 0, BarH = 0;
  int Cycles = 0, SpacingMs = 1000, HoldMs = 150, LimitMs = 100, WaitMs = 10000;
  pid_t Stop = 0;
};

bool ParseOptions(int argc, char** argv, TOptions& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i], value = argv[i + 1];
    if (key == "--display") o.Display = value;
    else if (key == "--window") o.Window = std::strtoul(value.c_str(), nullptr, 0);
    else if (key == "--reference") o.Reference = value;
    else if (key == "--label") o.Label = value;
    else if (key == "--save") o.Save = value;
    else if (key == "--bar")
      o.HasBar = std::sscanf(value.c_str(), "%d,%d,%d,%d", &o.BarX, &o.BarY, &o.BarW, &o.BarH) == 4;
    else if (key == "--cycles") o.Cycles = std::atoi(value.c_str());
    else if (key == "--spacing-ms") o.SpacingMs = std::atoi(value.c_str());
    else if (key == "--hold-ms") o.HoldMs = std::atoi(value.c_str());
    else if (key == "--limit-ms") o.LimitMs = std::atoi(value.c_str());
    else if (key == "--wait-ms") o.WaitMs = std::atoi(value.c_str());
    else if (key == "--stop") o.Stop = static_cast<pid_t>(std::atoi(value.c_str()));
    else return false;
  }
  return argc % 2 == 1 && !o.Display.empty() && o.Window != 0 && !o.Reference.empty();
}

// What a read-back shows against the reference.
struct TVerdict {
  int Differing = 0;  // pixels that fail the comparison
  int Unpainted = 0;  // of those, showing the X background
  int Cover = 0;      // pixels of the cover's colour anywhere
  bool Matches() const { return Differing == 0 && Cover == 0; }
};

// Where a window is on the root, and its size.
struct TArea {
  int left = 0, top = 0, width = 0, height = 0;
};

bool AreaOf(Display* display, Window window, TArea& area) {
  XWindowAttributes attrs;
  Window child;
  if (!XGetWindowAttributes(display, window, &attrs)) return false;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &area.left, &area.top, &child);
  area.width = attrs.width;
  area.height = attrs.height;
  return true;
}

// The screen over AREA.
e2e::TRgbImage ReadScreen(Display* display, const TArea& area) {
  const int width = area.width, height = area.height;
  e2e::TRgbImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.assign(static_cast<size_t>(width) * height, kCoverColour ^ 1);
  XImage* x = XGetImage(display, DefaultRootWindow(display), area.left, area.top, static_cast<unsigned>(width),
                        static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!x) return image;
  const bool words = x->bits_per_pixel == 32 && x->byte_order == LSBFirst;
  for (int row = 0; row < height; ++row) {
    const auto* line = reinterpret_cast<const uint8_t*>(x->data) + static_cast<size_t>(row) * x->bytes_per_line;
    uint32_t* out = &image.Pixels[static_cast<size_t>(row) * width];
    for (int col = 0; col < width; ++col) {
      // Word pixels are read directly: XGetPixel per pixel would make
      // each read-back slower than the times measured need.
      const uint8_t* p = line + col * 4;
      out[col] = words ? (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]
                       : static_cast<uint32_t>(XGetPixel(x, col, row)) & 0xFFFFFFu;
    }
  }
  XDestroyImage(x);
  return image;
}

class TComparer {
 public:
  TComparer(const TOptions& o, const e2e::TRgbImage& reference) : o_(o), reference_(reference) {}

  // `before`: the frame read just before covering, for the bar; null while
  // only waiting for the page, when the bar is not looked at.
  TVerdict Compare(const e2e::TRgbImage& screen, const e2e::TRgbImage* before) const {
    TVerdict v;
    int bar_far = 0;
    for (int y = 0; y < screen.Height; ++y)
      for (int x = 0; x < screen.Width; ++x) {
        uint32_t got = screen.At(x, y);
        v.Cover += got == kCoverColour;
        if (InBar(x, y)) {
          if (before && Far(got, before->At(x, y))) {
            ++bar_far;
            v.Unpainted += got == kBackground;
          }
        } else if (got != reference_.At(x, y)) {
          ++v.Differing;
          v.Unpainted += got == kBackground;
        }
      }
    // The bar fails as a whole or not at all.
    if (bar_far * 10 > o_.BarW * o_.BarH) v.Differing += bar_far;
    return v;
  }

 private:
  bool InBar(int x, int y) const {
    return o_.HasBar && x >= o_.BarX && x < o_.BarX + o_.BarW && y >= o_.BarY && y < o_.BarY + o_.BarH;
  }
  static bool Far(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
      int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d > 24 || d < -24) return true;
    }
    return false;
  }

  const TOptions& o_;
  const e2e::TRgbImage& reference_;
};

class TWatch {
 public:
  TWatch(const TOptions& o, const e2e::TRgbImage& reference) : o_(o), reference_(reference), comparer_(o, reference) {}
  ~TWatch() {
    if (display_) XCloseDisplay(display_);
  }

  int Run() {
    display_ = XOpenDisplay(o_.Display.c_str());
    if (!display_) return Fail("cannot open the display " + o_.Display);
    root_ = DefaultRootWindow(display_);
    if (!AreaOf(display_, o_.Window, area_)) return Fail("no such window");
    if (area_.width != reference_.Width || area_.height != reference_.Height)
      return Fail("the window is " + std::to_string(area_.width) + "x" + std::to_string(area_.height) +
                  ", the reference " + std::to_string(reference_.Width) + "x" + std::to_string(reference_.Height));

    Clock::time_point start = Clock::now();
    e2e::TRgbImage screen;
    for (;;) {
      screen = Read();
      if (comparer_.Compare(screen, nullptr).Matches()) break;
      if (MsSince(start) > o_.WaitMs) {
        Save("waited", screen);
        return Fail("the window never showed the reference picture (" +
                    std::to_string(comparer_.Compare(screen, nullptr).Differing) + " pixels differ)");
      }
      Sleep(10);
    }
    std::printf("%s: shown\n", o_.Label.c_str());
    if (o_.Cycles > 0) MakeCover();
    Clock::time_point first = Clock::now();
    bool late = false;
    for (int k = 1; k <= o_.Cycles; ++k) {
      std::this_thread::sleep_until(first + std::chrono::milliseconds(o_.SpacingMs * (k - 1)));
      int rc = Cycle(k, late);
      if (rc != 0) return rc;
    }
    return late ? 1 : 0;
  }

 private:
  int Fail(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", o_.Label.c_str(), why.c_str());
    return 1;
  }

  e2e::TRgbImage Read() { return ReadScreen(display_, area_); }

  void MakeCover() {
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;  // no window manager; and none to ask
    attrs.background_pixel = kCoverColour;
    cover_ = XCreateWindow(display_, root_, area_.left - 8, area_.top - 8,
                           static_cast<unsigned>(area_.width + 16), static_cast<unsigned>(area_.height + 16), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                           &attrs);
  }

  int Cycle(int k, bool& late) {
    std::string name = o_.Label + " cycle " + std::to_string(k);
    e2e::TRgbImage before = Read();
    TVerdict still = comparer_.Compare(before, nullptr);
    if (!still.Matches()) {
      Save("left", before);
      return Fail(name + ": the page was no longer showing before covering (" + std::to_string(still.Differing) +
                  " pixels differ)");
    }
    if (o_.Stop > 0) ::kill(o_.Stop, SIGSTOP);
    XMapRaised(display_, cover_);
    XSync(display_, False);
    e2e::TRgbImage covered = Read();
    if (comparer_.Compare(covered, nullptr).Cover != area_.width * area_.height) {
      if (o_.Stop > 0) ::kill(o_.Stop, SIGCONT);
      return Fail(name + ": the cover did not hide the whole window");
    }
    Sleep(o_.HoldMs);
    XUnmapWindow(display_, cover_);
    XSync(display_, False);
    Clock::time_point uncovered = Clock::now();

    if (o_.Stop > 0) {
      // Stopped, the program cannot answer Expose: nothing may match.
      int reads = 0;
      TVerdict v;
      while (MsSince(uncovered) < 300) {
        v = comparer_.Compare(Read(), &before);
        ++reads;
        if (v.Matches()) {
          ::kill(o_.Stop, SIGCONT);
          return Fail(name + ": the window was whole again while its program was stopped: the X server keeps "
                             "its pixels, and a redraw cannot be measured");
        }
        Sleep(5);
      }
      std::printf("%s: program stopped, the uncovered window stays unpainted (%d of %d pixels), %d reads\n",
                  name.c_str(), v.Unpainted, area_.width * area_.height, reads);
      ::kill(o_.Stop, SIGCONT);
      uncovered = Clock::now();
      name += " (from SIGCONT)";
    }

    TVerdict first;
    int reads = 0;
    for (;;) {
      double began = MsSince(uncovered);
      e2e::TRgbImage screen = Read();
      double ms = MsSince(uncovered);
      TVerdict v = comparer_.Compare(screen, &before);
      if (reads++ == 0) first = v;
      if (v.Matches()) {
        // The time counted is the end of the matching read-back; the one
        // before it, which did not match, began earlier than `began`.
        std::printf("%s: redrawn %.1f ms after uncovering (read-back from %.1f ms; %d reads, the first showed "
                    "%d differing pixels, %d of them unpainted)\n",
                    name.c_str(), ms, began, reads, first.Differing, first.Unpainted);
        if (ms > o_.LimitMs) {
          late = true;
          std::fprintf(stderr, "%s: redrawn after %.1f ms, more than %d ms\n", name.c_str(), ms, o_.LimitMs);
        }
        return 0;
      }
      if (ms > kGiveUpMs) {
        Save("uncovered", screen);
        return Fail(name + ": not redrawn " + std::to_string(kGiveUpMs) + " ms after uncovering: " +
                    std::to_string(v.Differing) + " pixels differ, " + std::to_string(v.Unpainted) +
                    " unpainted, " + std::to_string(v.Cover) + " of the cover");
      }
      Sleep(1);
    }
  }

  void Save(const std::string& what, const e2e::TRgbImage& screen) const {
    if (o_.Save.empty()) return;
    screen.Save(o_.Save + "/" + o_.Label + "-" + what + ".ppm");
  }

  const TOptions& o_;
  const e2e::TRgbImage& reference_;
  TComparer comparer_;
  Display* display_ = nullptr;
  Window root_ = 0, cover_ = 0;
  TArea area_;
};

// The window's own picture, once two reads --hold-ms apart agree.
bool ReadOwnPicture(const TOptions& o, e2e::TRgbImage& picture) {
  Display* display = XOpenDisplay(o.Display.c_str());
  if (!display) return false;
  TArea area;
  bool got = AreaOf(display, o.Window, area);
  Clock::time_point start = Clock::now();
  while (got) {
    picture = ReadScreen(display, area);
    Sleep(o.HoldMs);
    if (ReadScreen(display, area).Pixels == picture.Pixels) break;
    got = MsSince(start) < o.WaitMs;
  }
  XCloseDisplay(display);
  return got;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr, "e2e-redraw-watch: bad arguments (see the head of RedrawWatch.cpp)\n");
    return 2;
  }
  e2e::TRgbImage reference;
  if (o.Reference == "self" ? !ReadOwnPicture(o, reference) : !reference.Load(o.Reference)) {
    std::fprintf(stderr, "e2e-redraw-watch: cannot read %s\n", o.Reference.c_str());
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return TWatch(o, reference).Run();
}
