#include "framework/graphics/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fw {
namespace {

// The face every unknown name ends up with.
constexpr const char* kFallbackFamily = "sans-serif";
// Faces of the platform the forms were laid out for, and the installed face
// closest to each in look and width: the forms' fixed-size captions were
// measured with the original, and a wider face would clip them.
//
// narrow_from: regular text from this pixel height up is set one pixel
// narrower than it is tall (0: never). The boxes of the upgrade form show
// the original's regular text at 13 px and 19 px running narrower than
// Liberation Sans on long lines (one 351 px caption needs 364 px at full
// width), while its 8 pt text and its bold are as wide or wider, so those
// keep the full width. Hinting takes whole pixels only: one is the least
// that helps. Heights and line spacing stay those of the asked size.
struct Substitute {
  const char* name;
  const char* replacement;
  int narrow_from;
};
constexpr Substitute kSubstitutes[] = {
    {"MS Sans Serif", "Liberation Sans", 13},
    {"Arial", "Liberation Sans", 0},
    {"Tahoma", "Liberation Sans", 0},
};
// Faces at more sizes than this are dropped all at once; a form uses a handful.
constexpr size_t kMaxFaces = 64;

bool SameFamily(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// Owns a fontconfig pattern.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

TFontEngine& TFontEngine::Instance() {
  static TFontEngine engine;
  return engine;
}

TFontEngine::TFontEngine() {
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

TFontEngine::~TFontEngine() {
  faces_.clear();
  if (library_) FT_Done_FreeType(library_);
  // Releases fontconfig's own configuration and caches, which would
  // otherwise show up as leaks in every checked run.
  FcFini();
}

TFontEngine::Resolution TFontEngine::Match(const std::string& family, bool bold, bool italic,
                                         bool require_family) {
  Resolution result;
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return result;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return result;
  FcDefaultSubstitute(pattern.get());
  FcResult status = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &status));
  if (!match || status != FcResultMatch) return result;

  if (require_family) {
    // fontconfig always answers with some face; only take it when it really
    // is the family asked for, so every unknown name looks the same.
    bool found = false;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i)
      if (SameFamily(family, reinterpret_cast<const char*>(name))) found = true;
    if (!found) return result;
  }
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return result;
  result.file = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &result.index);
  return result;
}

const TFontEngine::Resolution& TFontEngine::Resolve(const std::string& name, bool bold, bool italic) {
  auto key = std::make_tuple(name, bold, italic);
  auto it = resolved_.find(key);
  if (it != resolved_.end()) return it->second;
  Resolution r;
  if (!name.empty()) r = Match(name, bold, italic, true);
  for (const Substitute& s : kSubstitutes)
    if (r.file.empty() && SameFamily(name, s.name)) {
      r = Match(s.replacement, bold, italic, true);
      r.narrow_from = s.narrow_from;
    }
  if (r.file.empty()) r = Match(kFallbackFamily, bold, italic, false);
  return resolved_.emplace(key, r).first->second;
}

std::string TFontEngine::ResolvedFile(const TFont& font) {
  return Resolve(font.Name(), font.Bold(), (font.Style() & fsItalic) != 0).file;
}

TFontFace* TFontEngine::Face(const TFont& font) {
  int size = std::abs(font.Height());
  if (!library_ || size == 0 || size > 2000) return nullptr;
  const Resolution& r = Resolve(font.Name(), font.Bold(), (font.Style() & fsItalic) != 0);
  if (r.file.empty()) return nullptr;
  bool bold = font.Bold(), italic = (font.Style() & fsItalic) != 0;
  int width = (r.narrow_from > 0 && !bold && size >= r.narrow_from) ? size - 1 : size;
  auto key = std::make_tuple(r.file, r.index, size, width, bold, italic);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second.get();
  if (faces_.size() >= kMaxFaces) faces_.clear();
  // A face that cannot be loaded is remembered as null so it is not retried
  // on every paint.
  std::unique_ptr<TFontFace> face;
  FT_Face ft = nullptr;
  if (FT_New_Face(library_, r.file.c_str(), r.index, &ft) == 0) {
    // A family without a bold or italic face gets the style synthesised;
    // the face's own flags tell, whatever weight fontconfig reports.
    bool embolden = bold && !(ft->style_flags & FT_STYLE_FLAG_BOLD);
    bool oblique = italic && !(ft->style_flags & FT_STYLE_FLAG_ITALIC);
    if (FT_Set_Pixel_Sizes(ft, static_cast<FT_UInt>(width), static_cast<FT_UInt>(size)) == 0 && ft->size)
      face = std::make_unique<TFontFace>(ft, width, embolden, oblique);
    else
      FT_Done_Face(ft);
  }
  return faces_.emplace(key, std::move(face)).first->second.get();
}

}  // namespace fw
