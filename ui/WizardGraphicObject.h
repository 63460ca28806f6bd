#pragma once
// The painted parts of a page (header, titles, watermark, panel): a colour,
// a visibility, and a change notification that leads to a repaint.
#include "framework/core/Component.h"
#include "framework/graphics/Canvas.h"
#include "ui/WizardTypes.h"

namespace ui {

class TWizardGraphicObject : public fw::TPersistent {
 public:
  TWizardGraphicObject() = default;
  std::string ClassName() const override { return "TWizardGraphicObject"; }

  fw::TColor Color() const { return color_; }
  void SetColor(fw::TColor value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);

  // Paints the part into area and takes the space it used from it.
  virtual void DrawInto(fw::TCanvas& canvas, fw::TRect& area) = 0;
  virtual void NotifyChanged() = 0;

 protected:
  virtual void VisibleChanged() { NotifyChanged(); }
  virtual void ColorChanged() { NotifyChanged(); }
  // Sets the default colour of a derived part without a notification.
  void InitColor(fw::TColor value) { color_ = value; }
  void InitVisible(bool value) { visible_ = value; }

 private:
  fw::TColor color_ = fw::clBtnFace;
  bool visible_ = true;
};

// A painted part bound to one page; a change repaints that page.
class TWizardPageObject : public TWizardGraphicObject {
 public:
  std::string ClassName() const override { return "TWizardPageObject"; }
  TWizardCustomPage* Page() const { return page_; }
  void Attach(TWizardCustomPage* page);
  void NotifyChanged() override;

 protected:
  // Runs once the page is known.
  virtual void Initialize() {}

 private:
  TWizardCustomPage* page_ = nullptr;
};

}  // namespace ui
