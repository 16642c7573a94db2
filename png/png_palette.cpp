/*
 * Builds palette data for the PNG reader: grey ramps, and palette objects from buffers of 4-byte
 * entries.
 */
#include "png/png_palette.h"

#include <algorithm>
#include <array>

namespace tinct {

int FillGreyRamp(uint8_t* buffer, int depth) {
  int step = 1;
  int count = 256;
  switch (depth) {
    case 1:
      // The steps spread the ramp over 0..255: depth 2 gives 0, 85, 170, 255; any depth not
      // listed, such as 8 or 16, gives 256 entries one apart, so the buffer needs 1024 bytes.
      step = 255, count = 2;
      break;
    case 2:
      step = 85, count = 4;
      break;
    case 4:
      step = 17, count = 16;
      break;
    default:
      break;
  }
  for (int i = 0; i < count; ++i) {
    const uint8_t g = uint8_t(i * step);
    buffer[4 * i] = g;
    buffer[4 * i + 1] = g;
    buffer[4 * i + 2] = g;
    buffer[4 * i + 3] = 0;
  }
  return count;
}

TPalettePtr MakePalette(const uint8_t* buffer, int count) {
  // A negative count makes no entries, and one above 256 is cut to 256.
  count = std::clamp(count, 0, 256);
  std::array<TPaletteEntry, 256> entries{};
  for (int i = 0; i < count; ++i)
    entries[i] = TPaletteEntry{buffer[4 * i + 2], buffer[4 * i + 1], buffer[4 * i], 0};
  return CreatePalette(std::span(entries.data(), size_t(count)));
}

}  // namespace tinct
