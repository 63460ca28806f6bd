#pragma once
// The factor between a window's logical units (the 96-dpi layout every
// control keeps) and the device pixels of its bitmap and screen. One rounding
// rule maps edges: device edge = round(logical edge * factor), so rectangles
// that touch in logical units still touch in device pixels; a device pixel
// maps back to the logical pixel whose cell holds it.
#include "framework/core/Types.h"

namespace fw {

class TDisplayScale {
 public:
  TDisplayScale() = default;
  // Factors are kept to quarter steps between 1 and 4: 96, 120, 144, 168
  // and 192 dpi give 1, 1.25, 1.5, 1.75 and 2 exactly, and a screen that
  // reports 101 dpi is painted as at 96 rather than with odd font sizes.
  explicit TDisplayScale(double factor);
  static TDisplayScale FromDpi(int dpi) { return TDisplayScale(dpi / 96.0); }

  double Factor() const { return factor_; }
  bool Identity() const { return quarters_ == 4; }
  int Dpi() const { return quarters_ * 24; }
  bool operator==(const TDisplayScale& other) const { return quarters_ == other.quarters_; }

  int ToDevice(int logical) const;
  TPoint ToDevice(TPoint logical) const { return {ToDevice(logical.X), ToDevice(logical.Y)}; }
  TRect ToDevice(const TRect& logical) const;
  // The logical pixel whose device cell holds a device pixel (mouse input).
  int ToLogical(int device) const;
  TPoint ToLogical(TPoint device) const { return {ToLogical(device.X), ToLogical(device.Y)}; }
  // The smallest logical rectangle whose device cells cover a device one.
  TRect ToLogicalCover(const TRect& device) const;
  // A device length in logical units, rounded up (sizes that must hold it).
  int ToLogicalCeil(int device) const;
  // The width of a one-unit line, focus mark or caret: whole device pixels.
  int LineWidth() const { return quarters_ / 4; }

 private:
  int quarters_ = 4;  // factor * 4
  double factor_ = 1.0;
};

}  // namespace fw
