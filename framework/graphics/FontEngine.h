#pragma once
// Faces and rendered glyphs for TFont: fontconfig finds the file, FreeType
// renders it. Faces are cached per (file, pixel size, synthesis) and each face
// keeps the glyphs of the 256 single-byte characters it has rendered, so a
// repaint of a whole form renders nothing twice.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/graphics/Font.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace fw {

// The Unicode code point of one Windows-1252 byte.
uint32_t Cp1252ToUnicode(uint8_t byte);

// One rendered glyph: 8-bit coverage, Left/Top relative to the pen position on
// the baseline (Top counts upwards, as FreeType does).
struct TGlyph {
  int Left = 0, Top = 0, Width = 0, Rows = 0;
  int Advance = 0;  // whole pixels
  std::vector<uint8_t> Coverage;  // Rows x Width
};

// One face at one pixel size.
class TFontFace {
 public:
  TFontFace(FT_FaceRec_* face, int pixel_size, bool embolden, bool oblique);
  ~TFontFace();
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;

  const TFontMetrics& Metrics() const { return metrics_; }
  const TGlyph& Glyph(uint8_t ch);
  int Advance(uint8_t ch) { return Glyph(ch).Advance; }

 private:
  void Render(uint8_t ch, TGlyph& glyph);
  FT_FaceRec_* face_;
  bool embolden_, oblique_;
  TFontMetrics metrics_;
  std::array<std::unique_ptr<TGlyph>, 256> glyphs_;
};

// The process-wide font cache (GUI thread only).
class FontEngine {
 public:
  static FontEngine& Instance();
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // Null when no face can be loaded (no font file, FreeType failure, height 0).
  TFontFace* Face(const TFont& font);
  std::string ResolvedFile(const TFont& font);

 private:
  struct Resolution {
    std::string file;
    int index = 0;
    bool embolden = false;
    bool oblique = false;
  };
  FontEngine();
  const Resolution& Resolve(const std::string& name, bool bold, bool italic);
  Resolution Match(const std::string& family, bool bold, bool italic, bool require_family);

  FT_LibraryRec_* library_ = nullptr;
  std::map<std::tuple<std::string, bool, bool>, Resolution> resolved_;
  std::map<std::tuple<std::string, int, int, bool, bool>, std::unique_ptr<TFontFace>> faces_;
};

}  // namespace fw
