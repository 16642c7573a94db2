#pragma once

#include <cstdint>
#include <span>

#include "image/bitmap_image.h"

namespace tinct {

// Decodes run-length-encoded 8-bit (bits 8) or 4-bit (bits 4) pixel data, rows bottom first,
// into `image`: into a device-format image through the colour table, or, when the image is
// indexed (bits a pixel 8 or 4), as the indices themselves. Pixels the data never reaches keep
// entry 0. Every run is clipped to its row and the image, and decoding stops where the data
// ends. Returns the rows the data had not reached when it ended before its end-of-bitmap mark
// (0 for data that end as they should).
int DecodeRle(std::span<const uint8_t> data, int bits, const std::vector<TRGBQuad>& colorTable,
              TBitmapImage& image);

}  // namespace tinct
