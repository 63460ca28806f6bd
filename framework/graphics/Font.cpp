/*
 * Keeps a font's look (name, pixel height, style, colour, charset) and reports each real change
 * through OnChange. Every setter, and Assign, compares first and calls Changed only when something
 * differs, so one Assign gives at most one notification. Metrics and the resolved file come from
 * the process-wide font engine, which caches faces.
 */
#include "framework/graphics/Font.h"

#include "framework/graphics/FontEngine.h"

namespace fw {

// Events stay with the object they were bound to: copies take the look only.
TFont::TFont(const TFont& other)
    : TPersistent(),
      name_(other.name_),
      height_(other.height_),
      style_(other.style_),
      color_(other.color_),
      charset_(other.charset_) {}

// Unlike the copy constructor, assignment goes through Assign: the target keeps its own OnChange
// and fires it if the look differs.
TFont& TFont::operator=(const TFont& other) {
  if (this != &other) Assign(&other);
  return *this;
}

void TFont::Assign(const TPersistent* source) {
  auto* font = dynamic_cast<const TFont*>(source);
  // Any source that is not a font goes to TPersistent's Assign.
  if (!font) {
    TPersistent::Assign(source);
    return;
  }
  // An identical look returns here without Changed, so listeners do no needless repaint.
  if (name_ == font->name_ && height_ == font->height_ && style_ == font->style_ &&
      color_ == font->color_ && charset_ == font->charset_)
    return;
  name_ = font->name_;
  height_ = font->height_;
  style_ = font->style_;
  color_ = font->color_;
  charset_ = font->charset_;
  Changed();
}

void TFont::SetName(const std::string& name) {
  if (name_ == name) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int pixels) {
  if (height_ == pixels) return;
  height_ = pixels;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style_ == style) return;
  style_ = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Changed();
}

void TFont::SetCharset(int charset) {
  if (charset_ == charset) return;
  charset_ = charset;
  Changed();
}

TFontMetrics GetFontMetrics(const TFont& font) {
  TFontFace* face = TFontEngine::Instance().Face(font);
  // With no loadable face (no file, height 0), every metric is zero.
  return face ? face->Metrics() : TFontMetrics{};
}

std::string ResolvedFontFile(const TFont& font) { return TFontEngine::Instance().ResolvedFile(font); }

}  // namespace fw
