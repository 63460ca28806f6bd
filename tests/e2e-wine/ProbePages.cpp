// e2e-probe-pages OUT_DIR ADDRESS [LOG_PATH]: the pages of one probe as the headless
// display draws them, which the Wine walks (walk-wine.sh) compare the
// Windows program's window with. Walks as they do: Next on the welcome
// page, a click on the "Custom IP Address:" item, ADDRESS typed into the
// box that shows ("custom-address.ppm"), then Next, which probes ADDRESS:
// the page during the probe's pause ("pause.ppm", when the probe connects)
// and the result page ("result.ppm"), whichever result the modem there
// leads to (up to date, wrong modem, upgrade due, or none found).
// LOG_PATH is the support log's path the not-detected page shows, as the
// program under test would show it (its log is written there, relative to
// the working folder when it is not a path here).
// The pages of an upgrade are e2e-page-references' (tests/e2e).
// Run in the network namespace where ADDRESS is the modem's.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "HeadlessForm.h"
#include "app/FormView.h"
#include "app/UpgradeForm.h"
#include "framework/app/Application.h"
#include "framework/platform/headless/HeadlessDisplay.h"
#include "image/GIFImage.h"
#include "ui/WizardButtons.h"

namespace {

// The walks click at the same points.
constexpr int kCustomItemX = 30, kCustomItemY = 298;

bool SavePage(const fw::TBitmap& bitmap, const std::string& path) { return e2e::ToRgb(bitmap).Save(path); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: e2e-probe-pages OUT_DIR ADDRESS [LOG_PATH]\n");
    return 2;
  }
  const std::string out = argv[1], address = argv[2];
  // No result of a probe shows a box.
  const e2e::THeadlessForm started = e2e::StartHeadlessForm("e2e-probe-pages: a message box showed");
  fw::THeadlessDisplay* display = started.Display;
  TForm1* form = started.Form;
  if (argc == 4) static_cast<TFormView&>(form->View()).SetLogPath(argv[3]);

  fw::TControl* next = form->Wizard1->Button(ui::bkNext);
  fw::TPoint origin = next->FormOrigin();
  auto click = [&](int x, int y) {
    display->Click(form->Handle(), x, y);
    fw::Application->ProcessMessages();
  };
  auto click_next = [&] { click(origin.X + next->Width() / 2, origin.Y + next->Height() / 2); };
  auto save = [&](const char* name) {
    return SavePage(*display->WindowBitmap(form->Handle()), out + "/" + name);
  };

  click_next();
  click(kCustomItemX, kCustomItemY);
  if (!form->Edit1->Visible()) {
    std::fprintf(stderr, "e2e-probe-pages: the click did not choose the custom address\n");
    return 1;
  }
  // The pause is caught from inside the wait, at each gathering of native
  // events; the last one is kept, as by then the page has been painted.
  std::optional<fw::TBitmap> pause;
  display->OnNativeEvents = [&] {
    if (fw::Application->Busy() && form->Wizard1->ActivePage() == form->WizardInteriorPage1)
      pause = *display->WindowBitmap(form->Handle());
  };
  display->TypeText(form->Handle(), address);
  fw::Application->ProcessMessages();
  if (form->Edit1->Text() != address) {
    std::fprintf(stderr, "e2e-probe-pages: the box holds \"%s\", not the address typed\n",
                 form->Edit1->Text().c_str());
    return 1;
  }
  if (!save("custom-address.ppm")) return 1;
  click_next();  // the probe runs inside this click
  if (form->Wizard1->ActivePage() != form->WizardInteriorPage4) {
    std::fprintf(stderr, "e2e-probe-pages: the probe did not end on the result page\n");
    return 1;
  }
  bool saved = save("result.ppm") && (!pause || SavePage(*pause, out + "/pause.ppm"));
  fw::DoneApplication();
  return saved ? 0 : 1;
}
