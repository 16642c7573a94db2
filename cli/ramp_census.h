#pragma once

#include <cstdint>
#include <vector>

#include "recolour/palette_table.h"
#include "recolour/ramp_layout.h"

namespace tinct {

class TBitmap;

// How many pixels of the image show each ramp of the layout: pixels whose colour equals one of
// the ramp's shades in `table`, as a pass would find them. A pixel whose colour two ramps share
// counts for both; one that `hidden` (PixelAlphaMask) marks wholly transparent, for none.
std::vector<int64_t> CountRampPixels(const TBitmap& image, const TRampLayout& layout,
                                     const TPaletteTable& table, const TBitmap* hidden = nullptr);

}  // namespace tinct
