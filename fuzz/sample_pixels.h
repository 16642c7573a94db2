// Reads a bounded grid of a bitmap's pixels through its canvas, so that every pixel path runs on
// small images and an image of a few columns and a billion rows costs no more than a square one.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/bitmap.h"
#include "image/canvas.h"

namespace tinct::fuzz {

// Calls visit(x, y) for the pixels of the grid.
template <typename Visit>
void ForSampledPixels(const TBitmap& bitmap, Visit visit) {
  constexpr int kSamplesPerSide = 1024;
  const int width = bitmap.Width(), height = bitmap.Height();
  if (width <= 0 || height <= 0) return;
  const int stepX = std::max(1, width / kSamplesPerSide);
  const int stepY = std::max(1, height / kSamplesPerSide);
  for (int y = 0; y < height; y += stepY)
    for (int x = 0; x < width; x += stepX) visit(x, y);
}

inline uint32_t SamplePixels(TBitmap& bitmap) {
  uint32_t sum = 0;
  const auto& canvas = bitmap.Canvas();
  ForSampledPixels(bitmap, [&](int x, int y) { sum += canvas.Pixels(x, y); });
  return sum;
}

// Whether two bitmaps have one size and the same colours on the grid.
inline bool SameSampledPixels(TBitmap& a, TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  bool same = true;
  ForSampledPixels(
      a, [&](int x, int y) { same = same && a.Canvas().Pixels(x, y) == b.Canvas().Pixels(x, y); });
  return same;
}

}  // namespace tinct::fuzz
