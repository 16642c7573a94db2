#pragma once

#include <cstdint>

#include "image/palette.h"

namespace tinct {

// Writes a black-to-white ramp of blue, green, red, 0 entries for a grey sample depth and answers
// its entry count (2, 4, 16 or 256).
int FillGreyRamp(uint8_t* buffer, int depth);

// A palette object from `count` entries of blue, green, red, 0; none for a count of 0.
TPalettePtr MakePalette(const uint8_t* buffer, int count);

}  // namespace tinct
