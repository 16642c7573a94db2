#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/bitmap.h"

namespace tinct {

struct TLoadedFile;

// The pair a shader recolours with at run time: an index map whose pixel is a palette index, and
// a lookup table with one row per colour whose entry i is what a pixel of index i shows when the
// sprite is recoloured into that row's colour.
struct TPaletteLut {
  int width = 0;              // palette entries
  int height = 0;             // rows, one per colour of the ramp layout
  std::vector<uint8_t> rgba;  // row by row, 4 bytes an entry
};

// Where a palette sprite keeps its alpha, as the file is written back (and so as every variant
// of it is): per entry (a PNG's tRNS table, or the sample a grey file's key names), or per pixel
// (a mask the writer keeps beside the indices). A BMP has none.
struct TSpriteAlphas {
  std::vector<uint8_t> entries;     // one per palette entry, 255 where it has none
  const TBitmap* pixels = nullptr;  // the 8-bit mask (255 - alpha) of a per-pixel alpha, or null
};
TSpriteAlphas AlphasOf(const TLoadedFile& file);

// Row k is the palette of `image` (which must have one) after the swap of colour `from` for
// colour k, worked out by running that very swap over a strip holding each index once, so that
// entry i is exactly the colour a pixel of index i ends with; `alphas` (EntryAlphas) gives each
// entry's alpha (TSpriteAlphas::entries). The row of `from` itself is the palette as it is.
TPaletteLut PaletteLutOf(const TBitmap& image, std::span<const uint8_t> alphas, int from);

// The palette index of every pixel of a palette image, as an 8-bit image of the reader's grey
// ramp, row by row.
void IndexMapOf(const TBitmap& image, TBitmap& map);

}  // namespace tinct
