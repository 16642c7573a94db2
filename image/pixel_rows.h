#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/bitmap_image.h"

namespace tinct {

// Finds the colour-table entry nearest to a colour: an equal entry whenever one exists (the
// first of several), else the least squared RGB distance, ties to the lower index.
class NearestColor {
 public:
  explicit NearestColor(std::span<const TRGBQuad> table);
  uint8_t Find(uint32_t bgrx);

 private:
  static constexpr size_t kCacheSize = 4096;
  std::vector<uint32_t> table_;  // entries as 0x00RRGGBB
  std::vector<uint32_t> cacheKey_;
  std::vector<uint8_t> cacheValue_;
};

uint8_t NearestIndex(std::span<const TRGBQuad> table, uint32_t bgrx);

// Decodes `count` pixels starting at column `x0` of one row into 0x00RRGGBB values.
using RowDecoder = void (*)(const TBitmapImage& image, const uint8_t* row, int x0, int count,
                            uint32_t* out);
// Encodes `count` 0x00RRGGBB values into one row from column `x0`.
using RowEncoder = void (*)(const TBitmapImage& image, NearestColor& nearest, const uint32_t* in,
                            int x0, int count, uint8_t* row);

RowDecoder SelectRowDecoder(const TBitmapImage& image);
RowEncoder SelectRowEncoder(const TBitmapImage& image);

// One pixel, for per-pixel access: its colour as 0x00RRGGBB, and its store.
uint32_t ReadPixel(const TBitmapImage& image, int x, int y);
void WritePixel(TBitmapImage& image, int x, int y, uint32_t bgrx);

// The raw value (index, or packed bits) that encodes `bgrx` in this image.
uint32_t EncodePixelValue(const TBitmapImage& image, uint32_t bgrx);

// The bits of a 16- or 32-bit pixel value outside its colour: the fourth byte of a 32-bit pixel,
// what lies outside the three masks, the spare bit of a 5-5-5 pixel; 0 for other depths. Files
// keep an alpha there and read and write it back unchanged, so a pixel write leaves them be.
uint32_t SpareBits(const TBitmapImage& image);

// Copies the pixel bits of columns [0, count) of one row to another row of the same layout.
void CopyRowPixels(const uint8_t* from, uint8_t* to, int count, int bitsPerPixel);

// The byte that, repeated, spells the raw pixel value at this depth, if there is one.
std::optional<uint8_t> RepeatedByte(uint32_t value, int bitsPerPixel);

// Fills a whole row with one raw pixel value.
void FillRow(uint8_t* row, int width, int bitsPerPixel, uint32_t value);

}  // namespace tinct
