// Reads a bounded grid of a bitmap's pixels through its canvas, so that every pixel path runs on
// small images and an image of a few columns and a billion rows costs no more than a square one.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/bitmap.h"
#include "image/canvas.h"

namespace tinct::fuzz {

inline uint32_t SamplePixels(TBitmap& bitmap) {
  constexpr int kSamplesPerSide = 1024;
  const int width = bitmap.Width(), height = bitmap.Height();
  if (width <= 0 || height <= 0) return 0;
  const int stepX = std::max(1, width / kSamplesPerSide);
  const int stepY = std::max(1, height / kSamplesPerSide);
  uint32_t sum = 0;
  const auto& canvas = bitmap.Canvas();
  for (int y = 0; y < height; y += stepY)
    for (int x = 0; x < width; x += stepX) sum += canvas.Pixels(x, y);
  return sum;
}

}  // namespace tinct::fuzz
