// Full repaint of a wizard-sized form (534 x 570) with a few dozen controls
// on the headless display: microseconds per repaint (paint into the client
// bitmap and present it).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/app/Application.h"
#include "framework/controls/BitBtn.h"
#include "framework/controls/Edit.h"
#include "framework/controls/Form.h"
#include "framework/controls/Image.h"
#include "framework/controls/Label.h"
#include "framework/controls/RadioGroup.h"
#include "framework/platform/headless/HeadlessDisplay.h"

namespace {

using namespace fw;

TForm* BuildForm() {
  auto* form = Create<TForm>(Application);
  form->SetBounds(0, 0, 534, 570);
  form->SetCaption("bench");
  const std::string text =
      "Please make sure you selected the correct cable that connects the modem to your computer. "
      "If you have a customised IP address, check that you entered it.";
  // Twelve wrapped labels in two columns of six, 60 pixels apart; for example i = 5 lands at (270,
  // 130); every third label is centred and every fourth has a 16-pixel font, so both alignments
  // and both font sizes are painted.
  for (int i = 0; i < 12; ++i) {
    auto* label = Create<TLabel>(form);
    label->SetParent(form);
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetAlignment(i % 3 == 0 ? taCenter : taLeftJustify);
    label->SetBounds(10 + (i % 2) * 260, 10 + (i / 2) * 60, 250, 55);
    label->Font().SetHeight(i % 4 == 0 ? 16 : 13);
    label->SetCaption(text);
  }
  // Two rows of radio groups at y 370 and 430; the item index alternates 0 and 1, so both items
  // are painted checked somewhere.
  for (int i = 0; i < 4; ++i) {
    auto* group = Create<TRadioGroup>(form);
    group->SetParent(form);
    group->SetBounds(10 + (i % 2) * 260, 370 + (i / 2) * 60, 250, 57);
    group->SetItems({"Ethernet  (Blue Cable)", "Custom IP Address:"});
    group->SetColumns(2);
    group->SetItemIndex(i % 2);
  }
  for (int i = 0; i < 3; ++i) {
    auto* edit = Create<TEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(10 + i * 130, 495, 121, 21);
    edit->SetText("10.1.1.1");
  }
  const char* captions[] = {"< &Back", "&Next >", "&Finish", "Cancel", "&Help"};
  // Five buttons 85 pixels apart along the bottom; only the second is the default button.
  for (int i = 0; i < 5; ++i) {
    auto* button = Create<TBitBtn>(form);
    button->SetParent(form);
    button->SetBounds(10 + i * 85, 535, 75, 25);
    button->SetCaption(captions[i]);
    button->SetDefault(i == 1);
  }
  auto* image = Create<TImage>(form);
  image->SetParent(form);
  image->SetBounds(448, 16, 65, 33);
  // A navy-filled bitmap gives the image a graphic to paint.
  auto picture = std::make_unique<TBitmap>(65, 33);
  picture->Canvas().Brush().Color = clNavy;
  picture->Canvas().FillRect(Rect(0, 0, 65, 33));
  image->Picture().SetGraphic(std::move(picture));
  return form;
}

void BM_FullFormRepaint(benchmark::State& state) {
  // Each benchmark sets up its own application and headless backend and tears them down with
  // DoneApplication, so the two runs do not share a form.
  InitApplication();
  Application->SetBackend(std::make_unique<THeadlessDisplay>());
  TForm* form = BuildForm();
  form->Show();
  // Messages queued by showing the form are handled here, outside the timed loop.
  Application->ProcessMessages();
  for (auto _ : state) form->Repaint();
  state.SetLabel("534x570, 36 controls");
  DoneApplication();
}
BENCHMARK(BM_FullFormRepaint)->Unit(benchmark::kMicrosecond);

void BM_SingleLabelRepaint(benchmark::State& state) {
  InitApplication();
  Application->SetBackend(std::make_unique<THeadlessDisplay>());
  TForm* form = BuildForm();
  form->Show();
  Application->ProcessMessages();
  // The form's control at index 0, repainted alone, to set against the full-form figure above.
  TControl* label = form->Controls(0);
  for (auto _ : state) label->Repaint();
  DoneApplication();
}
BENCHMARK(BM_SingleLabelRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs both registered benchmarks.
BENCHMARK_MAIN();
