// Implements for Windows (FontFiles.h): font files; there is no fontconfig,
// and the program must render the same on any Windows and under Wine, so the
// faces it needs travel inside the exe as RCDATA resources and a small table
// names them. A family that is not in the table is not there; any other name
// gets DejaVu Sans in the weight asked for, the sans-serif face the Linux
// build falls back to, so both draw the same.
#include "framework/platform/FontFiles.h"
#include "framework/platform/win32/FontResourceIds.h"

#include <windows.h>

namespace fw::platform {
namespace {

struct TFace {
  const char* family;
  bool bold;
  int resource;
  const char* file;  // the name the face is known by, as a path would be
};
constexpr TFace kFaces[] = {
    {"Liberation Sans", false, UW_FONT_LIBERATION_SANS, "LiberationSans-Regular.ttf"},
    {"Liberation Sans", true, UW_FONT_LIBERATION_SANS_BOLD, "LiberationSans-Bold.ttf"},
    {"DejaVu Sans", false, UW_FONT_DEJAVU_SANS, "DejaVuSans.ttf"},
    {"DejaVu Sans", true, UW_FONT_DEJAVU_SANS_BOLD, "DejaVuSans-Bold.ttf"},
};

TFontFile Load(const TFace& face) {
  TFontFile result;
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(face.resource), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!found) return result;
  HGLOBAL loaded = ::LoadResource(module, found);
  if (!loaded) return result;
  // Resources stay mapped for the life of the process.
  result.data = static_cast<const uint8_t*>(::LockResource(loaded));
  result.size = ::SizeofResource(module, found);
  if (result.data && result.size > 0) result.name = face.file;
  return result;
}

}  // namespace

TFontFile FindFontFile(const std::string& family, bool bold, bool, bool require_family) {
  for (const TFace& face : kFaces)
    if (face.bold == bold && ::lstrcmpiA(family.c_str(), face.family) == 0) return Load(face);
  if (require_family) return {};
  return FindFontFile("DejaVu Sans", bold, false, true);
}

std::optional<int> KeptMeasure(const std::string&) { return std::nullopt; }

void KeepMeasure(const std::string&, int) {}

void ReleaseFontFiles() {}

}  // namespace fw::platform
