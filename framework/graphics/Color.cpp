#include "framework/graphics/Color.h"

namespace fw {
namespace {

// The classic three-dimensional look, one entry per system colour index.
constexpr TColor kClassicColors[kSystemColorCount] = {
    RGB(0xD4, 0xD0, 0xC8),  //  0 scroll bar
    RGB(0x3A, 0x6E, 0xA5),  //  1 desktop
    RGB(0x0A, 0x24, 0x6A),  //  2 active caption
    RGB(0x80, 0x80, 0x80),  //  3 inactive caption
    RGB(0xD4, 0xD0, 0xC8),  //  4 menu
    RGB(0xFF, 0xFF, 0xFF),  //  5 window
    RGB(0x00, 0x00, 0x00),  //  6 window frame
    RGB(0x00, 0x00, 0x00),  //  7 menu text
    RGB(0x00, 0x00, 0x00),  //  8 window text
    RGB(0xFF, 0xFF, 0xFF),  //  9 caption text
    RGB(0xD4, 0xD0, 0xC8),  // 10 active border
    RGB(0xD4, 0xD0, 0xC8),  // 11 inactive border
    RGB(0x80, 0x80, 0x80),  // 12 application work space
    RGB(0x0A, 0x24, 0x6A),  // 13 highlight
    RGB(0xFF, 0xFF, 0xFF),  // 14 highlight text
    RGB(0xD4, 0xD0, 0xC8),  // 15 button face
    RGB(0x80, 0x80, 0x80),  // 16 button shadow
    RGB(0x80, 0x80, 0x80),  // 17 grey text
    RGB(0x00, 0x00, 0x00),  // 18 button text
    RGB(0xD4, 0xD0, 0xC8),  // 19 inactive caption text
    RGB(0xFF, 0xFF, 0xFF),  // 20 button highlight
    RGB(0x40, 0x40, 0x40),  // 21 3D dark shadow
    RGB(0xD4, 0xD0, 0xC8),  // 22 3D light
    RGB(0x00, 0x00, 0x00),  // 23 tooltip text
    RGB(0xFF, 0xFF, 0xE1),  // 24 tooltip background
    RGB(0xB5, 0xB5, 0xB5),  // 25 (unused)
    RGB(0x00, 0x00, 0x80),  // 26 hot light
    RGB(0xA6, 0xCA, 0xF0),  // 27 gradient active caption
    RGB(0xC0, 0xC0, 0xC0),  // 28 gradient inactive caption
};

// The process's scheme: what the platform reported, the classic one before.
struct SystemScheme {
  TColor colors[kSystemColorCount];
  bool high_contrast = false;
};

SystemScheme& Scheme() {
  static SystemScheme scheme = [] {
    SystemScheme s{};
    for (int i = 0; i < kSystemColorCount; ++i) s.colors[i] = kClassicColors[i];
    return s;
  }();
  return scheme;
}

}  // namespace

void SetSystemColors(const TColor* colors, int count) {
  SystemScheme& scheme = Scheme();
  for (int i = 0; i < kSystemColorCount; ++i)
    scheme.colors[i] = i < count ? (colors[i] & 0xFFFFFF) : kClassicColors[i];
}

void ResetSystemColors() {
  SetSystemColors(nullptr, 0);
  SetHighContrast(false);
}

bool HighContrast() { return Scheme().high_contrast; }
void SetHighContrast(bool value) { Scheme().high_contrast = value; }

TColor ColorToRGB(TColor color) {
  uint32_t u = static_cast<uint32_t>(color);
  if ((u & 0xFF000000u) == 0xFF000000u) {
    uint32_t index = u & 0xFF;
    if (index < static_cast<uint32_t>(kSystemColorCount)) return Scheme().colors[index];
    return clBlack;
  }
  if (color == clNone || color == clDefault || (u & 0xFF000000u) != 0) return clBlack;
  return color;
}

}  // namespace fw
