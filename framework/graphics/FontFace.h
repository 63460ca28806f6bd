#pragma once
// One FreeType face at one pixel size, with the glyphs of the 256
// single-byte characters rendered on first use and kept.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/Font.h"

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
  // Whole pixels, the same as the glyph's: measuring a text renders no
  // glyph, so texts that are measured but never drawn cost little.
  int Advance(uint8_t ch);

 private:
  void Render(uint8_t ch, TGlyph& glyph);
  bool Load(uint8_t ch, long& advance);
  int ScaledAdvance(uint8_t ch);
  long EmboldenStrength() const;  // 26.6
  FT_FaceRec_* face_;
  bool embolden_, oblique_;
  TFontMetrics metrics_;
  std::array<std::unique_ptr<TGlyph>, 256> glyphs_;
  std::array<int, 256> advances_;  // -1: not known yet
};

}  // namespace fw
