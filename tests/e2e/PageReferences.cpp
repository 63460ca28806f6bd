// e2e-page-references OUT_DIR: the pictures the X11 redraw walk compares
// the real window with, drawn by the same form on the headless display
// while it walks the same way against the same simulated modem: welcome,
// the connection page before and during the probe's pause, the result page,
// the transfer page during the upload, and the page after it. Run in the
// working folder of a small "VIDorud.bin", in the namespace where the modem
// is 10.1.1.1.
// Also writes layout.txt: the Next button's centre, where the walk clicks
// (the button under the pointer is drawn alike then), and the progress
// bar's box, which alone changes during the upload, both in the window's
// device pixels (UW_SCALE sets the scale the pages are drawn at).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "HeadlessForm.h"
#include "RgbImage.h"
#include "app/UpgradeForm.h"
#include "framework/app/Application.h"
#include "framework/platform/headless/HeadlessDisplay.h"
#include "image/GIFImage.h"
#include "ui/WizardButtons.h"

using e2e::ToRgb;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e-page-references OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  // Only a failed probe or upload shows a box on this walk.
  const e2e::THeadlessForm started = e2e::StartHeadlessForm("e2e-page-references: a message box showed; is the modem at 10.1.1.1?");
  fw::THeadlessDisplay* display = started.Display;
  TForm1* form = started.Form;

  std::map<std::string, e2e::TRgbImage> pages;
  auto take = [&](const std::string& name) { pages[name] = ToRgb(*display->WindowBitmap(form->Handle())); };
  // The busy moments are caught from inside the waits, at each gathering of
  // native events; the last one of each wait is kept, as by then the page
  // has certainly been painted.
  display->OnNativeEvents = [&] {
    if (!fw::Application->Busy()) return;
    if (form->Wizard1->ActivePage() == form->WizardInteriorPage1) take("pause");
    if (form->Wizard1->ActivePage() == form->WizardInteriorPage2) take("transfer");
  };
  fw::TControl* next = form->Wizard1->Button(ui::bkNext);
  fw::TPoint origin = next->FormOrigin();
  const int next_x = origin.X + next->Width() / 2, next_y = origin.Y + next->Height() / 2;
  auto click_next = [&] {
    fw::TPoint at = form->DisplayScale().ToDevice(fw::TPoint{next_x, next_y});
    display->Click(form->Handle(), at.X, at.Y);
    fw::Application->ProcessMessages();
  };

  take("welcome");
  click_next();
  take("connection");
  click_next();  // the probe runs inside this click
  if (form->Wizard1->ActivePage() != form->WizardInteriorPage4 || !next->Visible()) {
    std::fprintf(stderr, "e2e-page-references: the probe did not offer the upgrade\n");
    return 1;
  }
  take("result");
  click_next();  // and the upload inside this one
  take("after");
  fw::TPoint bar = form->ProgressBar->FormOrigin();
  const int bar_w = form->ProgressBar->Width(), bar_h = form->ProgressBar->Height();
  const fw::TDisplayScale scale = form->DisplayScale();
  fw::DoneApplication();

  for (const char* name : {"welcome", "connection", "pause", "result", "transfer", "after"}) {
    if (!pages.count(name)) {
      std::fprintf(stderr, "e2e-page-references: the walk never showed the %s picture\n", name);
      return 1;
    }
    if (!pages[name].Save(out + "/" + name + ".ppm")) return 1;
  }
  std::ofstream layout(out + "/layout.txt");
  fw::TPoint next_at = scale.ToDevice(fw::TPoint{next_x, next_y});
  fw::TRect bar_at = scale.ToDevice(fw::Bounds(bar.X, bar.Y, bar_w, bar_h));
  layout << "next " << next_at.X << " " << next_at.Y << "\n"
         << "bar " << bar_at.Left << " " << bar_at.Top << " " << bar_at.Width() << " " << bar_at.Height() << "\n";
  return layout ? 0 : 1;
}
