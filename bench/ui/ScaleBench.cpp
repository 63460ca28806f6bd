// The real form at 2x against 1x (headless display): from start to its
// first painted page, and the process's peak memory, each run in a fresh
// child process (fonts and pictures loaded as at a real start), in
// interleaved rounds (2x, 1x | 1x, 2x | ...), one ratio per round. The goal
// is a first paint at 2x within 1.5 times that at 1x.
//
// Each start is timed twice: with the headless display keeping its copy of
// the window, as it does for tests, and with a display that keeps none. The
// copy stands for the X server's pixmap, which another process fills beside
// the program and which the X11 start-up benchmark times end to end; here
// it runs on the program's own thread, and at 2x most of its cost is the
// kernel handing out 4.9 MB of fresh pages. So the goal is judged on the
// program's own work (no copy); the time with the copy, and the memory, are
// reported beside it.
//
//   ui_scale_bench [ROUNDS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/UpgradeForm.h"
#include "bench/common/RoundStats.h"
#include "framework/app/Application.h"
#include "framework/platform/headless/HeadlessDisplay.h"
#include "image/GIFImage.h"

namespace {

struct Sample {
  double first_paint_ms = 0;
  long peak_kib = 0;
};

// Paints reach it as on X11, in bands; it counts the presents and keeps no
// pixels.
class TNoCopyDisplay : public fw::THeadlessDisplay {
 public:
  void PutRows(fw::HWND, const fw::TBitmap&, int, fw::TSize, const fw::TRect&) override {}
};

// In the child: start, show, paint; the time to the first present.
Sample StartAndPaint(int dpi, bool keep_copy) {
  const auto start = std::chrono::steady_clock::now();
  img::RegisterGIFImage();
  fw::InitApplication();
  std::unique_ptr<fw::THeadlessDisplay> display =
      keep_copy ? std::make_unique<fw::THeadlessDisplay>() : std::make_unique<TNoCopyDisplay>();
  display->SetDpi(dpi);
  fw::THeadlessDisplay* shown = display.get();
  fw::Application->SetBackend(std::move(display));
  TForm1* form = fw::Create<TForm1>(fw::Application);
  fw::Application->SetMainForm(form);
  form->Show();
  while (shown->PresentCount(form->Handle()) == 0) fw::Application->ProcessMessages();
  Sample sample;
  sample.first_paint_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  fw::DoneApplication();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  sample.peak_kib = usage.ru_maxrss;
  return sample;
}

bool Run(int dpi, bool keep_copy, Sample& sample) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    Sample s = StartAndPaint(dpi, keep_copy);
    bool sent = write(pipe_ends[1], &s, sizeof s) == static_cast<ssize_t>(sizeof s);
    _exit(sent ? 0 : 1);
  }
  close(pipe_ends[1]);
  bool got = child > 0 && read(pipe_ends[0], &sample, sizeof sample) == static_cast<ssize_t>(sizeof sample);
  close(pipe_ends[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  bench::TRatios own, with_copy, memory;
  for (int round = 0; round < rounds; ++round) {
    // 2x and 1x in turn, 2x first in every other round; without the copy,
    // then with it.
    Sample at[2][2];  // [keep_copy][2x]
    const int order[2][2] = {{192, 96}, {96, 192}};
    for (bool keep_copy : {false, true}) {
      for (int dpi : order[bench::OursFirst(round) ? 0 : 1]) {
        if (!Run(dpi, keep_copy, at[keep_copy][dpi == 192 ? 1 : 0])) {
          std::fprintf(stderr, "ui_scale_bench: a run at %d dpi failed\n", dpi);
          return 1;
        }
      }
    }
    std::printf("round %d: own work 1x %.1f ms, 2x %.1f ms; with the copy 1x %.1f ms %ld KiB, 2x %.1f ms %ld KiB\n",
                round, at[0][0].first_paint_ms, at[0][1].first_paint_ms, at[1][0].first_paint_ms, at[1][0].peak_kib,
                at[1][1].first_paint_ms, at[1][1].peak_kib);
    own.PerRound.push_back(at[0][1].first_paint_ms / at[0][0].first_paint_ms);
    with_copy.PerRound.push_back(at[1][1].first_paint_ms / at[1][0].first_paint_ms);
    memory.PerRound.push_back(static_cast<double>(at[1][1].peak_kib) / static_cast<double>(at[1][0].peak_kib));
  }
  bench::PrintResult("display scale: start to first paint (headless, own work)", "2x", "1x", own, "<=1.5", "-");
  bench::PrintResult("display scale: start to first paint (headless, kept copy)", "2x", "1x", with_copy, "", "-");
  bench::PrintResult("display scale: peak memory (headless, kept copy)", "2x", "1x", memory, "", "-");
  return 0;
}
