// e2e-colour-pages OUT_DIR: the colour schemes the Wine walks give their
// prefix, and the welcome page drawn headless in each, as the Windows
// program must show it once the prefix has the scheme. For each scheme
// NAME: NAME.reg (the user's colours, REGEDIT4, for "wine regedit") and
// NAME.ppm. The schemes:
//   classic        the program's own classic colours (the headless pages'):
//                  the walks that compare with the Linux renderings set it
//   user           classic with another button face, window, text and
//                  highlight, as a user picks them
//   high-contrast  a high-contrast scheme's colours: white on black
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessForm.h"
#include "RgbImage.h"
#include "framework/app/Application.h"
#include "framework/graphics/Color.h"

namespace {

// The registry's names of the system colours, by index.
const char* const kNames[fw::kSystemColorCount] = {
    "Scrollbar",      "Background",  "ActiveTitle",   "InactiveTitle",       "Menu",
    "Window",         "WindowFrame", "MenuText",      "WindowText",          "TitleText",
    "ActiveBorder",   "InactiveBorder", "AppWorkSpace", "Hilight",           "HilightText",
    "ButtonFace",     "ButtonShadow", "GrayText",     "ButtonText",          "InactiveTitleText",
    "ButtonHilight",  "ButtonDkShadow", "ButtonLight", "InfoText",           "InfoWindow",
    "ButtonAlternateFace", "HotTrackingColor", "GradientActiveTitle", "GradientInactiveTitle"};

struct Scheme {
  const char* name;
  std::vector<std::pair<fw::TColor, fw::TColor>> changes;  // system colour, its value
};

std::vector<fw::TColor> Table(const Scheme& scheme) {
  fw::ResetSystemColors();
  std::vector<fw::TColor> table;
  for (int i = 0; i < fw::kSystemColorCount; ++i) table.push_back(fw::ColorToRGB(fw::SystemColor(i)));
  for (auto [which, rgb] : scheme.changes) table[static_cast<size_t>(which & 0xFF)] = rgb;
  return table;
}

bool WriteReg(const std::string& path, const std::vector<fw::TColor>& table) {
  std::ofstream out(path);
  out << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Colors]\r\n";
  for (size_t i = 0; i < table.size(); ++i)
    out << "\"" << kNames[i] << "\"=\"" << int(fw::GetRValue(table[i])) << " " << int(fw::GetGValue(table[i])) << " "
        << int(fw::GetBValue(table[i])) << "\"\r\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e-colour-pages OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  using namespace fw;
  const TColor black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  const std::vector<Scheme> schemes = {
      {"classic", {}},
      {"user",
       {{clBtnFace, RGB(0xC0, 0xDC, 0xC0)},
        {clWindow, RGB(0xFF, 0xFB, 0xF0)},
        {clWindowText, RGB(0x00, 0x00, 0x80)},
        {clBtnText, RGB(0x40, 0x00, 0x40)},
        {clHighlight, RGB(0x00, 0x80, 0x40)},
        {clActiveCaption, RGB(0x60, 0x20, 0x20)}}},
      {"high-contrast",
       {{clBtnFace, black},
        {clWindow, black},
        {clWindowText, white},
        {clBtnText, white},
        {clHighlight, RGB(0x80, 0x00, 0x80)},
        {clHighlightText, white},
        {clGrayText, RGB(0x00, 0xFF, 0x00)},
        {clBtnShadow, RGB(0x80, 0x80, 0x80)},
        {clBtnHighlight, white},
        {cl3DDkShadow, white},
        {cl3DLight, RGB(0xC0, 0xC0, 0xC0)},
        {clWindowFrame, white},
        {clActiveCaption, RGB(0x80, 0x00, 0x80)}}},
  };
  const e2e::THeadlessForm started = e2e::StartHeadlessForm("e2e-colour-pages: a message box showed");
  for (const Scheme& scheme : schemes) {
    std::vector<TColor> table = Table(scheme);
    SetSystemColors(table.data(), static_cast<int>(table.size()));
    Application->PostMessage(started.Form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
    Application->ProcessMessages();
    const std::string base = out + "/" + scheme.name;
    if (!WriteReg(base + ".reg", table) ||
        !e2e::ToRgb(*started.Display->WindowBitmap(started.Form->Handle())).Save(base + ".ppm")) {
      std::fprintf(stderr, "e2e-colour-pages: cannot write %s\n", base.c_str());
      return 1;
    }
  }
  DoneApplication();
  return 0;
}
