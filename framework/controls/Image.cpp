/*
 * Draws a picture at its natural size, centred, or stretched. Changes to picture_ reach the
 * control through its OnChange hook, which calls PictureChanged. PictureChanged reapplies
 * transparency, AutoSize and a repaint. The destructor removes the hook so picture_ stops calling
 * into the image.
 */
#include "framework/controls/Image.h"

#include "framework/graphics/Canvas.h"

namespace fw {

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 105, 105);
  picture_.OnChange = [this](TPicture*) { PictureChanged(); };
}

TImage::~TImage() { picture_.OnChange = nullptr; }

void TImage::SetPicture(const TPicture& picture) {
  picture_.Assign(&picture);
  PictureChanged();
}

void TImage::SetStretch(bool value) {
  if (value == stretch_) return;
  stretch_ = value;
  Invalidate();
}

void TImage::SetCenter(bool value) {
  if (value == center_) return;
  center_ = value;
  Invalidate();
}

void TImage::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  if (TGraphic* g = picture_.Graphic()) g->SetTransparent(value);
  Invalidate();
}

void TImage::SetAutoSize(bool value) {
  // No early return, so setting true again resizes to the graphic.
  auto_size_ = value;
  PictureChanged();
}

void TImage::PictureChanged() {
  TGraphic* g = picture_.Graphic();
  if (g && transparent_ && !g->Transparent()) g->SetTransparent(true);
  if (auto_size_ && g && !g->Empty()) SetBounds(Left(), Top(), g->Width(), g->Height());
  Invalidate();
}

void TImage::Paint(TCanvas& canvas) {
  const TGraphic* g = picture_.Graphic();
  // Nothing is drawn in high-contrast mode.
  if (!g || g->Empty() || Width() <= 0 || Height() <= 0 || HighContrast()) return;
  if (stretch_) {
    canvas.StretchDraw(ClientRect(), *g);
  } else if (center_) {
    // A graphic larger than the control gets a negative offset and is cropped evenly: control 100,
    // graphic 140 gives x -20.
    canvas.Draw((Width() - g->Width()) / 2, (Height() - g->Height()) / 2, *g);
  } else {
    canvas.Draw(0, 0, *g);
  }
}

}  // namespace fw
