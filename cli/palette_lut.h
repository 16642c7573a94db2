#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "recolour/palette_table.h"

namespace tinct {

struct TLoadedFile;
class TRampLayout;
struct RampSwap;

// The pair a shader recolours with at run time: an index map whose pixel is a palette index, and
// a lookup table with one row per colour whose entry i is what a pixel of index i shows when the
// sprite is recoloured into that row's colour.
struct TPaletteLut {
  int width = 0;              // palette entries
  int height = 0;             // rows, one per ramp of the layout
  std::vector<uint8_t> rgba;  // row by row, 4 bytes an entry
};

// Where a sprite keeps its alpha, as the file is written back (and so as every variant of it
// is): per entry (a PNG's tRNS table, or the sample a grey file's key names), per colour (the key
// of an RGB or grey file), or per pixel (a mask the writer keeps beside the pixels). A BMP has
// none.
struct TSpriteAlphas {
  std::vector<uint8_t> entries;     // one per entry of the image's palette, 255 where it has none
  const TBitmap* pixels = nullptr;  // the 8-bit mask (255 - alpha) of a per-pixel alpha, or null
  std::optional<uint32_t> key;      // 0x00RRGGBB: pixels of this colour are not drawn
};
TSpriteAlphas AlphasOf(const TLoadedFile& file);

// Row k is the palette of `image` (which must have one) after swap k of `rows` (colours of
// `layout`), comparing with and writing the colours of `table` (RampTable's), worked out by
// running that very swap over a strip holding each index once, so that entry i is exactly the
// colour a pixel of index i ends with; `alphas` (TSpriteAlphas::entries) gives each entry's
// alpha. A row that swaps a ramp for itself is the palette as it is. `ownPalette` is RunSwaps'.
TPaletteLut PaletteLutOf(const TBitmap& image, std::span<const uint8_t> alphas,
                         const TPaletteTable& table, const TRampLayout& layout,
                         std::span<const RampSwap> rows, bool ownPalette);

// The same for an image read by colour against the first `entries` colours of `table` (a
// palette file's): entry i of row k is the colour a pixel of entry i's colour ends with, the
// strip being of the image's own pixel format, so that colours the format rounds round alike.
// Alpha is 255, and 0 where a row's colour is `key`. An entry the format cannot hold (a colour
// among greys) is no pixel's colour and keeps its own in every row.
TPaletteLut ColourLutOf(const TBitmap& image, const TPaletteTable& table, int entries,
                        std::optional<uint32_t> key, const TRampLayout& layout,
                        std::span<const RampSwap> rows);

// The palette index of every pixel of a palette image, as an 8-bit image of the reader's grey
// ramp, row by row.
void IndexMapOf(const TBitmap& image, TBitmap& map);

// An 8-bit image of `width` x `height` on the reader's grey ramp, for indices or an alpha mask.
void MakeIndexMap(int width, int height, TBitmap& map);

}  // namespace tinct
