#pragma once
// Faces and rendered glyphs for TFont: the platform finds the file, FreeType
// renders it. Faces are cached per (file, pixel size, style) and each face
// keeps the glyphs of the 256 single-byte characters it has rendered, so a
// repaint of a whole form renders nothing twice.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/graphics/Font.h"
#include "framework/graphics/FontFace.h"
#include "framework/platform/FontFiles.h"

struct FT_LibraryRec_;

namespace fw {

// The process-wide font cache (GUI thread only).
class TFontEngine {
 public:
  static TFontEngine& Instance();
  ~TFontEngine();
  TFontEngine(const TFontEngine&) = delete;
  TFontEngine& operator=(const TFontEngine&) = delete;

  // Null when no face can be loaded (no font file, FreeType failure, height 0).
  TFontFace* Face(const TFont& font);
  // The pixel height that draws the font at a display scale (quarters:
  // the factor times 4): the largest at most height * factor whose text
  // is no wider than the 96-dpi text times the factor, since the pages'
  // boxes were measured at 96 dpi and hinted glyphs grow unevenly.
  int DeviceHeight(const TFont& font, int quarters);
  std::string ResolvedFile(const TFont& font);

 private:
  struct Resolution {
    platform::TFontFile source;
    int narrow_from = 0;  // see the substitutes in the source
  };
  TFontEngine();
  const Resolution& Resolve(const std::string& name, bool bold, bool italic);
  Resolution Match(const std::string& family, bool bold, bool italic, bool require_family);

  FT_LibraryRec_* library_ = nullptr;
  std::map<std::tuple<std::string, bool, bool>, Resolution> resolved_;
  // (file, index, height, width, bold, italic)
  std::map<std::tuple<std::string, int, int, int, bool, bool>, std::unique_ptr<TFontFace>> faces_;
  // (name, height, style, quarters) -> device height
  std::map<std::tuple<std::string, int, unsigned, int>, int> device_heights_;
};

}  // namespace fw
