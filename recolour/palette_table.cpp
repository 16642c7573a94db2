/*
 * Copies a Bitmap's palette into a fixed table, taking no more entries than either holds and
 * leaving the rest untouched.
 */
#include "recolour/palette_table.h"

#include <algorithm>
#include <span>

#include "image/bitmap.h"
#include "image/palette.h"

namespace tinct {

void SnapshotPalette(const TBitmap& bitmap, TPaletteTable& table) {
  const TPalette* palette = bitmap.GetPalette();
  const size_t count = std::min<size_t>(GetPaletteEntryCount(palette), table.size());
  if (count == 0) return;
  GetPaletteEntries(palette, 0, std::span(table.data(), count));
}

}  // namespace tinct
