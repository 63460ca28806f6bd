// The user's colours, for Windows (Win32SystemColors.h). Implements: the
// framework's system colour table from GetSysColor, index for index (the
// table keeps the system's numbering), and the high-contrast flag from
// SPI_GETHIGHCONTRAST.
#include "framework/platform/win32/Win32SystemColors.h"

#include "framework/graphics/Color.h"

#include <windows.h>

namespace fw::win32 {

void ReadSystemColors() {
  TColor colors[kSystemColorCount];
  // COLORREF is red in the low byte, as TColor.
  for (int i = 0; i < kSystemColorCount; ++i) colors[i] = static_cast<TColor>(::GetSysColor(i) & 0xFFFFFF);
  SetSystemColors(colors, kSystemColorCount);
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof(contrast);
  const bool got = ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) != FALSE;
  SetHighContrast(got && (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0);
}

}  // namespace fw::win32
