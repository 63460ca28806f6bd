#include "framework/graphics/DisplayScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fw {

TDisplayScale::TDisplayScale(double factor) {
  if (!std::isfinite(factor)) factor = 1.0;
  quarters_ = static_cast<int>(std::lround(std::clamp(factor, 1.0, 4.0) * 4));
  factor_ = quarters_ / 4.0;
}

// Integer arithmetic: round(v * q / 4), halves away from zero, so that the
// mapping is exact and symmetric for negative coordinates.
int TDisplayScale::ToDevice(int logical) const {
  if (quarters_ == 4) return logical;
  int64_t scaled = static_cast<int64_t>(logical) * quarters_;
  int64_t device = scaled >= 0 ? (scaled + 2) / 4 : -((-scaled + 2) / 4);
  return static_cast<int>(std::clamp<int64_t>(device, INT32_MIN, INT32_MAX));
}

TRect TDisplayScale::ToDevice(const TRect& r) const {
  if (quarters_ == 4) return r;
  return {ToDevice(r.Left), ToDevice(r.Top), ToDevice(r.Right), ToDevice(r.Bottom)};
}

int TDisplayScale::ToLogical(int device) const {
  if (quarters_ == 4) return device;
  // Start from the plain quotient and step to the cell that holds the pixel:
  // ToDevice(l) <= device < ToDevice(l + 1).
  int l = static_cast<int>(std::floor(device / factor_));
  while (ToDevice(l) > device) --l;
  while (ToDevice(l + 1) <= device) ++l;
  return l;
}

TRect TDisplayScale::ToLogicalCover(const TRect& d) const {
  if (quarters_ == 4) return d;
  return {ToLogical(d.Left), ToLogical(d.Top), ToLogical(d.Right - 1) + 1, ToLogical(d.Bottom - 1) + 1};
}

int TDisplayScale::ToLogicalCeil(int device) const {
  if (quarters_ == 4) return device;
  int64_t l = (static_cast<int64_t>(device) * 4 + quarters_ - 1) / quarters_;
  return static_cast<int>(l);
}

}  // namespace fw
