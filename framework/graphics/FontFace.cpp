#include "framework/graphics/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fw {
namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes keep their C1 value,
// as Windows' conversion does, so both builds show the same characters.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int Round26Dot6(long value) { return static_cast<int>((value + 32) >> 6); }

}  // namespace

uint32_t Cp1252ToUnicode(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

TFontFace::TFontFace(FT_FaceRec_* face, int pixel_size, bool embolden, bool oblique)
    : face_(face), embolden_(embolden), oblique_(oblique) {
  advances_.fill(-1);
  const FT_Size_Metrics& m = face_->size->metrics;
  metrics_.Ascent = Round26Dot6(m.ascender);
  metrics_.Descent = Round26Dot6(-m.descender);
  metrics_.LineHeight = metrics_.Ascent + metrics_.Descent;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  if (os2 && os2->xAvgCharWidth > 0 && face_->units_per_EM > 0)
    metrics_.AverageCharWidth =
        (os2->xAvgCharWidth * pixel_size + face_->units_per_EM / 2) / face_->units_per_EM;
  else
    metrics_.AverageCharWidth = Advance('x');
  if (metrics_.AverageCharWidth <= 0) metrics_.AverageCharWidth = std::max(1, pixel_size / 2);
}

TFontFace::~TFontFace() { FT_Done_Face(face_); }

const TGlyph& TFontFace::Glyph(uint8_t ch) {
  std::unique_ptr<TGlyph>& slot = glyphs_[ch];
  if (!slot) {
    slot = std::make_unique<TGlyph>();
    Render(ch, *slot);
  }
  return *slot;
}

int TFontFace::Advance(uint8_t ch) {
  int& advance = advances_[ch];
  if (advance < 0) advance = (ch < 0x20 || ch == 0x7F) ? 0 : ScaledAdvance(ch);
  return advance;
}

// The font's advance scaled to this size and rounded to whole pixels, read
// from the metrics table without loading the glyph. The hinting we use
// leaves advances alone, so this is the advance a hinted load gives, at a
// small part of its cost: a label is measured without running each glyph's
// hinting program, and only the glyphs painted are hinted. A face without
// scalable metrics loads the glyph instead.
int TFontFace::ScaledAdvance(uint8_t ch) {
  FT_UInt index = FT_Get_Char_Index(face_, Cp1252ToUnicode(ch));
  FT_Fixed units = 0;
  long advance = 0;
  if (FT_IS_SCALABLE(face_) && FT_Get_Advance(face_, index, FT_LOAD_NO_SCALE, &units) == 0) {
    // A hinted load gives the advance in whole pixels; emboldening adds to that.
    advance = (FT_MulFix(units, face_->size->metrics.x_scale) + 32) & -64;
    if (embolden_) advance += EmboldenStrength();
  } else if (!Load(ch, advance)) {
    return 0;
  }
  return Round26Dot6(advance);
}

long TFontFace::EmboldenStrength() const {
  return FT_MulFix(face_->units_per_EM, face_->size->metrics.y_scale) / 24;
}

// Loads the glyph into the face's slot, slanted and emboldened as the face
// draws it; advance in 26.6 pixels.
bool TFontFace::Load(uint8_t ch, long& advance) {
  FT_UInt index = FT_Get_Char_Index(face_, Cp1252ToUnicode(ch));
  if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face_->glyph;
  advance = slot->advance.x;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (oblique_) {
      // The usual synthetic slant: x += 0.2 y.
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    if (embolden_) {
      FT_Pos strength = EmboldenStrength();
      FT_Outline_Embolden(&slot->outline, strength);
      advance += strength;
    }
  }
  return true;
}

void TFontFace::Render(uint8_t ch, TGlyph& glyph) {
  // Control characters take no room and show nothing: line breaks and tabs
  // are the layout's business.
  if (ch < 0x20 || ch == 0x7F) return;
  // Before the load: finding an advance may use the face's glyph slot.
  glyph.Advance = Advance(ch);
  long advance = 0;
  if (!Load(ch, advance)) return;
  FT_GlyphSlot slot = face_->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.buffer == nullptr) return;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  glyph.Width = static_cast<int>(bm.width);
  glyph.Rows = static_cast<int>(bm.rows);
  glyph.Coverage.resize(static_cast<size_t>(glyph.Width) * static_cast<size_t>(glyph.Rows));
  int pitch = std::abs(bm.pitch);
  for (int y = 0; y < glyph.Rows; ++y) {
    const unsigned char* row = bm.pitch >= 0 ? bm.buffer + y * pitch
                                             : bm.buffer + (glyph.Rows - 1 - y) * pitch;
    std::memcpy(&glyph.Coverage[static_cast<size_t>(y) * static_cast<size_t>(glyph.Width)], row,
                static_cast<size_t>(glyph.Width));
  }
}

}  // namespace fw
