// Loads arbitrary bytes as a PNG file through the PNG graphic and reads every pixel of the image
// and of its alpha mask, and their copy into a bitmap: the work every PNG target does first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "image/stream.h"
#include "png/orb_png.h"
#include "sample_pixels.h"

namespace tinct::fuzz {

// Reads the pixels of what a load left in `png`, whole or not (a failed load keeps the rows
// already placed; they must read as well), and copies it into a bitmap.
inline uint32_t SampleLoaded(TOrbPNG& png) {
  const uint32_t sum = SamplePixels(*png.ImageBitmap) + SamplePixels(*png.AlphaBitmap);
  TBitmap bitmap;
  bitmap.Assign(&png);
  return sum;
}

inline uint32_t LoadPng(TOrbPNG& png, const uint8_t* data, size_t size) {
  TBorrowedMemoryStream in({data, size});
  try {
    png.LoadFromStream(in);
  } catch (const Exception&) {
    // What the load placed is read all the same.
  }
  return SampleLoaded(png);
}

}  // namespace tinct::fuzz
