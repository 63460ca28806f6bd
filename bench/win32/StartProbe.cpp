// win32-start-probe: one measured start of a Windows program under Wine,
// for run.sh (the Windows start-up and memory benchmark). A Linux X11
// client (Xlib only), built with the host compiler by
// bench/win32/CMakeLists.txt. The Linux start-up benchmark
// (bench/startup) builds it too, as start-probe, and measures native
// programs with --any-window: X programs that do not set _NET_WM_PID.
//
// It listens for windows being mapped on the root (SubstructureNotify: no
// polling and no load before a window exists), takes the clock, and starts
// COMMAND... itself (fork, exec; stdin, stdout and stderr on /dev/null).
//   window_ms  the first X event after which a top-level window of the
//              process (its _NET_WM_PID is the started process) is viewable
//              with the client size --size. Xvfb has no window manager, so
//              Wine's X window is the client area alone. With --any-window,
//              any top-level window of that size (--size 0x0: any size of
//              at least 64 x 64, then read back at the size it has): for a
//              private server on which the measured program is alone.
// From then on it reads the window's pixels back (XGetImage) whenever the
// server reports drawing on it (DAMAGE, on the root, made before the
// start), and once at once only if it was drawn to before it showed, the
// time taken being that of the report. Read-backs on a schedule would
// load the server they measure: one of a 1068 x 1140 window takes about
// 7 ms, as long as the program's whole first paint, and the quantum of
// such a schedule grows with the window. Without the extension it reads
// every --interval-ms (a read of 534 x 570 takes about 1.3 ms, given as
// read_ms; the mean spacing of the reads as period_ms):
//   paint_ms   the first read-back that is not blank. Blank is one colour
//              all over, which is what the server shows in a window nobody
//              has painted yet (black for Wine's windows). Both measured
//              programs draw at least two colours in their first paint, so
//              the first non-blank read-back is the first paint that
//              reached the screen;
//   done_ms    the first read-back of the unbroken run of read-backs equal
//              to the last one, --settle-ms after the first paint: when the
//              settled picture was first whole (paint_ms when the first
//              paint drew all of it);
//   cpu_ms     the CPU time the process's threads had used at the first
//              paint, and runq_ms the time they had spent runnable but
//              waiting for a CPU (/proc/PID/task/*/schedstat): the process's
//              own work, which a busy machine does not stretch, and how much
//              a busy machine delayed it.
// Then it reads the process's memory from /proc/PID/status and
// smaps_rollup (resident, peak resident, anonymous, file-backed, shared
// memory, proportional, private; the peak resident also at the first paint,
// hwm_paint_kb), ends the process (SIGTERM; SIGKILL after
// 5 s), and waits for it and its windows to be gone, so that the next start
// finds the server as this one did.
//
// Prints one line of key=value pairs (times in ms from just before the
// fork, memory in KiB; the window's size and a hash of its settled
// picture, to see that a page is unchanged); on failure "error=WHAT ..." and exit status 1.
//
// usage: win32-start-probe [--interval-ms N] [--settle-ms N] [--timeout-ms N]
//                          [--size WxH] [--any-window] [--trace] -- COMMAND [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TOptions {
  double IntervalMs = 2;
  int SettleMs = 1000;
  int TimeoutMs = 30000;
  int Width = 534, Height = 570;
  bool Trace = false;
  bool AnyWindow = false;
  std::vector<char*> Command;
};

bool ParseOptions(int argc, char** argv, TOptions& o) {
  int i = 1;
  for (; i < argc; ++i) {
    std::string key = argv[i];
    if (key == "--") {
      ++i;
      break;
    }
    if (key == "--trace") {
      o.Trace = true;
      continue;
    }
    if (key == "--any-window") {
      o.AnyWindow = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string value = argv[++i];
    if (key == "--interval-ms") {
      o.IntervalMs = std::atof(value.c_str());
    } else if (key == "--settle-ms") {
      o.SettleMs = std::atoi(value.c_str());
    } else if (key == "--timeout-ms") {
      o.TimeoutMs = std::atoi(value.c_str());
    } else if (key == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &o.Width, &o.Height) != 2) return false;
    } else {
      return false;
    }
  }
  for (; i < argc; ++i) o.Command.push_back(argv[i]);
  o.Command.push_back(nullptr);
  return o.Command.size() > 1 && o.IntervalMs > 0 && o.Width >= 0 && o.Height >= 0 &&
         (o.AnyWindow || (o.Width > 0 && o.Height > 0));
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// X errors (a window that goes away between an event and a request about
// it) are expected while windows come and go; that window is not ours.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

