// Loads arbitrary bytes as a BMP file and reads its pixels: the work every BMP target does first.
// Answers whether the load succeeded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "image/stream.h"
#include "sample_pixels.h"

namespace tinct::fuzz {

inline bool LoadBmp(TBitmap& bitmap, const uint8_t* data, size_t size) {
  TBorrowedMemoryStream in({data, size});
  try {
    bitmap.LoadFromStream(in);
  } catch (const Exception&) {
    return false;
  }
  SamplePixels(bitmap);
  return true;
}

}  // namespace tinct::fuzz
