// Program start: one copy per session (a second start brings the first
// copy's window to the front and ends before anything is made: no form, no
// socket), register the picture classes, initialise the application, create
// the upgrade form from its definition, run the message loop, halt.
// There are no command-line options.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/UpgradeForm.h"
#include "framework/app/Application.h"
#include "framework/platform/SingleInstance.h"
#include "framework/platform/Display.h"
#include "image/GIFImage.h"

namespace {

// How long a second copy waits for a first copy that is still starting to
// show its window.
constexpr int kFirstWindowWaitMs = 5000;

}  // namespace

int main() {
  fw::TSingleInstance instance("upgrade-wizard");
  if (!instance.First()) {
    std::string ignored;
    if (std::unique_ptr<fw::TDisplayBackend> display = fw::CreateNativeBackend(ignored))
      if (uint64_t window = instance.FirstWindow(kFirstWindowWaitMs)) display->BringToFront(window);
    return 0;
  }
  img::RegisterGIFImage();
  fw::TApplication& application = fw::InitApplication();
  std::string error;
  std::unique_ptr<fw::TDisplayBackend> display = fw::CreateNativeBackend(error);
  if (!display) {
    std::fprintf(stderr, "upgrade-wizard: cannot open the display: %s\n", error.c_str());
    fw::DoneApplication();
    return 1;
  }
  application.SetBackend(std::move(display));
  application.Initialize();
  try {
    auto* form = fw::Create<TForm1>(&application);
    application.SetMainForm(form);
    instance.PublishWindow(application.Backend().NativeWindowId(form->Handle()));
  } catch (const std::exception& e) {
    // The form could not be made: the program ends before any window shows.
    application.ShowException(e);
    fw::DoneApplication();
    return 1;
  }
  application.Run();
  fw::DoneApplication();
  return 0;
}
