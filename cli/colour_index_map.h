#pragma once

#include <span>
#include <string>

#include "image/bitmap.h"

namespace tinct {

// The index map of an image without a palette of its own, read against the colours of a palette
// file: each pixel's index is the first entry of its colour. A pixel that `hidden` (an 8-bit
// mask holding 255 - alpha, or null) leaves wholly transparent shows no colour, and takes entry
// 0 when its colour is in none. Any other pixel whose colour is in no entry fails the whole map,
// in one line that names `paletteName` and lists up to eight such colours, those of most pixels
// first.
void ColourIndexMapOf(const TBitmap& image, const TBitmap* hidden,
                      std::span<const TPaletteEntry> colours, const std::string& paletteName,
                      TBitmap& map);

}  // namespace tinct
