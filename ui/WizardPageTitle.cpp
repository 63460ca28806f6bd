/*
 * One text of a page header, drawn into a rectangle that the header hands down. TextBounds
 * measures the text and places it by its anchors, anchor placement and indent. DrawInto clips to
 * that rectangle and moves area.Top to its bottom, so the next text follows. Each change is passed
 * to the bound header, and until Bind sets a header nothing notifies or draws. While the header's
 * ParentFont is on, SetFont is ignored and only the page font's face and charset reach this font.
 */
#include "ui/WizardPageTitle.h"

#include <algorithm>

#include "framework/controls/Control.h"
#include "ui/Wizard.h"
#include "ui/WizardCustomPage.h"
#include "ui/WizardPageHeader.h"

namespace ui {

TWizardPageTitle::TWizardPageTitle() {
  // clNone means no background fill in DrawInto.
  InitColor(fw::clNone);
  font_.OnChange = [this](fw::TFont*) { NotifyChanged(); };
}

void TWizardPageTitle::SetText(const std::string& value) {
  if (value == text_) return;
  text_ = value;
  NotifyChanged();
  // Besides the repaint, a text change is reported to the wizard, which needs a header, a page and
  // a wizard.
  TWizardCustomPage* page = header_ ? header_->Page() : nullptr;
  if (page && page->Wizard()) page->Wizard()->NotifyRouteMapPageChanged(page);
}

void TWizardPageTitle::SetAnchors(fw::TAnchors value) {
  if (value == anchors_) return;
  anchors_ = value;
  NotifyChanged();
}

void TWizardPageTitle::SetAnchorPlacement(int value) {
  if (value == anchor_placement_) return;
  anchor_placement_ = value;
  NotifyChanged();
}

void TWizardPageTitle::SetIndent(int value) {
  if (value == indent_) return;
  indent_ = value;
  NotifyChanged();
}

void TWizardPageTitle::SetAlignment(fw::TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  NotifyChanged();
}

void TWizardPageTitle::SetFont(const fw::TFont& font) {
  // While the parent font is on, size, style and colour are also refused, not only the face.
  if (header_ && header_->ParentFont()) return;
  font_.Assign(&font);
}

void TWizardPageTitle::Assign(const fw::TPersistent* source) {
  const auto* other = dynamic_cast<const TWizardPageTitle*>(source);
  if (!other) {
    TWizardGraphicObject::Assign(source);
    return;
  }
  // Fields are copied directly, so there are no per-field notifications and no route-map report as
  // in SetText. header_ is not copied, so the copy stays bound to its own header.
  text_ = other->text_;
  anchors_ = other->anchors_;
  anchor_placement_ = other->anchor_placement_;
  indent_ = other->indent_;
  alignment_ = other->alignment_;
  SetFont(other->font_);
  NotifyChanged();
}

void TWizardPageTitle::Bind(TWizardPageHeader* header) {
  header_ = header;
  if (header_ && header_->Page()) TakeFontFace(header_->Page()->Font());
}

void TWizardPageTitle::TakeFontFace(const fw::TFont& font) {
  font_.SetName(font.Name());
  font_.SetCharset(font.Charset());
}

void TWizardPageTitle::NotifyChanged() {
  if (header_) header_->NotifyChanged();
}

// Example: area (10,0,500,70), a 120x20 extent, anchors left, top and right, placement 4, indent
// 0. The rectangle goes to (10,0,130,20), then (14,4,134,24), then Right is set to 496. Only the
// right and bottom edges are clamped to area.
fw::TRect TWizardPageTitle::TextBounds(fw::TCanvas& canvas, const fw::TRect& area) {
  // Measured as one line: a long title keeps one line's height and wraps
  // out of sight.
  fw::TSize size = canvas.TextExtent(text_);
  fw::TRect r = fw::Rect(area.Left, area.Top, area.Left + size.cx, area.Top + size.cy);
  if (anchors_ & fw::akLeft) r = fw::Offset(r, anchor_placement_, 0);
  if (anchors_ & fw::akTop) r = fw::Offset(r, 0, anchor_placement_);
  if (anchors_ & fw::akRight) r.Right = area.Right - anchor_placement_;
  if (anchors_ & fw::akBottom) r.Bottom = area.Bottom - anchor_placement_;
  r.Left += indent_;
  r.Right -= indent_;
  r.Bottom = std::min(r.Bottom, area.Bottom);
  r.Right = std::min(r.Right, area.Right);
  return r;
}

void TWizardPageTitle::DrawInto(fw::TCanvas& canvas, fw::TRect& area) {
  // A hidden title leaves area untouched, so the subtitle moves up into its place.
  if (!Visible() || !header_ || !header_->Page()) return;
  fw::UseFont(canvas, font_);
  fw::TRect r = TextBounds(canvas, area);
  if (Color() != fw::clNone) {
    canvas.Brush().Style = fw::TBrushStyle::bsSolid;
    canvas.Brush().Color = Color();
    canvas.FillRect(r);
  }
  canvas.Brush().Style = fw::TBrushStyle::bsClear;
  unsigned format = fw::DT_WORDBREAK;
  if (alignment_ == fw::taRightJustify) format |= fw::DT_RIGHT;
  if (alignment_ == fw::taCenter) format |= fw::DT_CENTER;
  // The clip is saved and restored so the rectangle limit does not carry over to later drawing on
  // the canvas.
  canvas.Save();
  canvas.IntersectClipRect(r);
  fw::TRect text_rect = r;
  canvas.DrawText(text_, text_rect, format);
  canvas.Restore();
  // The bottom of the measured rectangle is used, not the height of the wrapped text.
  area.Top = r.Bottom;
}

}  // namespace ui
