#pragma once

#include <array>

#include "image/color.h"
#include "recolour/ramp.h"

namespace tinct {

class TBitmap;

// The colours a pass compares and writes: 256 entries, all zero until the first snapshot.
using TPaletteTable = std::array<TPaletteEntry, 256>;

// Copies the Bitmap's palette into the table, at most 256 entries from entry 0. Entries beyond
// the palette's count keep what they held, and a Bitmap without a palette leaves the whole table
// as it was, so that an image without one is compared against the last palette seen.
void SnapshotPalette(const TBitmap& bitmap, TPaletteTable& table);

// The colour value of a table entry, in the form Pixels gives and takes.
inline TColor EntryColour(const TPaletteTable& table, int entry) {
  const TPaletteEntry& e = table[size_t(entry)];
  return MakeColor(e.red, e.green, e.blue);
}

// The colour of shade `shade` of built-in ramp `colour`.
inline TColor ShadeColour(const TPaletteTable& table, int colour, int shade) {
  return EntryColour(table, RampEntry(colour, shade));
}

}  // namespace tinct
