// Implements for Linux (FontFiles.h): font files, fontconfig's best match for
// a family, weight and slant; the answers kept between runs
// (FontFileCache.h), so that fontconfig is loaded only when they may have
// changed.
#include "framework/platform/FontFiles.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <memory>

#include "framework/platform/linux/FontFileCache.h"

namespace fw::platform {
namespace {

// Owns a fontconfig pattern.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

bool fontconfig_loaded = false;

TFontFile MatchWithFontconfig(const std::string& family, bool bold, bool italic, bool require_family) {
  fontconfig_loaded = true;
  TFontFile result;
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
      if (strcasecmp(family.c_str(), reinterpret_cast<const char*>(name)) == 0) found = true;
    if (!found) return result;
  }
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return result;
  result.name = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &result.index);
  return result;
}

TFontFileCache& KeptAnswers() {
  static TFontFileCache cache(TFontFileCache::DefaultPath(), TFontFileCache::CurrentStamp());
  return cache;
}

}  // namespace

TFontFile FindFontFile(const std::string& family, bool bold, bool italic, bool require_family) {
  TFontFileCache& kept = KeptAnswers();
  if (std::optional<TFontFile> answer = kept.Find(family, bold, italic, require_family)) return *answer;
  TFontFile result = MatchWithFontconfig(family, bold, italic, require_family);
  kept.Store(family, bold, italic, require_family, result);
  return result;
}

std::optional<int> KeptMeasure(const std::string& key) { return KeptAnswers().FindMeasure(key); }

void KeepMeasure(const std::string& key, int value) { KeptAnswers().StoreMeasure(key, value); }

// fontconfig's own configuration and caches would otherwise show up as leaks
// in every checked run.
void ReleaseFontFiles() {
  if (fontconfig_loaded) FcFini();
  fontconfig_loaded = false;
}

}  // namespace fw::platform
