#include "framework/graphics/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/platform/FontFiles.h"

namespace fw {
namespace {

// The face every unknown name ends up with.
constexpr const char* kFallbackFamily = "sans-serif";
// The Windows faces the forms were laid out with, and the installed face
// closest to each in look and width: the forms' captions have fixed sizes
// measured with Windows' faces and metrics, and a wider face would clip them.
//
// narrow_from: regular text from this pixel height up is set one pixel
// narrower than it is tall (0: never). The boxes of the upgrade form were
// laid out with MS Sans Serif, whose regular text at 13 px and 19 px runs
// narrower than Liberation Sans on long lines (one 351 px caption needs
// 364 px at full width), while its 8 pt text and its bold are as wide or
// wider, so those keep the full width. Hinting takes whole pixels only: one is the least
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
  std::string_view other(b);
  return std::equal(a.begin(), a.end(), other.begin(), other.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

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
  platform::ReleaseFontFiles();
}

TFontEngine::Resolution TFontEngine::Match(const std::string& family, bool bold, bool italic,
                                         bool require_family) {
  Resolution result;
  result.source = platform::FindFontFile(family, bold, italic, require_family);
  return result;
}

const TFontEngine::Resolution& TFontEngine::Resolve(const std::string& name, bool bold, bool italic) {
  auto key = std::make_tuple(name, bold, italic);
  auto it = resolved_.find(key);
  if (it != resolved_.end()) return it->second;
  Resolution r;
  if (!name.empty()) r = Match(name, bold, italic, true);
  for (const Substitute& s : kSubstitutes)
    if (r.source.Empty() && SameFamily(name, s.name)) {
      r = Match(s.replacement, bold, italic, true);
      r.narrow_from = s.narrow_from;
    }
  if (r.source.Empty()) r = Match(kFallbackFamily, bold, italic, false);
  return resolved_.emplace(key, r).first->second;
}

std::string TFontEngine::ResolvedFile(const TFont& font) {
  return Resolve(font.Name(), font.Bold(), (font.Style() & fsItalic) != 0).source.name;
}

int TFontEngine::DeviceHeight(const TFont& font, int quarters) {
  int height = std::abs(font.Height());
  auto key = std::make_tuple(font.Name(), height, font.Style(), quarters);
  auto it = device_heights_.find(key);
  if (it != device_heights_.end()) return it->second;
  static constexpr std::string_view kSample = "The quick brown fox jumps over the lazy dog. Or 0123456789 WMQ";
  auto width = [this, &font](int pixels) {
    TFont sized(font);
    sized.SetHeight(pixels);
    TFontFace* face = Face(sized);
    int total = 0;
    if (face)
      for (char c : kSample) total += face->Advance(static_cast<uint8_t>(c));
    return total;
  };
  // Finding it opens the face at two or three sizes that are never drawn:
  // the answer is kept between runs, under all it depends on (the face's
  // file, the request, the rule and FreeType).
  const Resolution& r = Resolve(font.Name(), font.Bold(), (font.Style() & fsItalic) != 0);
  FT_Int major = 0, minor = 0, patch = 0;
  if (library_) FT_Library_Version(library_, &major, &minor, &patch);
  const std::string kept_key = "height " + r.source.name + " " + std::to_string(r.source.index) + " " +
                               std::to_string(r.narrow_from) + " " + std::to_string(height) + " " +
                               std::to_string(font.Style()) + " " + std::to_string(quarters) + " " +
                               std::to_string(std::hash<std::string_view>{}(kSample)) + " " + std::to_string(major) +
                               "." + std::to_string(minor) + "." + std::to_string(patch);
  int device = height * quarters / 4;
  if (std::optional<int> kept = platform::KeptMeasure(kept_key); kept && *kept >= height && *kept <= device) {
    device = *kept;
  } else {
    const int limit = width(height) * quarters / 4;
    while (device > height && width(device) > limit) --device;
    if (!r.source.Empty() && library_) platform::KeepMeasure(kept_key, device);
  }
  if (device_heights_.size() >= kMaxFaces) device_heights_.clear();
  return device_heights_.emplace(key, device).first->second;
}

TFontFace* TFontEngine::Face(const TFont& font) {
  int size = std::abs(font.Height());
  if (!library_ || size == 0 || size > 2000) return nullptr;
  const Resolution& r = Resolve(font.Name(), font.Bold(), (font.Style() & fsItalic) != 0);
  if (r.source.Empty()) return nullptr;
  bool bold = font.Bold(), italic = (font.Style() & fsItalic) != 0;
  int width = (r.narrow_from > 0 && !bold && size >= r.narrow_from) ? size - 1 : size;
  auto key = std::make_tuple(r.source.name, r.source.index, size, width, bold, italic);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second.get();
  if (faces_.size() >= kMaxFaces) faces_.clear();
  // A face that cannot be loaded is remembered as null so it is not retried
  // on every paint.
  std::unique_ptr<TFontFace> face;
  FT_Face ft = nullptr;
  int opened = r.source.data ? FT_New_Memory_Face(library_, r.source.data, static_cast<FT_Long>(r.source.size),
                                                  r.source.index, &ft)
                             : FT_New_Face(library_, r.source.name.c_str(), r.source.index, &ft);
  if (opened == 0) {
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
