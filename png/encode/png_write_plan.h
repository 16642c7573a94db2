#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap_image.h"
#include "png/encode/png_row_pack.h"
#include "png/png_types.h"

namespace tinct {

class TOrbPNG;

// What a TOrbPNG is written as:
// - a 1-, 2-, 4- or 8-bit image with a palette: colour type 3, PLTE with exactly the palette's
//   entries in their order, and the indices as stored, at the depth BitDepth names when every
//   index and the palette fit it, else at the image's own depth; raised as far as the palette
//   needs (a 1-bit image with 3 entries is written at 2 bits), never shortened;
// - such an image that is the grey ramp the reader makes for a grey file (Greyscale set, and
//   the palette that ramp): colour type 0 at the ramp's depth, or 4 with an alpha mask;
// - any other image (15, 16, 24, 32 bits, the device format): colour type 2 at 8 bits, or 6
//   with an alpha mask; a palette the image carries is written as the file's suggested PLTE.
// The alpha is written when HasAlpha is set and AlphaBitmap is an 8-bit mask of the image's
// size; for a palette image it is the PaletteAlpha table (without one, only RGBA can keep each
// pixel's alpha, and the image is written so). Without alpha, the image's
// transparent colour becomes tRNS: the palette-index form gives that entry alpha 0 in as few
// bytes as can (PaletteAlpha itself when it says the same), an RGB colour gives 0 to every
// entry of that colour, or the grey or RGB key of colour types 0 and 2. gAMA is written when
// Gamma > 0; cHRM when a chromaticity is not 0; pHYs when a resolution or unit is set; tEXt
// "Comment" when Comment is not empty; tIME with the time of saving when StampTime is set, else
// ModificationTime when its year is not 0, else none; and KeptChunks, each where it stood
// (before PLTE, before the image data or after it). Interlace 1 writes Adam7. 16-bit files come
// back with 8-bit samples.
//
// What the writer makes of a graphic: colour type, depth, the samples of its rows, and the
// PLTE and tRNS data (empty: no such chunk). Chosen once per image.
struct PngWritePlan {
  TPNGColorType colorType = ctRGB;
  int bitDepth = 8;
  PngSamples samples = PngSamples::Rgb;
  const TBitmapImage* mask = nullptr;  // the alpha of GreyAlpha and Rgba
  std::vector<uint8_t> palette;        // 3 bytes an entry: red, green, blue
  std::vector<uint8_t> transparency;
};

// The plan for a graphic whose image has pixels (see TOrbPNG's comment for the rules).
PngWritePlan PlanPngWrite(const TOrbPNG& png);

}  // namespace tinct
