#pragma once

#include <span>
#include <vector>

#include "image/bitmap.h"

namespace tinct {

// The sheet's grid: tiles in rows of this many, with this many pixels between them and around
// them.
inline constexpr int kSheetColumns = 5;
inline constexpr int kSheetGap = 2;
// The height the default zoom lifts a tile to, where it can.
inline constexpr int kSheetTileHeight = 64;

// The smallest of 1, 2 and 4 that makes a tile of this height at least kSheetTileHeight pixels
// high; 4 when none does.
int SheetZoom(int tileHeight);

// Which pixels of an image show nothing, row by row: those of its transparent colour when it is
// transparent, and those that `alphaMask` (a PNG's 8-bit mask, 0 opaque and 255 transparent, or
// empty) leaves wholly transparent.
std::vector<bool> TransparentPixels(const TBitmap& image, const TBitmap& alphaMask);

// Makes `sheet` the tiles, all of one size, in order in rows of kSheetColumns, each enlarged
// `zoom` times, on 24 bits with gaps in a colour that no tile shows. Pixels marked in `transparent`
// (TransparentPixels of the original) are transparent in every tile: they take the sheet's
// transparent colour, another that no tile shows. Fails with EOutOfResources when the sheet
// would be larger than a pixel store may be.
void ComposeSheet(std::span<const TBitmap> tiles, const std::vector<bool>& transparent, int zoom,
                  TBitmap& sheet);

}  // namespace tinct
