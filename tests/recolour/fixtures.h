#pragma once

#include <span>
#include <vector>

#include "image/bitmap.h"
#include "image/palette.h"
#include "image/pixel_rows.h"
#include "recolour/palette_table.h"

namespace tinct::test {

// 256 entries of different colours (the red channel is the entry number), so that a pixel's
// colour names its entry.
inline std::vector<TPaletteEntry> DistinctPalette() {
  std::vector<TPaletteEntry> entries(256);
  for (int j = 0; j < 256; ++j)
    entries[size_t(j)] = {uint8_t(j), uint8_t(255 - j), uint8_t(j * 7), 0};
  return entries;
}

inline TColor EntryColour(const std::vector<TPaletteEntry>& palette, int entry) {
  const TPaletteEntry& e = palette[size_t(entry)];
  return MakeColor(e.red, e.green, e.blue);
}

// An 8-bit Bitmap with the given palette and one palette index per pixel, row by row.
inline void MakeIndexed8(TBitmap& b, int width, int height, std::span<const TPaletteEntry> palette,
                         std::span<const int> indices) {
  b.SetPixelFormat(pf8bit);
  b.SetWidth(width);
  b.SetHeight(height);
  b.SetPalette(CreatePalette(palette));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < width; ++x) row[x] = uint8_t(indices[size_t(y * width + x)]);
  }
}

inline TColor PixelColour(const TBitmap& b, int x, int y) {
  return BgrxToColor(ReadPixel(b.Image(), x, y));
}

}  // namespace tinct::test
