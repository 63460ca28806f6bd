// The faces the Windows program carries are cut down at build time to the
// characters it can show. Each must still hold a glyph for every character
// of Windows-1252 (what users type into the address box can be any of them)
// and keep its hinting programs, without which it would draw other pixels
// than the whole face does on Linux.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <memory>
#include <type_traits>

#include "framework/graphics/FontFace.h"
#include "framework/platform/FontFiles.h"

namespace {

using TLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>, decltype(&FT_Done_FreeType)>;
using TFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, decltype(&FT_Done_Face)>;

// The five bytes Windows-1252 leaves without a character.
bool Unassigned(int byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

bool HasTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

TEST(EmbeddedFacesWin32, EachHoldsWindows1252AndItsHinting) {
  FT_Library raw_library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&raw_library), 0);
  TLibrary library(raw_library, &FT_Done_FreeType);
  struct {
    const char* family;
    bool bold;
  } const faces[] = {
      {"Liberation Sans", false}, {"Liberation Sans", true}, {"DejaVu Sans", false}, {"DejaVu Sans", true}};
  for (const auto& want : faces) {
    SCOPED_TRACE(std::string(want.family) + (want.bold ? " bold" : ""));
    const fw::platform::TFontFile file = fw::platform::FindFontFile(want.family, want.bold, false, true);
    ASSERT_NE(file.data, nullptr);
    FT_Face raw_face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library.get(), file.data, static_cast<FT_Long>(file.size), 0, &raw_face), 0);
    TFace face(raw_face, &FT_Done_Face);
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
      if (byte == 0x7F || Unassigned(byte)) continue;
      EXPECT_NE(FT_Get_Char_Index(face.get(), fw::Cp1252ToUnicode(static_cast<uint8_t>(byte))), 0u)
          << "no glyph for byte 0x" << std::hex << byte;
    }
    for (FT_ULong tag : {TTAG_fpgm, TTAG_prep, TTAG_cvt, TTAG_OS2, TTAG_name})
      EXPECT_TRUE(HasTable(face.get(), tag)) << "table " << static_cast<char>(tag >> 24)
                                             << static_cast<char>(tag >> 16) << static_cast<char>(tag >> 8)
                                             << static_cast<char>(tag);
  }
}

}  // namespace
