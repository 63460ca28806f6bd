#pragma once
// One text of a page header (title or subtitle), placed by its anchors.
#include <string>

#include "framework/graphics/Font.h"
#include "ui/WizardGraphicObject.h"

namespace ui {

class TWizardPageHeader;

class TWizardPageTitle : public TWizardGraphicObject {
 public:
  TWizardPageTitle();
  TWizardPageTitle(const TWizardPageTitle&) = delete;
  TWizardPageTitle& operator=(const TWizardPageTitle&) = delete;
  std::string ClassName() const override { return "TWizardPageTitle"; }

  const std::string& Text() const { return text_; }
  void SetText(const std::string& value);
  fw::TAnchors Anchors() const { return anchors_; }
  void SetAnchors(fw::TAnchors value);
  int AnchorPlacement() const { return anchor_placement_; }
  void SetAnchorPlacement(int value);
  int Indent() const { return indent_; }
  void SetIndent(int value);
  fw::TAlignment Alignment() const { return alignment_; }
  void SetAlignment(fw::TAlignment value);
  fw::TFont& Font() { return font_; }
  const fw::TFont& Font() const { return font_; }
  // Copied only when the header does not hand down the page's font.
  void SetFont(const fw::TFont& font);
  void Assign(const fw::TPersistent* source) override;

  TWizardPageHeader* Header() const { return header_; }
  // Binds the title to its header; the title's font takes the page font's face.
  void Bind(TWizardPageHeader* header);
  // Takes the face name and character set of font, nothing else.
  void TakeFontFace(const fw::TFont& font);

  void DrawInto(fw::TCanvas& canvas, fw::TRect& area) override;
  fw::TRect TextBounds(fw::TCanvas& canvas, const fw::TRect& area);
  void NotifyChanged() override;

 private:
  std::string text_;
  fw::TAnchors anchors_ = fw::akLeft | fw::akTop;
  int anchor_placement_ = 4;
  int indent_ = 0;
  fw::TAlignment alignment_ = fw::taLeftJustify;
  fw::TFont font_;
  TWizardPageHeader* header_ = nullptr;
};

}  // namespace ui