bool OwnedBy(Display* display, Window window, Atom net_wm_pid, pid_t pid) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool ours = XGetWindowProperty(display, window, net_wm_pid, 0, 1, False, XA_CARDINAL, &type,
                                 &format, &items, &after, &data) == Success &&
              data && format == 32 && items == 1 &&
              static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
  if (data) XFree(data);
  return ours;
}

// Whether `window` is a viewable window of the process with the wanted size
// (with --any-window: of any process; with size 0x0, of any size from
// 64 x 64, which then becomes the size read back).
bool IsTheWindow(Display* display, Window window, Atom net_wm_pid, pid_t pid, TOptions& o) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) return false;
  if (a.map_state != IsViewable) return false;
  if (o.AnyWindow && o.Width == 0) {
    if (a.width < 64 || a.height < 64) return false;
    o.Width = a.width;
    o.Height = a.height;
    return true;
  }
  if (a.width != o.Width || a.height != o.Height) return false;
  return o.AnyWindow || OwnedBy(display, window, net_wm_pid, pid);
}

// Whether any top-level window of the process is still there.
bool HasWindow(Display* display, Atom net_wm_pid, pid_t pid) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i)
    found = OwnedBy(display, children[i], net_wm_pid, pid);
  if (children) XFree(children);
  return found;
}

// One read-back of the window: whether all its pixels have one colour,
// and (only when they do not, to keep the reads before the first paint
// cheap) a hash of the picture.
struct TRead {
  bool Ok = false;
  bool Blank = true;
  uint32_t First = 0;
  size_t Picture = 0;
};

TRead ReadBack(Display* display, Window window, const TOptions& o) {
  TRead r;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(o.Width),
                            static_cast<unsigned>(o.Height), AllPlanes, ZPixmap);
  if (!image) return r;
  r.Ok = true;
  auto pixel = [&](int x, int y) -> uint32_t {
    if (image->bits_per_pixel == 32)
      return reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line)[x] &
             0xFFFFFFu;
    return static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
  };
  r.First = pixel(0, 0);
  for (int y = 0; y < o.Height && r.Blank; ++y)
    for (int x = 0; x < o.Width; ++x)
      if (pixel(x, y) != r.First) {
        r.Blank = false;
        break;
      }
  if (!r.Blank)
    r.Picture = std::hash<std::string_view>{}(std::string_view(
        image->data, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(o.Height)));
  XDestroyImage(image);
  return r;
}

// Whether a part of the window (where the server reported drawing) is all
// `blank`, the colour the window showed before it was drawn to (the first
// colour seen when not known yet): a look far cheaper than a read-back of
// the whole window, which before the first paint would hold up the server
// the program is drawing through.
bool StillBlank(Display* display, Window window, const XRectangle& part, bool& known, unsigned long& blank) {
  XImage* image = XGetImage(display, window, part.x, part.y, part.width, part.height, AllPlanes, ZPixmap);
  if (!image) return true;  // gone, or outside the window: nothing drawn there
  bool same = true;
  for (int y = 0; y < part.height && same; ++y)
    for (int x = 0; x < part.width && same; ++x) {
      unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFFu;
      if (!known) blank = pixel, known = true;
      same = pixel == blank;
    }
  XDestroyImage(image);
  return same;
}

// The "Key:  value kB" lines of a /proc file, by key.
std::map<std::string, long> ProcKilobytes(const std::string& path) {
  std::map<std::string, long> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos || line.find(" kB") == std::string::npos) continue;
    values[line.substr(0, colon)] = std::atol(line.c_str() + colon + 1);
  }
  return values;
}

// The CPU time of the process's threads so far, and their time spent
// runnable but waiting for a CPU, in ms (/proc/PID/task/*/schedstat).
std::pair<double, double> CpuAndWaitMs(pid_t pid) {
  double cpu_ns = 0, wait_ns = 0;
  std::error_code ec;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double run = 0, wait = 0;
    if (in >> run >> wait) {
      cpu_ns += run;
      wait_ns += wait;
    }
  }
  return {cpu_ns / 1e6, wait_ns / 1e6};
}

