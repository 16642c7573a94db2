#pragma once

#include <cstdint>
#include <span>

#include "image/bitmap_image.h"

namespace tinct {

// Decodes run-length-encoded 8-bit (bits 8) or 4-bit (bits 4) pixel data into a device-format
// image, rows bottom first. Pixels the data never reaches keep colour-table entry 0. Every run
// is clipped to its row and the image, and decoding stops where the data ends.
void DecodeRle(std::span<const uint8_t> data, int bits, const std::vector<TRGBQuad>& colorTable,
               TBitmapImage& image);

}  // namespace tinct
