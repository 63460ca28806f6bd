#pragma once
// The screen: its size (from the display backend) and the forms that exist.
#include <memory>
#include <vector>

#include "framework/core/Messages.h"
#include "framework/graphics/DisplayScale.h"

namespace fw {

class TCustomForm;
class TBitmap;

class TScreen {
 public:
  TScreen();
  ~TScreen();
  // In logical (96-dpi) units.
  int Width() const;
  int Height() const;
  // The scale new forms and boxes take: the active form's (a box shows at
  // the scale of the form it stands over), else the screen's.
  TDisplayScale DisplayScale() const;
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const { return forms_.at(static_cast<size_t>(index)); }
  // The form shown last that takes input (a modal box while one runs).
  TCustomForm* ActiveForm() const;
  // The form whose framework window is `window`, or null.
  TCustomForm* FindForm(HWND window) const;
  // A scratch bitmap to measure text on.
  TBitmap& MeasureBitmap();

  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void FormShown(TCustomForm* form);

 private:
  std::vector<TCustomForm*> forms_;  // in order of last showing
  std::unique_ptr<TBitmap> measure_;
};

// The process-wide screen object.
TScreen& Screen();

}  // namespace fw
