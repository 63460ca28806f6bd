// The real form at 2x against 1x (headless display): from start to its
// first painted page, and the process's peak memory, each run in a fresh
// child process (fonts and pictures loaded as at a real start), as the
// median of several runs. Prints both ratios; the goal is a first paint at
// 2x within 1.5 times that at 1x.
//
//   ui_scale_bench [RUNS]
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
#include "framework/app/Application.h"
#include "framework/platform/headless/HeadlessDisplay.h"
#include "image/GIFImage.h"

namespace {

struct Sample {
  double first_paint_ms = 0;
  long peak_kib = 0;
};

// In the child: start, show, paint; the time to the first present.
Sample StartAndPaint(int dpi) {
  const auto start = std::chrono::steady_clock::now();
  img::RegisterGIFImage();
  fw::InitApplication();
  auto display = std::make_unique<fw::THeadlessDisplay>();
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

bool Run(int dpi, Sample& sample) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    Sample s = StartAndPaint(dpi);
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

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  double paint[2] = {0, 0};
  long memory[2] = {0, 0};
  const int dpis[2] = {96, 192};
  for (int k = 0; k < 2; ++k) {
    std::vector<double> times;
    std::vector<long> peaks;
    for (int i = 0; i < runs; ++i) {
      Sample s;
      if (!Run(dpis[k], s)) {
        std::fprintf(stderr, "ui_scale_bench: a run at %d dpi failed\n", dpis[k]);
        return 1;
      }
      times.push_back(s.first_paint_ms);
      peaks.push_back(s.peak_kib);
    }
    paint[k] = Median(times);
    memory[k] = Median(peaks);
    std::printf("%3d dpi: first paint %.1f ms, peak memory %ld KiB (median of %d)\n", dpis[k], paint[k], memory[k],
                runs);
  }
  const double paint_ratio = paint[1] / paint[0], memory_ratio = double(memory[1]) / double(memory[0]);
  std::printf("2x / 1x: first paint %.2f, memory %.2f; goal first paint <= 1.50: %s\n", paint_ratio, memory_ratio,
              paint_ratio <= 1.5 ? "met" : "missed");
  return 0;
}
