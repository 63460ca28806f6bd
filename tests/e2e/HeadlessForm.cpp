/*
 * Starts the application on a headless display backend and builds, shows and returns the form, for
 * tools that draw pages with no real window. The order is fixed: GIF support and the application
 * come first, then the backend is installed, then the form is created and shown. ToRgb flattens a
 * bitmap row by row into packed RGB values.
 */
#include "HeadlessForm.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/FormView.h"
#include "framework/app/Application.h"
#include "image/GIFImage.h"

namespace e2e {

THeadlessForm StartHeadlessForm(const char* box_message) {
  img::RegisterGIFImage();
  fw::InitApplication();
  auto backend = std::make_unique<fw::THeadlessDisplay>();
  THeadlessForm result;
  // The raw pointer is taken before the backend moves into the application, which then owns it.
  result.Display = backend.get();
  fw::Application->SetBackend(std::move(backend));
  const std::string message = box_message;
  // A modal loop prints the message and ends the process with status 1 through _Exit, so no
  // destructors run.
  result.Display->OnModalLoop = [message](fw::HWND) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::_Exit(1);
  };
  result.Form = fw::Create<TForm1>(fw::Application);
  // The tools run in the folder of their firmware, and keep their log there.
  auto& view = static_cast<TFormView&>(result.Form->View());
  std::string folder = std::filesystem::current_path().string();
  view.SetFirmwareFolder(folder);
  view.SetLogPath(folder + "/support.log");
  fw::Application->SetMainForm(result.Form);
  result.Form->Show();
  fw::Application->ProcessMessages();
  return result;
}

TRgbImage ToRgb(const fw::TBitmap& bitmap) {
  TRgbImage image;
  image.Width = bitmap.Width();
  image.Height = bitmap.Height();
  // Row-major: (x, y) lands at index y * Width + x.
  image.Pixels.reserve(static_cast<size_t>(image.Width) * image.Height);
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) image.Pixels.push_back(bitmap.PixelRGB(x, y));
  return image;
}

}  // namespace e2e
