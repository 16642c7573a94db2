/*
 * Builds palettes of 1 to 256 entries and answers count and entry queries on a possibly null
 * palette, giving 0 where there is nothing to report.
 */
#include "image/palette.h"

#include <algorithm>

namespace tinct {

TPalette::TPalette(std::span<const TPaletteEntry> entries)
    : entries_(entries.begin(), entries.end()) {}

TPalettePtr CreatePalette(std::span<const TPaletteEntry> entries) {
  if (entries.empty() || entries.size() > 256) return nullptr;
  return std::make_unique<TPalette>(entries);
}

size_t GetPaletteEntryCount(const TPalette* palette) {
  return palette ? palette->EntryCount() : 0;
}

size_t GetPaletteEntries(const TPalette* palette, size_t start, std::span<TPaletteEntry> out) {
  if (!palette || start >= palette->EntryCount()) return 0;
  // Clamps the copy to what the palette holds past start: with 10 entries, start 8 and room for 5,
  // only 2 are copied.
  const size_t n = std::min(out.size(), palette->EntryCount() - start);
  std::copy_n(palette->Entries().begin() + start, n, out.begin());
  return n;
}

}  // namespace tinct
