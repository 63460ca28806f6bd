// The transfer page's progress bar on the real form (headless display):
// the cost of a Position change that draws (render + present), of one that
// draws nothing, of a whole 8 MiB transfer's worth of changes, and of a full
// repaint of a page for comparison.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/UpgradeForm.h"
#include "framework/app/Application.h"
#include "framework/platform/headless/HeadlessDisplay.h"
#include "image/GIFImage.h"

namespace {

// The form on its transfer page, made once per benchmark. The page's own
// handler is detached first: it would start a real upload to the modem's
// address, and it needs the firmware file in the working folder. Only the
// bar is measured here; nothing is sent anywhere.
class FormOnTransferPage {
 public:
  FormOnTransferPage() {
    img::RegisterGIFImage();
    fw::InitApplication();
    auto display = std::make_unique<fw::THeadlessDisplay>();
    display_ = display.get();
    fw::Application->SetBackend(std::move(display));
    form_ = fw::Create<TForm1>(fw::Application);
    form_->Show();
    form_->WizardInteriorPage2->OnPage = nullptr;
    form_->Wizard1->SetActivePage(form_->WizardInteriorPage2);
    fw::Application->ProcessMessages();
  }
  ~FormOnTransferPage() { fw::DoneApplication(); }
  FormOnTransferPage(const FormOnTransferPage&) = delete;
  FormOnTransferPage& operator=(const FormOnTransferPage&) = delete;
  TForm1& Form() { return *form_; }
  int Presents() { return display_->PresentCount(form_->Handle()); }

 private:
  fw::THeadlessDisplay* display_ = nullptr;
  TForm1* form_ = nullptr;
};

// Every change moves the fill by one pixel and the percentage: a render and
// a present each time.
void BM_PositionChangeThatDraws(benchmark::State& state) {
  FormOnTransferPage f;
  ui::TGradientProgress& bar = *f.Form().ProgressBar;
  bar.SetMaximum(367);
  int32_t position = 0;
  const int renders = bar.RenderCount();
  for (auto _ : state) {
    position = position == 367 ? 1 : position + 1;
    bar.SetPosition(position);
  }
  state.counters["renders_per_change"] =
      benchmark::Counter(double(bar.RenderCount() - renders) / double(state.iterations()));
}
BENCHMARK(BM_PositionChangeThatDraws);

// A change of a few bytes in an 8 MiB transfer: same pixel, same percent.
void BM_PositionChangeThatDrawsNothing(benchmark::State& state) {
  FormOnTransferPage f;
  ui::TGradientProgress& bar = *f.Form().ProgressBar;
  bar.SetMaximum(8 << 20);
  bar.SetPosition(1 << 20);
  int32_t step = 0;
  const int presents = f.Presents();
  for (auto _ : state) {
    step = (step + 1) & 255;
    bar.SetPosition((1 << 20) + step);
  }
  state.counters["presents"] = benchmark::Counter(f.Presents() - presents);
}
BENCHMARK(BM_PositionChangeThatDrawsNothing);

// All progress events of an 8 MiB upload in 1 KiB blocks.
void BM_Transfer8MiB(benchmark::State& state) {
  FormOnTransferPage f;
  ui::TGradientProgress& bar = *f.Form().ProgressBar;
  const int32_t size = 8 << 20;
  bar.SetMaximum(size);
  int64_t renders = 0, changes = 0;
  for (auto _ : state) {
    bar.SetPosition(0);
    const int before = bar.RenderCount();
    for (int32_t done = 1024; done <= size; done += 1024, ++changes) bar.SetPosition(done);
    renders += bar.RenderCount() - before;
  }
  state.counters["changes_per_run"] = benchmark::Counter(double(changes) / double(state.iterations()));
  state.counters["renders_per_run"] = benchmark::Counter(double(renders) / double(state.iterations()));
}
BENCHMARK(BM_Transfer8MiB)->Unit(benchmark::kMillisecond);

// The whole transfer page (and the wizard under it) painted and presented.
void BM_FullPageRepaint(benchmark::State& state) {
  FormOnTransferPage f;
  for (auto _ : state) f.Form().Repaint();
}
BENCHMARK(BM_FullPageRepaint)->Unit(benchmark::kMicrosecond);

// The same for the welcome page, which has the most text.
void BM_FullWelcomePageRepaint(benchmark::State& state) {
  FormOnTransferPage f;
  f.Form().Wizard1->SetActivePage(f.Form().WizardWelcomePage1);
  for (auto _ : state) f.Form().Repaint();
}
BENCHMARK(BM_FullWelcomePageRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
