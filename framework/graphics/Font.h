#pragma once
// Fonts by face name, character height in pixels and weight, rasterised with
// FreeType; faces are found with fontconfig. A name that is not installed
// (such as "MS Sans Serif") falls back to the nearest sans-serif face.
#include <functional>
#include <string>

#include "framework/core/Component.h"
#include "framework/graphics/Color.h"

namespace fw {

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

class TFont : public TPersistent {
 public:
  TFont() = default;
  TFont(const TFont& other);
  TFont& operator=(const TFont& other);
  std::string ClassName() const override { return "TFont"; }
  void Assign(const TPersistent* source) override;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  // Character height in pixels (the em size, without internal leading).
  int Height() const { return height_; }
  void SetHeight(int pixels);
  // Size in points at 96 dots per inch: 8 pt is 11 px, 10 pt 13 px, 12 pt 16 px.
  int Size() const { return (height_ * 72 + 48) / 96; }
  void SetSize(int points) { SetHeight((points * 96 + 36) / 72); }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  bool Bold() const { return (style_ & fsBold) != 0; }
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Charset() const { return charset_; }
  void SetCharset(int charset);

  std::function<void(TFont* sender)> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  std::string name_ = "MS Sans Serif";
  int height_ = 11;
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  int charset_ = 1;
};

// Metrics of a resolved face at a height (pixels).
struct TFontMetrics {
  int Ascent = 0;   // baseline distance from the top of a text line
  int Descent = 0;
  int LineHeight = 0;  // Ascent + Descent: the height TextExtent reports
  int AverageCharWidth = 0;
};
TFontMetrics GetFontMetrics(const TFont& font);
// The file fontconfig picked for a font (for tests and diagnostics).
std::string ResolvedFontFile(const TFont& font);

}  // namespace fw
