#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap_image.h"
#include "png/encode/png_row_pack.h"

namespace tinct {

class TOrbPNG;

// What the writer makes of a graphic: colour type, depth, the samples of its rows, and the
// PLTE and tRNS data (empty: no such chunk). Chosen once per image.
struct PngWritePlan {
  int colorType = 2;
  int bitDepth = 8;
  PngSamples samples = PngSamples::Rgb;
  const TBitmapImage* mask = nullptr;  // the alpha of GreyAlpha and Rgba
  std::vector<uint8_t> palette;        // 3 bytes an entry: red, green, blue
  std::vector<uint8_t> transparency;
};

// The plan for a graphic whose image has pixels (see TOrbPNG's comment for the rules).
PngWritePlan PlanPngWrite(const TOrbPNG& png);

}  // namespace tinct
