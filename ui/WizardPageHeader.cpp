/*
 * Paints the band at the top of a wizard page and keeps the page in step with its settings.
 * DrawInto fills a strip height_ tall, etches an optional bottom divider and draws one header
 * image. It then draws the title and subtitle, each below the other, in whatever part of the band
 * the image leaves free. Setters that change the band's height or visibility realign the page; the
 * others only notify a change. The title and subtitle forward their own changes to this header
 * once Initialize binds them.
 */
#include "ui/WizardPageHeader.h"

#include "ui/ImageList.h"
#include "ui/Wizard.h"
#include "ui/WizardCommon.h"
#include "ui/WizardCustomPage.h"

namespace ui {

TWizardPageHeader::TWizardPageHeader() {
  InitColor(fw::clWindow);
  title_.SetText("Title");
  title_.SetAnchors(fw::akLeft | fw::akTop | fw::akRight);
  title_.Font().SetSize(12);
  title_.Font().SetStyle(fw::fsBold);
  // The subtitle also anchors to the bottom, so it stretches from below the title to the band's
  // bottom less its anchor placement.
  subtitle_.SetText("Subtitle");
  subtitle_.SetAnchors(fw::akLeft | fw::akTop | fw::akRight | fw::akBottom);
}

// Binding lets each title reach the page and notify this header, and copies the page font's face
// if a page is already present.
void TWizardPageHeader::Initialize() {
  title_.Bind(this);
  subtitle_.Bind(this);
}

// The page is realigned because its aligned children lie below the band and move with its height.
void TWizardPageHeader::SetHeight(int value) {
  if (value == height_) return;
  height_ = value;
  if (Page()) Page()->Realign();
  NotifyChanged();
}

// Turning ParentFont off keeps the face already copied; turning it on copies the page's face at
// once.
void TWizardPageHeader::SetParentFont(bool value) {
  parent_font_ = value;
  if (value) PageFontChanged();
}

void TWizardPageHeader::PageFontChanged() {
  if (!parent_font_ || !Page()) return;
  title_.TakeFontFace(Page()->Font());
  subtitle_.TakeFontFace(Page()->Font());
}

void TWizardPageHeader::SetImageIndex(int value) {
  if (value == image_index_) return;
  image_index_ = value;
  NotifyChanged();
}

void TWizardPageHeader::SetImageOffset(int value) {
  if (value == image_offset_) return;
  image_offset_ = value;
  NotifyChanged();
}

void TWizardPageHeader::SetImageAlignment(TWizardImageLeftRight value) {
  if (value == image_alignment_) return;
  image_alignment_ = value;
  NotifyChanged();
}

void TWizardPageHeader::SetShowDivider(bool value) {
  if (value == show_divider_) return;
  show_divider_ = value;
  NotifyChanged();
}

void TWizardPageHeader::VisibleChanged() {
  // The page's aligned children gain or lose the band's height.
  if (Page()) Page()->Realign();
  NotifyChanged();
}

// Places the image vertically centred in the band and shrinks band so the texts avoid it. Example
// for a band of (0,0,500,70), 48x48 images, offset 0, iaRight: r goes to (0,11,48,59), then to
// (448,11,496,59), and band.Right becomes 448. Any alignment other than iaRight takes the left
// branch, which moves band.Left to the image's right edge.
void TWizardPageHeader::ImageBounds(const TImageList& images, fw::TRect& band, fw::TRect& r) const {
  r = fw::Bounds(band.Left, band.Top, images.Width(), images.Height());
  r = fw::Offset(r, 0, (band.Height() - images.Height()) / 2);
  if (image_alignment_ == iaRight) {
    r = fw::Offset(r, band.Width() - images.Width() - 4, 0);
    r = fw::Offset(r, -image_offset_, 0);
    if (r.Left < band.Right) band.Right = r.Left;
  } else {
    r = fw::Offset(r, image_offset_, 0);
    if (band.Left < r.Right) band.Left = r.Right;
  }
}

void TWizardPageHeader::DrawInto(fw::TCanvas& canvas, fw::TRect& area) {
  if (!Visible()) return;
  fw::TRect band = area;
  // The band is cut from the top of area; area itself is only advanced at the end.
  band.Bottom = area.Top + height_;
  canvas.Brush().Style = fw::TBrushStyle::bsSolid;
  canvas.Brush().Color = Color();
  canvas.FillRect(band);
  if (TWizardCustomPage* page = Page()) {
    if (show_divider_) {
      fw::TRect inner;
      DrawEtchedEdges(canvas, band, kEtchedStyle, inner, esBottom);
    }
    // Nothing is drawn if the page has no wizard, in high contrast, or if the index is outside the
    // list (the default -1 means no image).
    const TImageList* images = page->Wizard() ? page->Wizard()->HeaderImages() : nullptr;
    if (images && !fw::HighContrast() && image_index_ >= 0 && image_index_ < images->Count()) {
      fw::TRect image_rect;
      // This must run before the titles draw, because it narrows band to the side of the image.
      ImageBounds(*images, band, image_rect);
      images->Draw(canvas, image_rect.Left, image_rect.Top, image_index_);
    }
    // Title::DrawInto moves band.Top to the title's bottom, so the subtitle starts below it.
    title_.DrawInto(canvas, band);
    subtitle_.DrawInto(canvas, band);
  }
  // This is advanced even when no page is attached, so objects drawn later always start below the
  // band.
  area.Top += height_;
}

}  // namespace ui
