// Reads a bounded grid of a bitmap's pixels through its canvas, so that every pixel path runs on
// small images and an image of a few columns and a billion rows costs no more than a square one.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/bitmap.h"
#include "image/canvas.h"

namespace tinct::fuzz {

// Calls visit(x, y) for the pixels of the grid: at most kSamplesPerSide columns and rows spread
// evenly, and always the last column and row, where a store sized short for its image ends.
// Each read runs the canvas's whole pixel path under coverage instrumentation, so the grid stays
// well under the million pixels a fuzz build's image may hold: a grid of 1024 a side made reading
// a large image cost several times its decode.
template <typename Visit>
void ForSampledPixels(const TBitmap& bitmap, Visit visit) {
  constexpr int kSamplesPerSide = 256;
  const int width = bitmap.Width(), height = bitmap.Height();
  if (width <= 0 || height <= 0) return;
  const int stepX = std::max(1, width / kSamplesPerSide);
  const int stepY = std::max(1, height / kSamplesPerSide);
  const auto next = [](int at, int step, int end) {
    return at == end - 1 ? end : int(std::min<int64_t>(int64_t(at) + step, end - 1));
  };
  for (int y = 0; y < height; y = next(y, stepY, height))
    for (int x = 0; x < width; x = next(x, stepX, width)) visit(x, y);
}

inline uint32_t SamplePixels(TBitmap& bitmap) {
  uint32_t sum = 0;
  const auto& canvas = bitmap.Canvas();
  ForSampledPixels(bitmap, [&](int x, int y) { sum += canvas.Pixels(x, y); });
  return sum;
}

// Whether two bitmaps have one size and the same colour at every pixel; for the small images
// the round trips write.
inline bool SamePixels(TBitmap& a, TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  if (a.Width() <= 0) return true;  // no pixels, in a billion rows of them perhaps
  const auto& canvasA = a.Canvas();
  const auto& canvasB = b.Canvas();
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (canvasA.Pixels(x, y) != canvasB.Pixels(x, y)) return false;
  return true;
}

}  // namespace tinct::fuzz
