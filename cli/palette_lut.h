#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/bitmap.h"

namespace tinct {

// The pair a shader recolours with at run time: an index map whose pixel is a palette index, and
// a lookup table with one row per colour whose entry i is what a pixel of index i shows when the
// sprite is recoloured into that row's colour.
struct TPaletteLut {
  int width = 0;   // palette entries
  int height = 0;  // rows, one per colour of the ramp layout
  std::vector<uint8_t> rgba;  // row by row, 4 bytes an entry
};

// The alpha of each palette entry of a loaded palette image: the PNG's palette alphas where it
// has them, 0 for the transparent index of an image that has one, 255 for every other entry.
std::vector<uint8_t> EntryAlphas(const TBitmap& image, std::span<const uint8_t> paletteAlpha);

// Row k is the palette of `image` (which must have one) after the swap of colour `from` for
// colour k, worked out by running that very swap over a strip holding each index once, so that
// entry i is exactly the colour a pixel of index i ends with; `alphas` (EntryAlphas) gives each
// entry's alpha. The row of `from` itself is the palette as it is.
TPaletteLut PaletteLutOf(const TBitmap& image, std::span<const uint8_t> alphas, int from);

// The palette index of every pixel of a palette image, as an 8-bit image of the reader's grey
// ramp, row by row.
void IndexMapOf(const TBitmap& image, TBitmap& map);

}  // namespace tinct
