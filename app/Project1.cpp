// Program start: register the picture classes, initialise the application,
// create the upgrade form from its definition, run the message loop, halt.
// There are no command-line options.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "framework/app/Application.h"
#include "framework/platform/display/Display.h"
#include "image/GIFImage.h"

int main() {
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
