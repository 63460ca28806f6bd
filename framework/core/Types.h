/*
 * Defines plain value types for points, sizes and rectangles, with free helpers that build and
 * combine rectangles. A rectangle whose Right equals its Left is empty, and Contains excludes the
 * right and bottom edges.
 */
#pragma once
#include <algorithm>
#include <cstdint>

namespace fw {

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int cx = 0, cy = 0;
  bool operator==(const TSize&) const = default;
};

// Right and Bottom are exclusive, as in a Windows RECT, which the Windows
// build passes to the system unchanged.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  bool operator==(const TRect&) const = default;
};

inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}
inline TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  // Rectangles that are disjoint or only touch give the all-zero rectangle, never one with
  // inverted edges. Example: {0,0,10,10} and {10,0,20,10} give {}.
  if (r.IsEmpty()) return {};
  return r;
}
inline TRect Union(const TRect& a, const TRect& b) {
  // An empty side is ignored rather than stretching the result toward its coordinates, such as the
  // origin of the zero rectangle.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}
inline TRect Offset(TRect r, int dx, int dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }
inline TRect Inflate(TRect r, int dx, int dy) { return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy}; }

}  // namespace fw