bool Exited(pid_t pid, int wait_ms) {
  auto start = Clock::now();
  do {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (MsSince(start) < wait_ms);
  return false;
}

void EndProcess(pid_t pid) {
  ::kill(pid, SIGTERM);
  if (!Exited(pid, 5000)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: win32-start-probe [--interval-ms N] [--settle-ms N] [--timeout-ms N] "
                 "[--size WxH] [--any-window] [--trace] -- COMMAND [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::printf("error=cannot-open-display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreXError);
  Atom net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  // One damage object on the root, made before the start, reports all
  // drawing on the screen in root coordinates: no window of the program
  // can be drawn to before it is watched (a damage object made for each
  // window as it appeared raced the program's first paint, and lost a
  // whole read-back of the window to it), and the windows inside the
  // measured one, where a terminal draws, are covered too. It starts
  // with the whole screen reported, which is let go here.
  int damage_event = 0, damage_error = 0;
  const bool has_damage = XDamageQueryExtension(display, &damage_event, &damage_error);
  Damage damage = has_damage ? XDamageCreate(display, root, XDamageReportRawRectangles) : 0;
  XSync(display, False);
  while (XPending(display)) {
    XEvent e;
    XNextEvent(display, &e);
  }

  auto start = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(o.Command[0], o.Command.data());
    ::_exit(127);
  }
  if (pid < 0) {
    std::printf("error=cannot-start\n");
    return 1;
  }

  std::vector<std::pair<double, size_t>> reads;  // (time, picture) of every read-back
  Window window = 0;
  int origin_x = 0, origin_y = 0;  // the window's place on the root
  double window_ms = -1, paint_ms = -1, read_total_ms = 0, cpu_ms = -1, runq_ms = -1;
  long hwm_paint_kb = -1;
  std::string error;
  // The part of a report on the measured window, in its own coordinates.
  auto on_window = [&](const XRectangle& area, XRectangle& part) {
    int left = std::max(area.x - origin_x, 0), top = std::max(area.y - origin_y, 0);
    int right = std::min(area.x + area.width - origin_x, o.Width);
    int bottom = std::min(area.y + area.height - origin_y, o.Height);
    if (right <= left || bottom <= top) return false;
    part = XRectangle{static_cast<short>(left), static_cast<short>(top), static_cast<unsigned short>(right - left),
                      static_cast<unsigned short>(bottom - top)};
    return true;
  };
  auto moved = [&](const XEvent& e) {
    if (window && e.type == ConfigureNotify && e.xconfigure.window == window)
      origin_x = e.xconfigure.x, origin_y = e.xconfigure.y;
  };
  // Until the window shows: its events (and a look at the process every
  // 20 ms), keeping what was drawn meanwhile.
  std::vector<XRectangle> drawn_before;
  pollfd x_fd{ConnectionNumber(display), POLLIN, 0};
  while (!window) {
    if (MsSince(start) > o.TimeoutMs) {
      error = "no-window";
      break;
    }
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      error = "exited";
      pid = 0;
      break;
    }
    while (XPending(display) && !window) {
      XEvent e;
      XNextEvent(display, &e);
      if (has_damage && e.type == damage_event + XDamageNotify)
        drawn_before.push_back(reinterpret_cast<XDamageNotifyEvent&>(e).area);
      Window w = e.type == MapNotify         ? e.xmap.window
                 : e.type == ConfigureNotify ? e.xconfigure.window
                                             : 0;
      if (w && IsTheWindow(display, w, net_wm_pid, pid, o)) {
        window = w;
        window_ms = MsSince(start);
      }
    }
    if (!window) ::poll(&x_fd, 1, 20);
  }
  // A first read at once only when the window was drawn to before it was
  // found: no later report would tell of that.
  bool read_at_once = true;
  if (window && damage) {
    Window child = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &origin_x, &origin_y, &child);
    XRectangle part;
    read_at_once =
        std::any_of(drawn_before.begin(), drawn_before.end(), [&](const XRectangle& area) { return on_window(area, part); });
  }
  // Waits for the next report of drawing on the window (true, with the
  // part drawn) or the deadline (false).
  auto next_damage = [&](double deadline_ms, XRectangle& part) {
    for (;;) {
      while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        moved(e);
        if (e.type == damage_event + XDamageNotify &&
            on_window(reinterpret_cast<XDamageNotifyEvent&>(e).area, part))
          return true;
      }
      double left = deadline_ms - MsSince(start);
      if (left <= 0) return false;
      ::poll(&x_fd, 1, static_cast<int>(left) + 1);
    }
  };
  bool blank_known = false;
  unsigned long blank = 0;
  for (long n = 0; window; ++n) {
    XRectangle part{0, 0, 0, 0};
    if (damage) {
      // A first read at once unless the damage was there before the map:
      // the program may have drawn before it was made.
      double deadline = paint_ms >= 0 ? paint_ms + o.SettleMs : o.TimeoutMs;
      if ((n > 0 || !read_at_once) && !next_damage(deadline, part)) {
        if (paint_ms < 0) error = "no-paint";
        break;
      }
    } else {
      auto due = start + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double, std::milli>(
                                 window_ms + static_cast<double>(n) * o.IntervalMs));
      std::this_thread::sleep_until(due);
    }
    double now = MsSince(start);
    if (paint_ms >= 0 && now >= paint_ms + o.SettleMs) break;
    if (paint_ms < 0 && now > o.TimeoutMs) {
      error = "no-paint";
      break;
    }
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      error = "exited";
      pid = 0;
      break;
    }
    if (part.width > 0 && paint_ms < 0 && StillBlank(display, window, part, blank_known, blank)) {
      read_total_ms += MsSince(start) - now;
      if (o.Trace)
        std::fprintf(stderr, "%8.2f ms  blank   in %ux%u at %d,%d\n", now, part.width, part.height, part.x, part.y);
      continue;
    }
    TRead read = ReadBack(display, window, o);
    read_total_ms += MsSince(start) - now;
    if (!read.Ok) continue;
    reads.emplace_back(now, read.Picture);
    if (read.Blank && !blank_known) blank = read.First, blank_known = true;
    if (o.Trace)
      std::fprintf(stderr, "%8.2f ms  %-7s first pixel %06x  picture %016zx\n", now,
                   read.Blank ? "blank" : "painted", read.First, read.Picture);
    // Drawn where the report said, though one colour all over (a first
    // paint in another colour than the window had) is a paint too.
    if ((!read.Blank || part.width > 0) && paint_ms < 0) {
      paint_ms = now;
      std::tie(cpu_ms, runq_ms) = CpuAndWaitMs(pid);
      hwm_paint_kb = ProcKilobytes("/proc/" + std::to_string(pid) + "/status")["VmHWM"];
    }
  }
  if (damage) XDamageDestroy(display, damage);

  std::ostringstream out;
  if (error.empty()) {
    double done_ms = -1;
    for (auto it = reads.rbegin(); it != reads.rend() && it->second == reads.back().second; ++it)
      done_ms = it->first;
    auto status = ProcKilobytes("/proc/" + std::to_string(pid) + "/status");
    auto rollup = ProcKilobytes("/proc/" + std::to_string(pid) + "/smaps_rollup");
    char picture[32];
    std::snprintf(picture, sizeof picture, "%016zx", reads.back().second);
    out << "window_ms=" << window_ms << " paint_ms=" << paint_ms << " done_ms=" << done_ms
        << " read_ms=" << (reads.empty() ? 0.0 : read_total_ms / static_cast<double>(reads.size()))
        << " period_ms="
        << (reads.size() < 2 ? 0.0
                             : (reads.back().first - reads.front().first) /
                                   static_cast<double>(reads.size() - 1))
        << " cpu_ms=" << cpu_ms << " runq_ms=" << runq_ms << " rss_kb=" << status["VmRSS"]
        << " hwm_kb=" << status["VmHWM"] << " hwm_paint_kb=" << hwm_paint_kb << " anon_kb=" << status["RssAnon"]
        << " file_kb=" << status["RssFile"] << " shmem_kb=" << status["RssShmem"]
        << " pss_kb=" << rollup["Pss"] << " pss_anon_kb=" << rollup["Pss_Anon"]
        << " private_kb=" << rollup["Private_Clean"] + rollup["Private_Dirty"]
        << " size=" << o.Width << "x" << o.Height << " picture=" << picture;
  } else {
    out << "error=" << error << " window_ms=" << window_ms << " paint_ms=" << paint_ms;
  }

  pid_t ended = pid;
  if (pid > 0) EndProcess(pid);
  // The windows go with the process's X connection; wait for that, so that
  // the next start does not share the server with a closing program.
  for (int i = 0; i < 500 && ended > 0 && !o.AnyWindow && HasWindow(display, net_wm_pid, ended); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  XWindowAttributes gone;
  for (int i = 0; i < 500 && window && o.AnyWindow && XGetWindowAttributes(display, window, &gone); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  XCloseDisplay(display);
  std::printf("%s\n", out.str().c_str());
  return error.empty() ? 0 : 1;
}
